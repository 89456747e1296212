// The package frame: a package's resources and the start-up of its units.
#include "platform/core/PackageFrame.h"

#include <bit>
#include <cstring>
#include <string>

namespace platform {

namespace {

// DESCRIPTION is UTF-16 little-endian, which char16_t text is in memory here.
static_assert(std::endian::native == std::endian::little);

std::vector<std::unique_ptr<TResourceRegistrar>> RegisterTexts(const TPackageTexts& Texts) {
    std::vector<std::unique_ptr<TResourceRegistrar>> Result;
    auto Add = [&Result](const char* Name, const void* Data, size_t Size) {
        Result.push_back(std::make_unique<TResourceRegistrar>(
            Name, static_cast<const unsigned char*>(Data), Size));
    };
    if (Texts.Info != nullptr)
        Add("PACKAGEINFO", Texts.Info, std::strlen(Texts.Info));
    if (Texts.Description != nullptr)
        Add("DESCRIPTION", Texts.Description,
            (std::char_traits<char16_t>::length(Texts.Description) + 1) * sizeof(char16_t));
    if (Texts.Version != nullptr)
        Add("VERSIONINFO", Texts.Version, std::strlen(Texts.Version));
    if (Texts.Options != nullptr)
        Add("PACKAGEOPTIONS", Texts.Options, 4);
    return Result;
}

}  // namespace

TPackageFrame::TPackageFrame(std::span<const TPackageUnit> Units, const TPackageTexts& Texts)
    : FResources(RegisterTexts(Texts)), FStartup(Units) {}

}  // namespace platform
