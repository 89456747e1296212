// Dataset filters on real databases: the Filter text applied by the engine, OnFilterRecord on
// the client, and how navigation, searching, bookmarks, orders, details and queries see the
// filtered records; bad filters refused with the dataset as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/DBTables.h"
#include "support/DataSetProbes.h"
#include "support/TestDatabase.h"

using namespace platform;
using testing_support::EngineOf;
using testing_support::teSQLite;
using testing_support::TRecordingLink;
using testing_support::TTestDatabase;
using testing_support::TTestEngine;
using testing_support::WalkBackward;
using testing_support::WalkForward;

namespace {

// 120 people: names repeat with every letter case, an apostrophe, "%" and "_"; every fifth
// city is null; the filtered walks cross many windows of the cursor.
std::string PeopleSql() {
    std::string Sql =
        "CREATE TABLE people (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(30),"
        " \"City\" VARCHAR(30), \"Amount\" INTEGER);"
        "CREATE INDEX people_name ON people (\"Name\");";
    const char* Names[] = {"Smith", "smithers", "SMYTHE", "Jones", "O''Brien",     "50% off",
                           "a_b",   "Adams",    "Zed",    "Baker", "x'' OR 1=1 --"};
    const char* Cities[] = {"Paris", "Oslo", "Rome", "Bern"};
    Sql += "INSERT INTO people VALUES ";
    for (int I = 1; I <= 120; ++I) {
        std::string City = I % 5 == 0 ? "NULL" : "'" + std::string(Cities[(I * 3) % 4]) + "'";
        Sql += (I > 1 ? "," : "") + std::string("(") + std::to_string(I) + ",'" +
               Names[(I * 7) % 11] + "'," + City + "," + std::to_string((I * 37) % 101) + ")";
    }
    return Sql + ";";
}

class FilterTableTest : public ::testing::TestWithParam<TTestEngine> {
  protected:
    FilterTableTest() : Db(TTestDatabase::Make(GetParam(), PeopleSql())) {
        Table = MakeTable("people");
    }

    TTable* MakeTable(const std::string& Name) {
        auto* T = new TTable(&Owner);
        T->SetDatabaseName(Db->DatabaseName());
        T->SetTableName(Name);
        return T;
    }

    // The Ids of the rows that a hand-written condition selects, in an order.
    std::vector<std::string> Ground(const std::string& Where, const std::string& Order = "\"Id\"") {
        return Db->Column("SELECT \"Id\" FROM people WHERE " + Where + " ORDER BY " + Order);
    }
    void Filter(TDataSet* Data, const std::string& Text, TFilterOptions Options = {}) {
        Data->SetFilterOptions(Options);
        Data->SetFilter(Text);
        Data->SetFiltered(true);
    }

    std::unique_ptr<TTestDatabase> Db;
    TComponent Owner{nullptr};
    TTable* Table;
};

}  // namespace

TEST_P(FilterTableTest, TheFilterSelectsWhatItsConditionSaysBothWays) {
    struct TCase {
        const char* Filter;
        TFilterOptions Options;
        const char* Where;
    } Cases[] = {
        {"City = 'Paris' AND Amount > 50", {}, "\"City\" = 'Paris' AND \"Amount\" > 50"},
        {"UPPER(Name) STARTING WITH 'SM'", {}, "upper(\"Name\") LIKE 'SM%'"},
        {"Name = 'sm*'", {foCaseInsensitive}, "upper(\"Name\") LIKE 'SM%'"},
        {"Name = 'Smith*'", {foNoPartialCompare}, "\"Name\" = 'Smith*'"},
        {"Name CONTAINING 'O'", {}, "upper(\"Name\") LIKE '%O%'"},
        {"Name LIKE '%\\%%'", {}, "\"Name\" = '50% off'"},
        {"Name LIKE 'a\\_%'", {}, "\"Name\" = 'a_b'"},
        {"Name = 'O\\'Brien' OR City IS NULL", {}, "\"Name\" = 'O''Brien' OR \"City\" IS NULL"},
        {"NOT (City <> 'Rome') AND [Amount] <= 10", {}, "\"City\" = 'Rome' AND \"Amount\" <= 10"},
        // A value that looks like SQL is only a value: it selects its literal, nothing more.
        {"Name = 'x\\' OR 1=1 --'", {}, "\"Name\" = 'x'' OR 1=1 --'"},
        {"Name = 'Zed' AND Amount > 1000", {}, "1 = 0"},
    };
    Table->Open();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Filter);
        Filter(Table, Case.Filter, Case.Options);
        std::vector<std::string> Expected = Ground(Case.Where);
        EXPECT_EQ(WalkForward(Table), Expected);
        EXPECT_EQ(WalkBackward(Table), Expected);
        EXPECT_EQ(Table->RecordCount(), static_cast<int64_t>(Expected.size()));
        EXPECT_EQ(Table->IsEmpty(), Expected.empty());
    }
}

