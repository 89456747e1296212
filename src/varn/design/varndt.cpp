// The package unit of libvarndt.so, the design-time package: its unit table (with the units
// of libvarnrt.so that it uses, whose counters keep them from starting twice), its package
// frame (entry points and resources), and the exported Register procedure of its unit.
#include "platform/core/Packages.h"
#include "varn/design/DBGridTitleSort_Design.h"
#include "varn/package/Units.h"

namespace varn::varndt {

namespace {

platform::TUnitCounter UnitCounter("varndt");

}  // namespace

void Initialization() {
    UnitCounter.Initialize();
}

void Finalization() {
    UnitCounter.Finalize();
}

}  // namespace varn::varndt

namespace {

using namespace varn;

// In initialization order; finalization runs backwards.
const platform::TPackageUnit Units[] = {
    {"Varn_shared", &Varn_shared::Initialization, &Varn_shared::Finalization},
    {"DBGridTitleSort", &DBGridTitleSort::Initialization, &DBGridTitleSort::Finalization},
    {"DBGridTitleSort_Design", &DBGridTitleSort_Design::Initialization,
     &DBGridTitleSort_Design::Finalization},
    {"varndt", &varndt::Initialization, &varndt::Finalization},
};

const char PackageInfo[] = R"(# varndt: the title-mask property editor, for the designer only.
flags never-build design-only
requires VCL35
requires VCLDB35
requires varnrt
unit DBGridTitleSort_Design
unit varndt package
unit Sysinit startup
unit Windows weak
unit Messages weak
unit Commctrl weak
unit Commdlg weak
unit Dlgs weak
unit Imm weak
unit Richedit weak
unit Winspool weak
)";

const char VersionInfo[] = R"(FileVersion 1.0.0.2
ProductVersion 1.0.0.0
Translation 1033 1252
FileDescription Varn - Database Components Design
InternalName varndt
OriginalFilename libvarndt.so
ProductName Varn
)";

const platform::TPackageFrame Frame(Units, {.Info = PackageInfo,
                                            .Description = u"Varn - Database Components Design",
                                            .Version = VersionInfo,
                                            .Options = platform::StandardPackageOptions});

}  // namespace

PLATFORM_PACKAGE_ENTRY_POINTS(Units)

extern "C" void DBGridTitleSort_Design_Register() {
    varn::DBGridTitleSort_Design::Register();
}
