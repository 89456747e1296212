// A run-only test package with two units of its own, the first of which other packages list
// again.
#include "TestUnits.h"

namespace {

// BaseShared's counter exists only here; testpkg_top and testpkg_failing reach it through the
// exported functions below, so every package listing BaseShared drives this one counter.
platform::TUnitCounter SharedCounter("BaseShared");
platform::TUnitCounter UnitCounter("BaseUnit");
platform::TUnitCounter PackageCounter("testpkg_base");

const platform::TPackageUnit Units[] = {
    {"BaseShared", &BaseSharedInitialization, &BaseSharedFinalization},
    {"BaseUnit", [] { UnitCounter.Initialize([] { TestUnitEvent("init BaseUnit"); }); },
     [] { UnitCounter.Finalize([] { TestUnitEvent("final BaseUnit"); }); }},
    {"testpkg_base", [] { PackageCounter.Initialize([] { TestUnitEvent("init testpkg_base"); }); },
     [] { PackageCounter.Finalize([] { TestUnitEvent("final testpkg_base"); }); }},
};

// Flags, requirements and units for the frame; the unit marked package carries the package's own
// name, testpkg_base.
const char Info[] = R"(flags never-build run-only
requires VCL35
unit BaseShared
unit BaseUnit
unit testpkg_base package
unit Sysinit startup
)";
const platform::TPackageFrame Frame(Units, {.Info = Info});

}  // namespace

// C linkage matches the declaration in TestUnits.h, which lets other packages put these two
// functions into their own Units tables.
extern "C" void BaseSharedInitialization() {
    SharedCounter.Initialize([] { TestUnitEvent("init BaseShared"); });
}

extern "C" void BaseSharedFinalization() {
    SharedCounter.Finalize([] { TestUnitEvent("final BaseShared"); });
}

PLATFORM_PACKAGE_ENTRY_POINTS(Units)
