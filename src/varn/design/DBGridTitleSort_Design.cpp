// The title-mask property editor and its registration.
#include "varn/design/DBGridTitleSort_Design.h"

#include "platform/core/Packages.h"

namespace varn {

using namespace platform;

namespace {

// The counter for this unit; Initialization and Finalization below start and stop it.
TUnitCounter UnitCounter("DBGridTitleSort_Design");

}  // namespace

TPropertyAttributes TDBGridTitleSortMaskProperty::GetAttributes() const {
    // The string property's own attributes plus paValueList, which has the designer ask GetValues
    // for the list.
    return TStringProperty::GetAttributes().Include(paValueList);
}

void TDBGridTitleSortMaskProperty::GetValues(const TGetStrProc& Proc) const {
    Proc("%t (sorted)");
    Proc("%t %s");
    Proc("%t (%i)");
    Proc("%i: %t");
}

void DBGridTitleSort_Design::Register() {
    // The editor applies to String properties named ClickedTitleMask of that class;
    // NewPropertyEditor creates each editor instance.
    RegisterPropertyEditor(StringType(), FindClassInfo("TDBGridTitleSort"), "ClickedTitleMask",
                           &NewPropertyEditor<TDBGridTitleSortMaskProperty>);
}

void DBGridTitleSort_Design::Initialization() {
    UnitCounter.Initialize();
}

void DBGridTitleSort_Design::Finalization() {
    UnitCounter.Finalize();
}

}  // namespace varn
