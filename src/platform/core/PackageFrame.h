// The frame every package library is built on: the resources that describe it, the start-up
// of its units when a program links it, and the exported entry points the loader calls.
//
//   const platform::TPackageUnit Units[] = {...};
//   const platform::TPackageFrame Frame(Units, {.Info = PackageInfoText, ...});
//   PLATFORM_PACKAGE_ENTRY_POINTS(Units)
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/core/UnitStartup.h"

namespace platform {

// The texts a package describes itself with; each is registered as a resource of the module
// that holds it, so they must be the package's own (string literals of the package's source).
struct TPackageTexts {
    const char* Info = nullptr;            // PACKAGEINFO (see PackageInfo.h)
    const char16_t* Description = nullptr;  // DESCRIPTION, stored UTF-16 with its zero
    const char* Version = nullptr;         // VERSIONINFO (see PackageInfo.h)
    // PACKAGEOPTIONS: the tool chain's package options as four little-endian bytes.
    const unsigned char* Options = nullptr;
};

// The tool chain's package options that the packages of this project carry: the value 0x30.
// Defined in each source that includes this header, so that it belongs to that module.
namespace {
[[maybe_unused]] constexpr unsigned char StandardPackageOptions[4] = {0x30, 0x00, 0x00, 0x00};
}  // namespace

// One static frame per package library: registers the package's resources (those of Texts
// that are given) for as long as the library is loaded, then starts its units as
// TPackageStartup does. REQUIRES: Units and the texts outlive the frame.
class TPackageFrame {
  public:
    TPackageFrame(std::span<const TPackageUnit> Units, const TPackageTexts& Texts);
    TPackageFrame(const TPackageFrame&) = delete;
    TPackageFrame& operator=(const TPackageFrame&) = delete;

  private:
    std::vector<std::unique_ptr<TResourceRegistrar>> FResources;
    TPackageStartup FStartup;  // after the resources: units may read them as they start
};

}  // namespace platform

// Defines the package's exported entry points over its unit table Units: Initialize runs the
// units' initializations in order, Finalize their finalizations backwards. Use it once, at
// namespace scope, in the package's unit source.
#define PLATFORM_PACKAGE_ENTRY_POINTS(Units)        \
    extern "C" void Initialize() {                  \
        ::platform::InitializeUnits(Units);         \
    }                                               \
    extern "C" void Finalize() {                    \
        ::platform::FinalizeUnits(Units);           \
    }
