// Packages: shared libraries that describe themselves in their resources and export the entry
// points Initialize and Finalize, which run their units' start-up code. Programs include this
// header for all of it: the package records, the units' start-up, the loader and the frame
// that every package library is built on.
#pragma once

#include "platform/core/PackageFrame.h"
#include "platform/core/PackageInfo.h"
#include "platform/core/PackageLoader.h"
#include "platform/core/UnitStartup.h"