// A filter on an indexed column in the primary key's order: the engine reads the matches
// from the index and sorts them (on SQLite the cursor then reads on from one run rather than
// sorting again for each window). Walking it across windows, stepping back at each step as
// a grid reading ahead does, and changing the database through the table's connection and
// through another one midway, gives the engine's own order throughout.
TEST_P(FilterTableTest, AFilterTheEngineSortsWalksAcrossWindowsAndLetsTheDatabaseChange) {
    std::string Sql =
        "CREATE TABLE visits (\"Id\" INTEGER PRIMARY KEY, \"Kind\" VARCHAR(10),"
        " \"Score\" INTEGER);"
        "INSERT INTO visits VALUES ";
    for (int I = 1; I <= 300; ++I)
        Sql += (I > 1 ? ",(" : "(") + std::to_string(I) + (I % 4 == 0 ? ",'b'," : ",'a',") +
               std::to_string(I * 37 % 101) + ")";
    Db->Execute(Sql + "; CREATE INDEX visits_kind ON visits (\"Kind\", \"Score\");");
    TTable* Visits = MakeTable("visits");
    Filter(Visits, "Kind = 'a'");
    Visits->Open();
    std::vector<std::string> Expected =
        Db->Column("SELECT \"Id\" FROM visits WHERE \"Kind\" = 'a' ORDER BY \"Id\"");
    ASSERT_EQ(Expected.size(), 225u);  // more than the first three windows
    std::vector<std::string> Ids;
    auto Id = [&] { return Visits->FieldByName("Id")->GetAsString(); };
    for (Visits->First(); !Visits->GetEOF(); Visits->Next()) {
        Ids.push_back(Id());
        // A step back and forth at every record, window edges included.
        if (Ids.size() > 1) {
            Visits->Prior();
            EXPECT_EQ(Id(), Ids[Ids.size() - 2]);
            Visits->Next();
        }
        if (Ids.size() == 40) {
            // Midway: a change through the table's own connection, then one by another
            // program, which the table's reading must not hold up.
            ConnectDatabase(Db->DatabaseName())
                ->Execute("UPDATE visits SET \"Kind\" = 'c' WHERE \"Id\" = 300");
            Db->Execute("UPDATE visits SET \"Kind\" = 'c' WHERE \"Id\" = 299");
            Expected.pop_back();
        }
    }
    EXPECT_EQ(Ids, Expected);
    EXPECT_EQ(WalkBackward(Visits), Expected);
    // Past the end and back.
    Visits->Last();
    Visits->Next();
    EXPECT_TRUE(Visits->GetEOF());
    EXPECT_EQ(Id(), Expected.back());
    Visits->Prior();
    EXPECT_EQ(Id(), Expected[Expected.size() - 2]);
    // In the index's own order, whose first field the filter holds to one value.
    Visits->SetIndexFieldNames("Kind;Score");
    Expected = Db->Column(
        "SELECT \"Id\" FROM visits WHERE \"Kind\" = 'a' ORDER BY \"Kind\", \"Score\", \"Id\"");
    EXPECT_EQ(WalkForward(Visits), Expected);
    EXPECT_EQ(WalkBackward(Visits), Expected);
}

