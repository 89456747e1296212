// The sort-order and master-detail helpers over any order and master link of real tables: a
// result or a platform exception; the first sort field is one of the sort fields.
#include "fuzz/FuzzDatabase.h"
#include "fuzz/FuzzInput.h"
#include "varn/shared/Varn_shared.h"

using namespace platform;
using namespace varn;

namespace {

// The words the input picks orders and master fields from: the empty order, a lone ";", an empty
// entry between names, spaced lower-case names, and names either table may or may not have.
const std::vector<std::string> Orders = {
    "",           "Name",    "Name;City",     "City",       "City;Amount", "Id",
    "Id;OrderNo", "City;Id", " name ; city ", "Name;;City", ";",           "Amount"};

// For any dataset, null included: when a first sort field is reported, it must match one entry of
// the full list, letter case ignored. Reading the master source and fields may fail only for what
// is not a table.
void CheckHelpers(const TDataSet* DataSet) {
    const String Fields = ExtractSortFieldNames(DataSet);
    const String First = ExtractFirstSortFieldName(DataSet);
    if (!First.empty()) {
        std::vector<String> Entries = SplitFieldNames(Fields);
        bool Found = false;
        for (const String& Entry : Entries)
            Found = Found || SameText(Entry, First);
        if (!Found)
            fuzzing::Violated("first sort field " + First + " is not in " + Fields);
    }
    try {
        GetMasterSource(DataSet);
        GetMasterFields(DataSet);
    } catch (const Exception&) {
        // A query or a null dataset may refuse to give a master; a TTable must always give one.
        if (dynamic_cast<const TTable*>(DataSet) != nullptr)
            fuzzing::Violated("the master of a table could not be read");
    }
}

}  // namespace

// Each input drives one fresh form through a sequence of steps, checking every dataset, and null,
// after each step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    fuzzing::TFuzzInput In(Data, Size);
    TComponent Form(nullptr);
    // The tables are made closed; only step 4 opens or closes them, so most steps may meet a
    // closed table.
    auto MakeTable = [&](const char* Name) {
        auto* Table = new TTable(&Form);
        Table->SetDatabaseName(fuzzing::PeopleDatabase().Path());
        Table->SetTableName(Name);
        return Table;
    };
    TTable* People = MakeTable("people");
    TTable* Detail = MakeTable("orders");
    auto* Source = new TDataSource(&Form);
    Source->SetDataSet(People);
    auto* Query = new TQuery(&Form);
    Query->SetDatabaseName(fuzzing::PeopleDatabase().Path());
    // The query stays closed until step 5 opens it.
    Query->GetSQL()->SetText("SELECT * FROM people");
    // Steps chosen by the input, each of which may fail as the data layer says.
    while (!In.Empty()) {
        try {
            // Eight steps, one per byte: orders on either table, linking or unlinking the detail,
            // master fields, opening or closing, and moving the record.
            switch (In.Byte() % 8) {
                case 0:
                    People->SetIndexFieldNames(In.Word(Orders));
                    break;
                case 1:
                    Detail->SetIndexFieldNames(In.Word(Orders));
                    break;
                case 2:
                    Detail->SetMasterSource(In.Flag() ? Source : nullptr);
                    break;
                case 3:
                    Detail->SetMasterFields(In.Word(Orders));
                    break;
                case 4:
                    (In.Flag() ? People : Detail)->SetActive(In.Flag());
                    break;
                case 5:
                    Query->SetActive(In.Flag());
                    break;
                case 6:
                    People->Next();
                    break;
                default:
                    Detail->Last();
                    break;
            }
        } catch (const Exception&) {
        }
        // Checked after every step, thrown or not, so the state a failed step leaves is checked
        // too.
        for (const TDataSet* DataSet :
             {static_cast<TDataSet*>(People), static_cast<TDataSet*>(Detail),
              static_cast<TDataSet*>(Query), static_cast<TDataSet*>(nullptr)})
            CheckHelpers(DataSet);
    }
    return 0;
}
