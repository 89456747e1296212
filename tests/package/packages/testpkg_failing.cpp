// A test package that requires testpkg_base and whose third unit fails to initialize.
#include "TestUnits.h"

namespace {

platform::TUnitCounter FirstCounter("FailingFirst");
platform::TUnitCounter FailingCounter("FailingUnit");

// BaseShared is listed first, through testpkg_base's exported functions, ahead of this package's
// own two units.
const platform::TPackageUnit Units[] = {
    {"BaseShared", &BaseSharedInitialization, &BaseSharedFinalization},
    {"FailingFirst", [] { FirstCounter.Initialize([] { TestUnitEvent("init FailingFirst"); }); },
     [] { FirstCounter.Finalize([] { TestUnitEvent("final FailingFirst"); }); }},
    {"FailingUnit",
     [] {
         // The body given to Initialize throws instead of reporting, so FailingUnit's start-up
         // fails with this message; its finalization still reports when it is called.
         FailingCounter.Initialize([] { throw platform::Exception("FailingUnit cannot start"); });
     },
     [] { FailingCounter.Finalize([] { TestUnitEvent("final FailingUnit"); }); }},
};

const char Info[] = R"(requires testpkg_base
unit FailingFirst
unit FailingUnit
unit testpkg_failing package
)";
const platform::TPackageFrame Frame(Units, {.Info = Info});

}  // namespace

PLATFORM_PACKAGE_ENTRY_POINTS(Units)