TEST_P(FilterTableTest, ChangingTheFilterKeepsThePassingRecordElseGoesToTheFirstAndTellsOnce) {
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Table);
    TRecordingLink Link;
    Link.SetDataSource(Source);
    Table->Open();
    ASSERT_TRUE(Table->Locate("Id", "42", {}));
    std::string City = Table->FieldByName("City")->GetAsString();
    Link.Heard.clear();

    // The current record passes: it stays current.
    Filter(Table, "City = '" + City + "'");
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), "42");
    // It does not pass: the first that does becomes current.
    Table->SetFilter("City <> '" + City + "'");
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(),
              Ground("\"City\" <> '" + City + "'").front());
    // Unfiltered: every record again, on the same record.
    std::string Current = Table->FieldByName("Id")->GetAsString();
    Table->SetFiltered(false);
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), Current);
    EXPECT_EQ(Table->RecordCount(), 120);
    // Three changes that apply (Filtered, Filter, Filtered again): three notices; changing
    // the options of an unfiltered table changes nothing the links could see.
    Table->SetFilterOptions({foCaseInsensitive});
    EXPECT_EQ(Link.Heard, (std::vector<std::string>{"changed", "changed", "changed"}));
}

TEST_P(FilterTableTest, LocateLookupBookmarksAndOrdersSeeOnlyTheFilteredRecords) {
    Table->Open();
    ASSERT_TRUE(Table->Locate("Id", "1", {}));  // Amount 37
    TBookmark Outside = Table->GetBookmark();
    Filter(Table, "Amount >= 50");
    std::vector<std::string> Passing = Ground("\"Amount\" >= 50");
    std::string Failing = Ground("\"Amount\" < 50").front();

    // Locate and Lookup find passing records only, in the table's order.
    EXPECT_FALSE(Table->Locate("Id", Failing, {}));
    EXPECT_TRUE(Table->Locate("Name", "smi", {loCaseInsensitive, loPartialKey}));
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(),
              Ground("\"Amount\" >= 50 AND upper(\"Name\") LIKE 'SMI%'").front());
    EXPECT_TRUE(Table->Lookup("Id", {TValue::FromInteger(std::stoll(Failing))}, "Name").empty());
    EXPECT_FALSE(
        Table->Lookup("Id", {TValue::FromInteger(std::stoll(Passing[3]))}, "Name").empty());

    // A bookmark of a passing record returns to it; one of a record outside the filter
    // fails and leaves the table where it was.
    ASSERT_TRUE(Table->Locate("Id", Passing[5], {}));
    TBookmark Inside = Table->GetBookmark();
    Table->First();
    Table->SetBookmark(Inside);
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), Passing[5]);
    EXPECT_THROW(Table->SetBookmark(Outside), EDatabaseError);
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), Passing[5]);

    // A re-sort keeps the filter and the current record.
    Table->SetIndexFieldNames("Name");
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), Passing[5]);
    std::vector<std::string> ByName = Ground("\"Amount\" >= 50", "\"Name\", \"Id\"");
    EXPECT_EQ(WalkForward(Table), ByName);
    EXPECT_EQ(WalkBackward(Table), ByName);
    EXPECT_EQ(Table->RecordCount(), static_cast<int64_t>(Passing.size()));
}

TEST_P(FilterTableTest, OnFilterRecordDecidesOnTheClientAfterTheEnginesFilter) {
    // Only even Ids, asked of records that already meet the text.
    std::vector<std::string> Asked;
    Table->SetOnFilterRecord([&](TDataSet* Data, bool& Accept) {
        Asked.push_back(Data->FieldByName("Id")->GetAsString());
        Accept = Data->FieldByName("Id")->GetAsInteger() % 2 == 0;
    });
    Filter(Table, "Amount > 20");
    Table->Open();
    std::vector<std::string> Expected = Ground("\"Amount\" > 20 AND \"Id\" % 2 = 0");
    ASSERT_GE(Expected.size(), 3u);
    EXPECT_EQ(WalkForward(Table), Expected);
    EXPECT_EQ(WalkBackward(Table), Expected);
    for (const std::string& Id : Asked)
        EXPECT_EQ(Ground("\"Id\" = " + Id + " AND \"Amount\" > 20").size(), 1u) << Id;
    EXPECT_EQ(Table->RecordCount(), static_cast<int64_t>(Expected.size()));

    // Searching scans the accepted records; an odd Id is not there to find.
    std::string Odd = Ground("\"Amount\" > 20 AND \"Id\" % 2 = 1").front();
    Table->Last();
    EXPECT_FALSE(Table->Locate("Id", Odd, {}));
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), Expected.back());
    EXPECT_TRUE(Table->Locate("Id", Expected[2], {}));
    EXPECT_TRUE(Table->Lookup("Id", {TValue::FromInteger(std::stoll(Odd))}, "Name").empty());

    // Replacing the event applies at once; the current record stays when it passes.
    Table->SetOnFilterRecord([](TDataSet* Data, bool& Accept) {
        Accept = Data->FieldByName("Id")->GetAsInteger() % 4 == 0;
    });
    std::vector<std::string> Fourths = Ground("\"Amount\" > 20 AND \"Id\" % 4 = 0");
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(),
              std::stoi(Expected[2]) % 4 == 0 ? Expected[2] : Fourths.front());
    EXPECT_EQ(WalkForward(Table), Fourths);
    // Accepting nothing leaves an empty dataset.
    Table->SetOnFilterRecord([](TDataSet*, bool& Accept) { Accept = false; });
    EXPECT_TRUE(Table->IsEmpty());
    EXPECT_EQ(Table->RecordCount(), 0);
}

