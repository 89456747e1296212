// A test package that requires itself.
#include "TestUnits.h"

namespace {

// SelfUnit reports straight to TestUnitEvent, with no counter.
const platform::TPackageUnit Units[] = {
    {"SelfUnit", [] { TestUnitEvent("init SelfUnit"); }, [] { TestUnitEvent("final SelfUnit"); }},
};

// Requires its own name, a cycle of one package.
const char Info[] = R"(requires testpkg_self
unit testpkg_self package
)";
const platform::TPackageFrame Frame(Units, {.Info = Info});

}  // namespace

PLATFORM_PACKAGE_ENTRY_POINTS(Units)
