// The filter grid's expression over any cells, kind, options and wildcards, bound to a real
// table: an expression or a platform exception, nothing else, with or without rows written
// back.
#include "fuzz/FuzzDatabase.h"
#include "fuzz/FuzzInput.h"
#include "platform/controls/Controls.h"
#include "varn/filtergrid/DBFilterGrid.h"

using namespace platform;
using namespace varn;

namespace {

const std::vector<std::string> CellWords = {
    "Name", "[First Name]", "Amount",     "Born",    "Notes",
    "Id",   "City",         "=",          "<>",      "<",
    ">=",   "like",         "c",          "is no",   "is null",
    "in",   "and",          "or",         "not",     "Sm*",
    "*an*", "S?ith",        "'x'",        "O'Brien", "50%?",
    "a\\*", "12",           "1980-02-01", " ",       ""};

// The form, table and source live for the whole run; each input gets a grid of its own.
struct TFixture {
    TForm Form{nullptr};
    TTable* Table = new TTable(&Form);
    TDataSource* Source = new TDataSource(&Form);

    TFixture() {
        Table->SetDatabaseName(fuzzing::PeopleDatabase().Path());
        Table->SetTableName("people");
        Table->Open();
        Source->SetDataSet(Table);
    }
};

TFixture& Fixture() {
    static TFixture Instance;
    return Instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TFixture& F = Fixture();
    fuzzing::TFuzzInput In(Data, Size);
    auto* Grid = new TDBFilterGrid(&F.Form);
    Grid->SetParent(&F.Form);
    if (In.Flag())
        Grid->SetDataSource(F.Source);
    Grid->SetFilterKind(In.Flag() ? fkSQL : fkSimple);
    Grid->SetFilterGridOptions(TFilterGridOptions::FromBits(In.Byte()));
    Grid->SetDefaultOperator(static_cast<TFilterOperatorIndex>(In.Byte() % 11));
    Grid->SetWildcards(In.Word({"*?", "*?\\", "%_!", ""}));
    Grid->SetTargetWildcards(In.Word({"%_", "%_!", "*?", ""}));
    const int Rows = 1 + In.Byte() % 6;
    Grid->SetRowCount(Grid->GetFixedRows() + Rows);
    for (int Row = 0; Row < Rows; ++Row)
        for (int Column = 0; Column < 4; ++Column)
            Grid->SetCells(Grid->GetFixedCols() + Column, Grid->GetFixedRows() + Row,
                           In.Word(CellWords));
    try {
        Grid->GetFilterExpression();
    } catch (const Exception&) {
    }
    delete Grid;
    return 0;
}