// Deciding on a record calculates its fields for OnFilterRecord; a move that finds no record
// to accept must not leave them beside the current record's data.
TEST_P(FilterTableTest, AMoveThatFindsNothingToAcceptKeepsTheCurrentRecordsCalculatedFields) {
    auto* Twice = new TField(&Owner);
    Twice->SetFieldName("Twice");
    Twice->SetFieldKind(fkCalculated);
    Twice->SetDataType(ftInteger);
    Twice->SetDataSet(Table);
    Table->OnCalcFields = [&](TDataSet* Data) {
        Twice->SetValue(TValue::FromInteger(Data->FieldByName("Id")->GetAsInteger() * 2));
    };
    Table->SetOnFilterRecord([](TDataSet* Data, bool& Accept) {
        Accept = Data->FieldByName("Id")->GetAsInteger() == 1;
    });
    Table->SetFiltered(true);
    Table->Open();
    auto ExpectOnTheFirstRecord = [&](const char* After) {
        SCOPED_TRACE(After);
        EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), "1");
        EXPECT_EQ(Twice->GetAsString(), "2");
    };
    ExpectOnTheFirstRecord("Open");
    Table->Next();
    EXPECT_TRUE(Table->GetEOF());
    ExpectOnTheFirstRecord("Next");
    EXPECT_EQ(Table->PeekRecords(30, [] {}), 0);  // a grid reading ahead
    ExpectOnTheFirstRecord("PeekRecords");
    EXPECT_EQ(Table->RecordCount(), 1);
    ExpectOnTheFirstRecord("RecordCount");
    TBookmark First = Table->GetBookmark();
    EXPECT_FALSE(Table->Locate("Id", "2", {}));
    ExpectOnTheFirstRecord("Locate");
    Table->Prior();
    ExpectOnTheFirstRecord("Prior");
    EXPECT_EQ(Table->GetBookmark(), First);
}

TEST_P(FilterTableTest, ADetailTableFiltersTheRecordsOfItsMaster) {
    Db->Execute(
        "CREATE TABLE orders (\"OrderNo\" INTEGER PRIMARY KEY, \"CustNo\" INTEGER,"
        " \"Total\" INTEGER);"
        "CREATE INDEX orders_cust ON orders (\"CustNo\");"
        "INSERT INTO orders VALUES (1, 1, 10), (2, 1, 70), (3, 2, 80), (4, 1, 90), (5, 2, 5),"
        " (6, 3, 60)");
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Table);
    TTable* Orders = MakeTable("orders");
    Orders->SetIndexFieldNames("CustNo");
    Orders->SetMasterSource(Source);
    Orders->SetMasterFields("Id");
    Filter(Orders, "Total > 50");
    Table->Open();
    Orders->Open();
    auto Numbers = [&] {
        std::vector<std::string> Result;
        for (Orders->First(); !Orders->GetEOF(); Orders->Next())
            Result.push_back(Orders->FieldByName("OrderNo")->GetAsString());
        return Result;
    };
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"2", "4"}));
    Table->Next();
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Orders->RecordCount(), 1);
    Table->Next();
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"6"}));
}

