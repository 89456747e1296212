// Finds the sample database beside the installed runtime library, or in the build tree.
#include "varn/package/SampleDatabase.h"

#include <dlfcn.h>

#include <filesystem>

namespace varn {

namespace {

// An object of the runtime library, whose address tells the library's file.
const char LibraryAnchor = 0;

std::filesystem::path LibraryDirectory() {
    Dl_info Info{};
    if (dladdr(&LibraryAnchor, &Info) == 0 || Info.dli_fname == nullptr)
        return {};
    return std::filesystem::path(Info.dli_fname).parent_path();
}

}  // namespace

platform::String SampleDatabasePath() {
    // VARN_LIB_TO_SAMPLE_DB: the installed file relative to the installed library's folder.
    const std::filesystem::path Installed =
        (LibraryDirectory() / VARN_LIB_TO_SAMPLE_DB).lexically_normal();
    if (std::filesystem::exists(Installed))
        return Installed.string();
    if (std::filesystem::exists(VARN_BUILD_SAMPLE_DB))
        return VARN_BUILD_SAMPLE_DB;
    return Installed.string();
}

}  // namespace varn

extern "C" const char* VarnSampleDatabasePath() {
    static const platform::String Path = varn::SampleDatabasePath();
    return Path.c_str();
}
