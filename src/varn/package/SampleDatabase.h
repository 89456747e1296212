// Where the sample database is: the one installed with the package, or in a build tree the one
// the build makes.
#pragma once

#include "platform/core/SysUtils.h"

namespace varn {

// The path of the sample database (an SQLite file): share/varn/demo.db of the prefix the
// runtime library is installed in, found from the library's own place, so an installed
// package can be moved; in a build tree, the file the build makes. When neither file exists,
// the installed path, so that an error names where it was looked for.
platform::String SampleDatabasePath();

}  // namespace varn

// The same path, for programs that load libvarnrt.so as a package (the designer): a text
// that stays valid while the library is loaded.
extern "C" const char* VarnSampleDatabasePath();
