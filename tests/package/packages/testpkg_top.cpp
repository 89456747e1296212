// A test package that requires testpkg_base and lists its unit BaseShared again.
#include "TestUnits.h"

namespace {

platform::TUnitCounter UnitCounter("TopUnit");
platform::TUnitCounter PackageCounter("testpkg_top");

// Listing BaseShared through testpkg_base's exported functions makes both packages drive
// SharedCounter, which is defined in testpkg_base.
const platform::TPackageUnit Units[] = {
    {"BaseShared", &BaseSharedInitialization, &BaseSharedFinalization},
    {"TopUnit", [] { UnitCounter.Initialize([] { TestUnitEvent("init TopUnit"); }); },
     [] { UnitCounter.Finalize([] { TestUnitEvent("final TopUnit"); }); }},
    {"testpkg_top", [] { PackageCounter.Initialize([] { TestUnitEvent("init testpkg_top"); }); },
     [] { PackageCounter.Finalize([] { TestUnitEvent("final testpkg_top"); }); }},
};

// Design-only where testpkg_base is run-only, and requires it; BaseShared is in Units but not
// among the units listed here.
const char Info[] = R"(flags never-build design-only
requires VCL35
requires testpkg_base
unit TopUnit
unit testpkg_top package
)";
const platform::TPackageFrame Frame(Units, {.Info = Info});

}  // namespace

PLATFORM_PACKAGE_ENTRY_POINTS(Units)
