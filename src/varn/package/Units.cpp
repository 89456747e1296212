// The start-up routines of the units of libvarnrt.so, each guarded by its unit's counter.
// Only the filter grid unit has work: its name tables.
#include "varn/package/Units.h"

#include "platform/core/Packages.h"
#include "varn/filtergrid/DBFilterGrid.h"

namespace varn {

namespace {

// One counter per unit, named as in the unit table of varnrt.cpp and declared in the same order.
platform::TUnitCounter Varn_sharedCounter("Varn_shared");
platform::TUnitCounter DBLocateEditCounter("DBLocateEdit");
platform::TUnitCounter DBFieldComboBoxCounter("DBFieldComboBox");
platform::TUnitCounter DBSortComboBoxCounter("DBSortComboBox");
platform::TUnitCounter DBGridTitleSortCounter("DBGridTitleSort");
platform::TUnitCounter DBFilterGridCounter("DBFilterGrid");
platform::TUnitCounter varnrtCounter("varnrt");

}  // namespace

void Varn_shared::Initialization() {
    Varn_sharedCounter.Initialize();
}

void Varn_shared::Finalization() {
    Varn_sharedCounter.Finalize();
}

void DBLocateEdit::Initialization() {
    DBLocateEditCounter.Initialize();
}

void DBLocateEdit::Finalization() {
    DBLocateEditCounter.Finalize();
}

void DBFieldComboBox::Initialization() {
    DBFieldComboBoxCounter.Initialize();
}

void DBFieldComboBox::Finalization() {
    DBFieldComboBoxCounter.Finalize();
}

void DBSortComboBox::Initialization() {
    DBSortComboBoxCounter.Initialize();
}

void DBSortComboBox::Finalization() {
    DBSortComboBoxCounter.Finalize();
}

void DBGridTitleSort::Initialization() {
    DBGridTitleSortCounter.Initialize();
}

void DBGridTitleSort::Finalization() {
    DBGridTitleSortCounter.Finalize();
}

void DBFilterGrid::Initialization() {
    // Only this unit hands its counter a routine: MakeFilterNameTables, which builds the name
    // tables only when none exist, so running it again keeps the tables already there.
    DBFilterGridCounter.Initialize(&MakeFilterNameTables);
}

void DBFilterGrid::Finalization() {
    // ReleaseFilterNameTables empties the storage; a later call through NameTables builds a fresh
    // set, since NameTables calls MakeFilterNameTables first.
    DBFilterGridCounter.Finalize(&ReleaseFilterNameTables);
}

// The package unit is last in the unit table, so with finalization running backwards its
// Finalization is called first.
void varnrt::Initialization() {
    varnrtCounter.Initialize();
}

void varnrt::Finalization() {
    varnrtCounter.Finalize();
}

}  // namespace varn