TEST_P(FilterTableTest, AQueryFiltersTheRowsOfItsStatement) {
    auto* Query = new TQuery(&Owner);
    Query->SetDatabaseName(Db->DatabaseName());
    Query->GetSQL()->SetText(
        "SELECT \"Id\", \"Name\", \"Amount\" * 2 AS \"Double\" FROM people"
        " WHERE \"City\" IS NOT NULL ORDER BY \"Name\", \"Id\";");
    Filter(Query, "Double > 100 AND Name STARTING WITH 'S'");
    Query->Open();
    std::vector<std::string> Expected =
        Ground("\"City\" IS NOT NULL AND \"Amount\" * 2 > 100 AND substr(\"Name\", 1, 1) = 'S'",
               "\"Name\", \"Id\"");
    ASSERT_FALSE(Expected.empty());
    EXPECT_EQ(WalkForward(Query), Expected);
    EXPECT_EQ(WalkBackward(Query), Expected);
    EXPECT_EQ(Query->RecordCount(), static_cast<int64_t>(Expected.size()));
    // Unfiltered, the statement's rows are all there again.
    Query->SetFiltered(false);
    EXPECT_EQ(Query->RecordCount(), static_cast<int64_t>(Ground("\"City\" IS NOT NULL").size()));
}

TEST_P(FilterTableTest, BadFiltersAreRefusedAndTheDatasetKeepsItsState) {
    struct TCase {
        const char* Filter;
        const char* Message;
    } Cases[] = {
        {"Name = 'Smith", "Filter expression: expected a closing apostrophe at position 14"},
        {"(Name = 'Smith'", "Filter expression: expected ')' at position 16"},
        {"Name == 'Smith'", "Filter expression: expected a value at position 7"},
        {"Name ~ 'Smith'", "Filter expression: expected an operator at position 6"},
        {"Amount = 'abc'", "Filter expression: field 'Amount' needs a number at position 10"},
        {"Name = AND", "Filter expression: expected a value at position 8: 'Name = AND'"},
        {"Town = 'Paris'", "Filter expression: unknown field 'Town' at position 1"},
    };
    Filter(Table, "City = 'Rome'");
    Table->Open();
    ASSERT_TRUE(Table->Locate("Id", Ground("\"City\" = 'Rome'")[3], {}));
    std::string Current = Table->FieldByName("Id")->GetAsString();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Filter);
        try {
            Table->SetFilter(Case.Filter);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& Error) {
            EXPECT_NE(Error.Message().find(Case.Message), std::string::npos) << Error.Message();
        }
        EXPECT_TRUE(Table->GetActive());
        EXPECT_EQ(Table->GetFilter(), "City = 'Rome'");
        EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), Current);
        EXPECT_EQ(WalkForward(Table), Ground("\"City\" = 'Rome'"));
        Table->Locate("Id", Current, {});
    }

    // Set on a closed table, a bad filter fails the opening and leaves nothing open; a
    // good one is applied when the table opens.
    Table->Close();
    Table->SetFilter("Amount > ");
    EXPECT_THROW(Table->Open(), EDatabaseError);
    EXPECT_FALSE(Table->GetActive());
    EXPECT_EQ(Table->FieldCount(), 0);
    Table->SetFilter("Amount > 90");
    Table->Open();
    EXPECT_EQ(WalkForward(Table), Ground("\"Amount\" > 90"));

    // A blank filter with Filtered selects every record.
    Table->SetFilter("  ");
    EXPECT_EQ(Table->RecordCount(), 120);
}

// A filter the language reads but the engine refuses (SQLite allows an expression 1000 levels
// deep; a chain of ORs is as deep as it is long) fails before the cursor is touched.
TEST_P(FilterTableTest, AFilterTheEngineRefusesLeavesTheDatasetOpenAsItWas) {
    String Chain = "Id = 1";
    for (int Id = 2; Id <= 1100; ++Id)
        Chain += " OR Id = " + std::to_string(Id);
    Filter(Table, "City = 'Rome'");
    Table->Open();
    const std::string Current = Ground("\"City\" = 'Rome'")[2];
    ASSERT_TRUE(Table->Locate("Id", Current, {}));
    if (GetParam() == teSQLite) {
        EXPECT_THROW(Table->SetFilter(Chain), EDatabaseError);
        EXPECT_TRUE(Table->GetActive());
        EXPECT_EQ(Table->GetFilter(), "City = 'Rome'");
        EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), Current);
        EXPECT_EQ(WalkForward(Table), Ground("\"City\" = 'Rome'"));
    } else {
        Table->SetFilter(Chain);
        EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), Current);
        EXPECT_EQ(Table->RecordCount(), 120);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FilterTableTest,
                         ::testing::Values(teSQLite, testing_support::tePostgreSQL), EngineOf);
