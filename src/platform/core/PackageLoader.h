// The package loader: loads a package library after the packages it requires and unloads
// it before them, running its units' start-up code through its entry points.
#pragma once

#include "platform/core/PackageInfo.h"
#include "platform/core/UnitStartup.h"

namespace platform {

// A package library lib<name>.so exports the C functions Initialize and Finalize. A package
// given by name is looked for in the package directories, then where the system looks for
// libraries; a required package first in the directory of the package that requires it. The names
// "VCL35" and "VCLDB35" are the platform's own packages: they stand for the platform's library,
// which is loaded already.

// Adds a directory in which packages given by name are looked for, after those added before.
// The directory of the platform's library is always searched last among them.
void AddPackageDirectory(const String& Directory);

// Loads a package (a name or a path to its library): opens the library, loads the packages
// it requires, then calls its Initialize. Loading a package again counts another load.
// Fails with EPackageError, leaving nothing loaded or initialized by this call.
TModule LoadPackage(const String& NameOrPath);
// Undoes one LoadPackage: calls the package's Finalize, closes its library, then unloads the
// packages it required, in reverse order. REQUIRES: Module was given by LoadPackage.
void UnloadPackage(TModule Module);
// The address of a symbol exported by the package Module itself (not by a library it
// needs), or null. REQUIRES: Module was given by LoadPackage.
void* FindPackageSymbol(TModule Module, const String& Name);
// Whether the loader is opening a library at the moment (TPackageStartup asks).
bool IsLoadingPackage();
// The module of the platform's library.
TModule PlatformModule();

}  // namespace platform
