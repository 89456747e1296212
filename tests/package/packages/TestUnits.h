// What the test packages share: the package frame, the report of their units' start-up
// events, which the test program that loads them exports, and the units of testpkg_base that
// other test packages list again.
#pragma once

#include "platform/core/PackageFrame.h"

extern "C" {
// Called with "init <unit>" and "final <unit>" when a unit's body runs.
void TestUnitEvent(const char* Event);
// The unit BaseShared of testpkg_base.
void BaseSharedInitialization();
void BaseSharedFinalization();
}
