// Tables that write, on both engines: editing, inserting and deleting records, the check that
// nothing another session wrote is overwritten unseen, where a posted record shows, and that a
// post that fails leaves the user's values in the record and nothing in the database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "platform/data/DBTables.h"
#include "support/DataSetProbes.h"
#include "support/TestDatabase.h"
#include "support/TestForm.h"

using namespace platform;
using testing_support::EngineOf;
using testing_support::tePostgreSQL;
using testing_support::teSQLite;
using testing_support::TTestDatabase;
using testing_support::TTestEngine;
using testing_support::WalkBackward;
using testing_support::WalkForward;

namespace {

// The key is numbered by the engine: SQLite's row id, a sequence on the server.
std::string CustomerSql(TTestEngine Engine) {
    return testing_support::CreateTableWithNumberedKey(Engine, "customer", 6) +
           ", \"Name\" VARCHAR(30) NOT NULL,"
    " \"City\" VARCHAR(30), \"Visits\" INTEGER NOT NULL DEFAULT 0, \"Born\" DATE,"
    " \"Code\" VARCHAR(10) UNIQUE, CHECK (\"Visits\" >= 0));"
    "CREATE INDEX customer_city_name ON customer (\"City\", \"Name\");"
    "INSERT INTO customer VALUES (1, 'Adams', 'Oslo', 3, '1980-01-02', 'A'),"
    " (2, 'Baker', 'Rome', 5, NULL, 'B'), (3, 'Carter', 'Lima', 0, NULL, 'C'),"
    " (4, 'Dunn', 'Oslo', 1, NULL, 'D'), (5, 'Evans', NULL, 2, NULL, 'E');";
}

class EditingTest : public ::testing::TestWithParam<TTestEngine> {
  protected:
    EditingTest() : Db(TTestDatabase::Make(GetParam(), CustomerSql(GetParam()))) {
        Table = MakeTable();
        Table->SetName("Customers");
    }

    TTable* MakeTable() {
        auto* T = new TTable(&Owner);
        T->SetDatabaseName(Db->DatabaseName());
        T->SetTableName("customer");
        return T;
    }
    TField* Field(const char* Name) { return Table->FieldByName(Name); }
    String Current(const char* Name = "Id") { return Field(Name)->GetAsString(); }
    // A column of the stored record Id, as the database holds it now.
    std::string Stored(const char* Column, int Id) {
        std::vector<std::string> Values = Db->Column("SELECT \"" + std::string(Column) +
                                                     "\" FROM customer WHERE \"Id\" = " +
                                                     std::to_string(Id));
        return Values.empty() ? "<none>" : Values[0];
    }
    std::vector<std::string> Ground(const std::string& Order, const std::string& Where = "") {
        return Db->Column("SELECT \"Id\" FROM customer" + (Where.empty() ? "" : " WHERE " + Where) +
                          " ORDER BY " + Order);
    }
    // The message of the EDatabaseError Action throws, "" when none.
    template <typename TAction>
    std::string ErrorOf(TAction Action) {
        try {
            Action();
        } catch (const EDatabaseError& E) {
            return E.Message();
        }
        return "";
    }

    std::unique_ptr<TTestDatabase> Db;
    TComponent Owner{nullptr};
    TTable* Table;
};

}  // namespace

TEST_P(EditingTest, EditAndPostWriteOnlyTheRecordAndTheStatesFollow) {
    std::vector<std::string> Events;
    auto Log = [&](const char* Name) { return [&Events, Name](TDataSet*) { Events.push_back(Name); }; };
    Table->BeforeEdit = Log("BeforeEdit");
    Table->AfterEdit = Log("AfterEdit");
    Table->BeforePost = Log("BeforePost");
    Table->AfterPost = Log("AfterPost");
    EXPECT_EQ(Table->GetState(), dsInactive);
    Table->Open();
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_THROW(Field("Name")->SetAsString("x"), EDatabaseError);  // not editing
    Table->Next();
    Table->Edit();
    EXPECT_EQ(Table->GetState(), dsEdit);
    Field("Name")->SetAsString("Barker");
    Field("Visits")->SetAsInteger(6);
    EXPECT_EQ(Current("Name"), "Barker");
    EXPECT_EQ(Field("Name")->GetOldValue().Text, "Baker");
    EXPECT_TRUE(Table->GetModified());
    EXPECT_EQ(Stored("Name", 2), "Baker");  // nothing written before Post
    Table->Post();
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Current(), "2");
    EXPECT_EQ(Current("Name"), "Barker");
    EXPECT_EQ(Stored("Name", 2), "Barker");
    EXPECT_EQ(Stored("Visits", 2), "6");
    EXPECT_EQ(Stored("Name", 1), "Adams");
    EXPECT_EQ(Events, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));

    // Cancel puts back what was read; a second Edit of an unchanged record writes nothing.
    Table->Edit();
    Field("City")->Clear();
    EXPECT_TRUE(Field("City")->IsNull());
    Table->Cancel();
    EXPECT_EQ(Current("City"), "Rome");
    EXPECT_EQ(Table->GetState(), dsBrowse);
}

TEST_P(EditingTest, TextThatIsNoValueOfTheFieldIsRefusedAndTheRecordKeepsItsOtherChanges) {
    Table->Open();
    Table->Edit();
    Field("Name")->SetAsString("Abbot");
    struct Case {
        const char* Field;
        const char* Text;
    } Cases[] = {{"Visits", "abc"}, {"Visits", "1.5"}, {"Born", "31.02.2026"}, {"Born", "2026-02-31"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Field) + " " + C.Text);
        std::string Message = ErrorOf([&] { Field(C.Field)->SetAsString(C.Text); });
        EXPECT_NE(Message.find("'" + std::string(C.Text) + "'"), std::string::npos) << Message;
        EXPECT_NE(Message.find("'" + std::string(C.Field) + "'"), std::string::npos) << Message;
    }
    EXPECT_EQ(Current("Name"), "Abbot");
    EXPECT_EQ(Current("Visits"), "3");
    EXPECT_EQ(Current("Born"), "1980-01-02");
    Field("Born")->SetAsString("");
    EXPECT_TRUE(Field("Born")->IsNull());
    Table->Post();
    EXPECT_EQ(Stored("Name", 1), "Abbot");
    EXPECT_EQ(Stored("Born", 1), "NULL");
}

// What a data-aware control hears and may do while a record is edited: each change of state,
// each field's change, and a call to put its pending typing into the record before a post.
// A field's OnValidate may refuse a value (the field keeps its own); OnChange follows a
// change; a read-only field refuses any.
TEST_P(EditingTest, LinksHearTheStatesAndEachFieldChangeAndPutTheirTypingInBeforeAPost) {
    struct TProbeLink : TDataLink {
        std::vector<std::string> Heard;
        TDataSet* Data() { return GetDataSet(); }
        void EditingChanged() override {
            Heard.push_back(Data()->GetState() == dsBrowse ? "browse"
                            : Data()->GetState() == dsEdit ? "edit"
                                                           : "insert");
        }
        void RecordChanged(TField* Field) override {
            Heard.push_back(Field != nullptr ? "field " + Field->GetFieldName() : "record");
        }
        void UpdateData() override {
            Heard.push_back("update");
            Data()->FieldByName("City")->SetAsString("Typed");
        }
    };
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Table);
    TProbeLink Link;
    Link.SetDataSource(Source);
    Table->Open();
    Link.Heard.clear();
    std::vector<std::string> Changes;
    Field("Name")->OnValidate = [](TField* Sender) {
        if (Sender->GetAsString().empty())
            throw EDatabaseError("A name is needed");
    };
    Field("Name")->OnChange = [&](TField* Sender) { Changes.push_back(Sender->GetAsString()); };
    Table->Edit();
    Field("Name")->SetAsString("Abbot");
    EXPECT_THROW(Field("Name")->SetAsString(""), EDatabaseError);
    EXPECT_EQ(Current("Name"), "Abbot");
    Field("Code")->SetReadOnly(true);
    EXPECT_THROW(Field("Code")->SetAsString("Z"), EDatabaseError);
    Table->Post();
    EXPECT_EQ(Changes, std::vector<std::string>{"Abbot"});
    EXPECT_EQ(Stored("City", 1), "Typed");
    EXPECT_EQ(Stored("Code", 1), "A");
    // The post shows the written record before it says that the dataset browses.
    ASSERT_GE(Link.Heard.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(Link.Heard.begin(), Link.Heard.begin() + 6),
              (std::vector<std::string>{"edit", "field Name", "update", "field City", "record",
                                        "browse"}));
    Link.Heard.clear();
    Table->Insert();
    EXPECT_EQ(Link.Heard.front(), "insert");
    Table->Cancel();
    EXPECT_EQ(Link.Heard.back(), "record");
    EXPECT_EQ(Current(), "1");
    EXPECT_NE(std::find(Link.Heard.begin(), Link.Heard.end(), "browse"), Link.Heard.end());
}

// Another session changed or deleted the record meanwhile: the post fails, nothing is written,
// and the dataset keeps editing with the user's values.
TEST_P(EditingTest, NothingAnotherSessionWroteIsOverwrittenUnseen) {
    Table->Open();
    Table->Edit();
    Field("Visits")->SetAsInteger(10);
    Db->Execute("UPDATE customer SET \"Visits\" = 7 WHERE \"Id\" = 1");
    EXPECT_EQ(ErrorOf([&] { Table->Post(); }), "Customers: Record changed by another user");
    EXPECT_EQ(Table->GetState(), dsEdit);
    EXPECT_EQ(Current("Visits"), "10");
    EXPECT_EQ(Stored("Visits", 1), "7");

    // A change of another column does not stand in the way of this one.
    Db->Execute("UPDATE customer SET \"Visits\" = 3, \"City\" = 'Bern' WHERE \"Id\" = 1");
    Table->Post();
    EXPECT_EQ(Stored("Visits", 1), "10");
    EXPECT_EQ(Stored("City", 1), "Bern");

    Table->Edit();
    Field("Name")->SetAsString("Ames");
    Db->Execute("DELETE FROM customer WHERE \"Id\" = 1");
    EXPECT_EQ(ErrorOf([&] { Table->Post(); }), "Customers: Record deleted by another user");
    EXPECT_EQ(Table->GetState(), dsEdit);
    EXPECT_EQ(Current("Name"), "Ames");
    Table->Cancel();
    Table->Refresh();
    EXPECT_EQ(Current(), "2");

    // Checking the key alone, the last writer wins.
    Table->SetUpdateMode(upWhereKeyOnly);
    Table->Edit();
    Field("Visits")->SetAsInteger(20);
    Db->Execute("UPDATE customer SET \"Visits\" = 9 WHERE \"Id\" = 2");
    Table->Post();
    EXPECT_EQ(Stored("Visits", 2), "20");
    // Checking every column, a change of any stands in the way.
    Table->SetUpdateMode(upWhereAll);
    Table->Edit();
    Field("Visits")->SetAsInteger(21);
    Db->Execute("UPDATE customer SET \"City\" = 'Kyiv' WHERE \"Id\" = 2");
    EXPECT_EQ(ErrorOf([&] { Table->Post(); }), "Customers: Record changed by another user");
}

TEST_P(EditingTest, TwoDatasetsOnOneConnectionSeeEachOthersPosts) {
    TTable* Other = MakeTable();
    Table->Open();
    Other->Open();
    Table->Edit();
    Field("Name")->SetAsString("Abel");
    Table->Post();
    Other->Refresh();
    EXPECT_EQ(Other->FieldByName("Name")->GetAsString(), "Abel");
    // The other dataset read the record before this one changed it: its post is refused.
    Table->Edit();
    Other->Edit();
    Field("Name")->SetAsString("Abe");
    Table->Post();
    Other->FieldByName("Name")->SetAsString("Abbey");
    EXPECT_EQ(ErrorOf([&] { Other->Post(); }), "Record changed by another user");
    EXPECT_EQ(Stored("Name", 1), "Abe");
}

TEST_P(EditingTest, ANewRecordShowsWhatTheEngineMadeOfIt) {
    std::vector<std::string> Events;
    Table->OnNewRecord = [&](TDataSet* DataSet) {
        DataSet->FieldByName("City")->SetAsString("Oslo");
        Events.push_back("OnNewRecord");
    };
    Table->Open();
    EXPECT_TRUE(Field("Name")->GetRequired());  // NOT NULL without a default
    EXPECT_FALSE(Field("Visits")->GetRequired());  // NOT NULL with a default
    EXPECT_FALSE(Field("Id")->GetRequired());      // the engine numbers it
    EXPECT_EQ(Field("Name")->GetSize(), 30);
    Table->Last();
    Table->Append();
    EXPECT_EQ(Table->GetState(), dsInsert);
    EXPECT_EQ(Current("City"), "Oslo");
    EXPECT_EQ(Events, std::vector<std::string>{"OnNewRecord"});
    EXPECT_EQ(ErrorOf([&] { Table->Post(); }), "Customers: Field 'Name' must have a value");
    EXPECT_EQ(Table->GetState(), dsInsert);
    Field("Name")->SetAsString("Fox");
    Table->Post();
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Current(), "6");          // the key the engine gave
    EXPECT_EQ(Current("Visits"), "0");  // the column's default
    EXPECT_EQ(Stored("Name", 6), "Fox");
    EXPECT_EQ(WalkForward(Table), Ground("\"Id\""));

    // An insert cancelled leaves the record that was current.
    Table->First();
    Table->Insert();
    Field("Name")->SetAsString("Ghost");
    Table->Cancel();
    EXPECT_EQ(Current(), "1");
    EXPECT_EQ(Ground("\"Id\"").size(), 6u);
}

// The posted record stays current in its place in the order; one that leaves the dataset's
// filter leaves the view, and the record after it becomes current.
TEST_P(EditingTest, APostedRecordShowsInItsPlaceInTheOrder) {
    Table->SetIndexFieldNames("City;Name");
    Table->Open();
    ASSERT_TRUE(Table->Locate("Id", "3", {}));  // Lima Carter
    Table->Edit();
    Field("City")->SetAsString("Paris");
    Table->Post();
    EXPECT_EQ(Current(), "3");
    EXPECT_EQ(WalkForward(Table), Ground("\"City\", \"Name\", \"Id\""));
    ASSERT_TRUE(Table->Locate("Id", "3", {}));
    Table->Prior();
    EXPECT_EQ(Current(), "4");  // Oslo Dunn
    Table->Next();
    Table->Next();
    EXPECT_EQ(Current(), "2");  // Rome Baker

    // A change of the key itself: the record is found by its key as read, and its identity
    // follows the new value.
    Table->Edit();
    Field("Id")->SetAsInteger(20);
    Table->Post();
    EXPECT_EQ(Current(), "20");
    EXPECT_EQ(Stored("Name", 20), "Baker");
    EXPECT_EQ(Stored("Name", 2), "<none>");

    Table->SetFilter("City = 'Oslo'");
    Table->SetFiltered(true);
    Table->First();
    EXPECT_EQ(Current(), "1");  // Oslo Adams
    Table->Edit();
    Field("City")->SetAsString("Bern");
    Table->Post();
    EXPECT_EQ(Current(), "4");  // Oslo Dunn, after Adams's place
    EXPECT_EQ(WalkForward(Table), std::vector<std::string>{"4"});
}

TEST_P(EditingTest, DeleteRemovesTheRecordOrFailsAndChangesNothing) {
    std::vector<std::string> Events;
    Table->BeforeDelete = [&](TDataSet*) { Events.push_back("BeforeDelete"); };
    Table->AfterDelete = [&](TDataSet*) { Events.push_back("AfterDelete"); };
    Table->Open();
    Table->Next();
    Table->Delete();
    EXPECT_EQ(Current(), "3");
    EXPECT_EQ(Stored("Name", 2), "<none>");
    EXPECT_EQ(Events, (std::vector<std::string>{"BeforeDelete", "AfterDelete"}));
    Table->Last();
    Table->Delete();
    EXPECT_EQ(Current(), "4");  // the last but one is now the last
    EXPECT_EQ(WalkForward(Table), (std::vector<std::string>{"1", "3", "4"}));

    Table->First();
    Db->Execute("DELETE FROM customer WHERE \"Id\" = 1");
    EXPECT_EQ(ErrorOf([&] { Table->Delete(); }), "Customers: Record deleted by another user");
    EXPECT_EQ(Current(), "1");
}

// The engine refuses the record (NOT NULL, UNIQUE, CHECK): the error carries its reason, the
// dataset keeps editing with the user's values, nothing is written; Cancel or a mend goes on.
TEST_P(EditingTest, ARecordTheEngineRefusesStaysWithTheUser) {
    Table->Open();
    const std::string TooLong(31, 'x');
    struct Case {
        const char* Field;
        std::string Value;
        const char* Reason;  // in the engine's message, in either engine's words
        bool ServerOnly;     // SQLite stores text of any length
    } Cases[] = {
        {"Code", "B", "unique", false},
        {"Visits", "-1", "check", false},
        {"City", TooLong, "too long", true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Field);
        if (C.ServerOnly && GetParam() != tePostgreSQL)
            continue;
        Table->Edit();
        Field("Name")->SetAsString("Alder");
        Field(C.Field)->SetAsString(C.Value);
        std::string Message = LowerCase(ErrorOf([&] { Table->Post(); }));
        EXPECT_NE(Message.find(C.Reason), std::string::npos) << Message;
        EXPECT_EQ(Table->GetState(), dsEdit);
        EXPECT_EQ(Current(C.Field), C.Value);
        EXPECT_EQ(Current("Name"), "Alder");
        EXPECT_EQ(Stored("Name", 1), "Adams");
        Table->Cancel();
    }
    // NOT NULL of a field the application made optional.
    Field("Name")->SetRequired(false);
    Table->Edit();
    Field("Name")->Clear();
    std::string Message = LowerCase(ErrorOf([&] { Table->Post(); }));
    EXPECT_NE(Message.find("null"), std::string::npos) << Message;
    // OnPostError may mend the record and try again.
    Table->OnPostError = [](TDataSet* DataSet, EDatabaseError&, TDataAction& Action) {
        DataSet->FieldByName("Name")->SetAsString("Mended");
        Action = daRetry;
    };
    Table->Post();
    EXPECT_EQ(Stored("Name", 1), "Mended");
    Table->OnPostError = [](TDataSet*, EDatabaseError&, TDataAction& Action) { Action = daAbort; };
    Table->Edit();
    Field("Code")->SetAsString("C");
    EXPECT_THROW(Table->Post(), EAbort);
    EXPECT_EQ(Table->GetState(), dsEdit);
}

// A foreign key holds for a post and for a delete: the error names it, and the record stays
// as the user left it.
TEST_P(EditingTest, AForeignKeyRefusesAPostAndADelete) {
    Db->Execute("CREATE TABLE visit (\"No\" INTEGER PRIMARY KEY,"
                " \"Customer\" INTEGER NOT NULL REFERENCES customer (\"Id\"));"
                "INSERT INTO visit VALUES (1, 3)");
    TTable* Visits = MakeTable();
    Visits->SetTableName("visit");
    Visits->Open();
    Visits->Edit();
    Visits->FieldByName("Customer")->SetAsInteger(99);
    std::string Message = LowerCase(ErrorOf([&] { Visits->Post(); }));
    EXPECT_NE(Message.find("foreign key"), std::string::npos) << Message;
    EXPECT_EQ(Visits->GetState(), dsEdit);
    EXPECT_EQ(Visits->FieldByName("Customer")->GetAsString(), "99");
    EXPECT_EQ(Db->Column("SELECT \"Customer\" FROM visit"), (std::vector<std::string>{"3"}));

    Table->Open();
    ASSERT_TRUE(Table->Locate("Id", "3", {}));
    Message = LowerCase(ErrorOf([&] { Table->Delete(); }));
    EXPECT_NE(Message.find("foreign key"), std::string::npos) << Message;
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Current(), "3");
    EXPECT_EQ(Stored("Name", 3), "Carter");
    EXPECT_EQ(WalkForward(Table), Ground("\"Id\""));
}

// A record is written by its key as it was read, never by its other columns: a composite key
// (on SQLite a table without row ids) whose own value changes, and rows that are alike in
// everything but their identity.
TEST_P(EditingTest, ARecordIsWrittenByItsKeyAsReadAndItsIdentityFollowsANewKey) {
    Db->Execute(std::string("CREATE TABLE line (\"Order\" INTEGER, \"No\" INTEGER,"
                            " \"Item\" VARCHAR(10), PRIMARY KEY (\"Order\", \"No\"))") +
                (GetParam() == teSQLite ? " WITHOUT ROWID" : "") +
                ";INSERT INTO line VALUES (1, 1, 'same'), (1, 2, 'same'), (2, 1, 'same')");
    TTable* Lines = MakeTable();
    Lines->SetTableName("line");
    Lines->Open();
    auto Rows = [&] {
        return Db->Column("SELECT \"Order\" || ':' || \"No\" || ':' || \"Item\" FROM line"
                          " ORDER BY 1");
    };
    ASSERT_TRUE(Lines->Locate("Order;No", std::vector<String>{"1", "2"}, {}));
    Lines->Edit();
    Lines->FieldByName("No")->SetAsInteger(5);
    Lines->FieldByName("Item")->SetAsString("moved");
    Lines->Post();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:1:same", "1:5:moved", "2:1:same"}));
    Lines->Edit();  // the record is now known by its new key
    Lines->FieldByName("Item")->SetAsString("again");
    Lines->Post();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:1:same", "1:5:again", "2:1:same"}));
    Lines->Edit();
    Lines->FieldByName("No")->SetAsInteger(1);  // the key of another record
    EXPECT_THROW(Lines->Post(), EDatabaseError);
    EXPECT_EQ(Lines->GetState(), dsEdit);
    Lines->Cancel();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1:1:same", "1:5:again", "2:1:same"}));

    // Rows alike in every column: SQLite tells them apart by their row ids; the server's
    // datasets need a primary key to read a table at all.
    Db->Execute("CREATE TABLE note (\"Text\" VARCHAR(10));"
                "INSERT INTO note VALUES ('same'), ('same')");
    TTable* Notes = MakeTable();
    Notes->SetTableName("note");
    if (GetParam() == tePostgreSQL) {
        EXPECT_NE(ErrorOf([&] { Notes->Open(); }).find("has no primary key"), std::string::npos);
        return;
    }
    Notes->Open();
    Notes->Edit();
    Notes->FieldByName("Text")->SetAsString("other");
    Notes->Post();
    EXPECT_EQ(Db->Column("SELECT \"Text\" FROM note ORDER BY 1"),
              (std::vector<std::string>{"other", "same"}));
}

// A record of a detail table that no longer belongs to its master's range leaves the view when
// posted, and the record after it becomes current.
TEST_P(EditingTest, APostedDetailRecordOutsideItsMastersRangeLeavesTheView) {
    Db->Execute("CREATE TABLE visit (\"No\" INTEGER PRIMARY KEY, \"Customer\" INTEGER);"
                "CREATE INDEX visit_customer ON visit (\"Customer\");"
                "INSERT INTO visit VALUES (1, 1), (2, 1), (3, 1), (4, 2)");
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Table);
    TTable* Visits = MakeTable();
    Visits->SetTableName("visit");
    Visits->SetIndexFieldNames("Customer");
    Visits->SetMasterSource(Source);
    Visits->SetMasterFields("Id");
    Table->Open();
    Visits->Open();
    ASSERT_TRUE(Visits->Locate("No", "2", {}));
    Visits->Edit();
    Visits->FieldByName("Customer")->SetAsInteger(2);
    Visits->Post();
    EXPECT_EQ(Visits->FieldByName("No")->GetAsString(), "3");
    EXPECT_EQ(WalkForward(Visits, "No"), (std::vector<std::string>{"1", "3"}));
    Table->Next();
    EXPECT_EQ(WalkForward(Visits, "No"), (std::vector<std::string>{"2", "4"}));
}

// Text the code page cannot hold reads with '?' in its place; a post writes only the fields the
// user changed, so the stored text stays, and a changed field checks against what was stored.
TEST_P(EditingTest, TextTheCodePageCannotHoldIsNeverWrittenBackAsShown) {
    Db->Execute("UPDATE customer SET \"Name\" = '\xC5\x81ukasz', \"City\" = '\xC5\x81\xC3\xB3"
                "d\xC5\xBA'"
                " WHERE \"Id\" = 1");
    SetCodePage(cpWindows1252);
    struct TRestore {
        ~TRestore() { SetCodePage(cpUTF8); }
    } Restore;
    TTable* Latin = MakeTable();
    Latin->SetUpdateMode(upWhereAll);
    Latin->Open();
    EXPECT_EQ(Latin->FieldByName("Name")->GetAsString(), "?ukasz");
    Latin->Edit();
    Latin->FieldByName("Visits")->SetAsInteger(9);
    Latin->Post();
    Latin->Edit();
    Latin->FieldByName("City")->SetAsString("Lodz");
    Latin->Post();
    EXPECT_EQ(Stored("Name", 1), "\xC5\x81ukasz");
    EXPECT_EQ(Stored("City", 1), "Lodz");
    EXPECT_EQ(Stored("Visits", 1), "9");
}

// Moving, searching, a new order or filter and Close post a pending change first; a post that
// fails stops them, and the user's values stay.
TEST_P(EditingTest, LeavingTheRecordPostsItOrStopsWithTheError) {
    Table->SetIndexFieldNames("City;Name");
    Table->Open();
    Table->First();
    const String First = Current();
    Table->Edit();
    Field("Name")->SetAsString("Zimmer");
    Table->Next();  // posts
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Stored("Name", std::stoi(First)), "Zimmer");

    struct Case {
        const char* Name;
        std::function<void()> Act;
    } Cases[] = {
        {"Next", [&] { Table->Next(); }},
        {"Locate", [&] { Table->Locate("Id", "4", {}); }},
        {"order", [&] { Table->SetIndexFieldNames(""); }},
        {"filter", [&] { Table->SetFilter("Visits > 0"); Table->SetFiltered(true); }},
        {"Close", [&] { Table->Close(); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Table->SetFiltered(false);
        Table->SetIndexFieldNames("City;Name");
        ASSERT_TRUE(Table->Locate("Id", "2", {}));
        Table->Edit();
        Field("Code")->SetAsString("A");  // taken: the post fails
        EXPECT_THROW(C.Act(), EDatabaseError);
        EXPECT_TRUE(Table->GetActive());
        EXPECT_EQ(Table->GetState(), dsEdit);
        EXPECT_EQ(Current(), "2");
        EXPECT_EQ(Current("Code"), "A");
        EXPECT_EQ(Table->GetIndexFieldNames(), "City;Name");
        EXPECT_FALSE(Table->GetFiltered());
        Table->Cancel();
    }
    // A new record nobody changed is dropped when left.
    Table->Append();
    Table->First();
    EXPECT_EQ(Ground("\"Id\"").size(), 5u);
}

// Posts, inserts and deletes by this dataset and by another session, in any sequence: walking
// the table either way gives every row exactly once, in the engine's own order.
TEST_P(EditingTest, AfterAnySequenceOfWritesTheWalksAreThoseOfTheEngine) {
    Db->Execute("CREATE TABLE w (\"Id\" INTEGER PRIMARY KEY, \"City\" VARCHAR(10), \"N\" INTEGER);"
                "CREATE INDEX w_city ON w (\"City\", \"N\")");
    TTable* W = MakeTable();
    W->SetTableName("w");
    W->SetIndexFieldNames("City;N");
    W->Open();
    const char* Cities[] = {"a", "b", "c", nullptr};
    std::mt19937 Random(7);
    auto Pick = [&](int Count) { return static_cast<int>(Random() % static_cast<unsigned>(Count)); };
    int NextId = 1;
    for (int Step = 0; Step < 120; ++Step) {
        SCOPED_TRACE(Step);
        const char* City = Cities[Pick(4)];
        const int N = Pick(3);  // duplicates in the order, broken by the key
        switch (Pick(5)) {
            case 0:
            case 1:
                W->Append();
                W->FieldByName("Id")->SetAsInteger(NextId++);
                if (City != nullptr)
                    W->FieldByName("City")->SetAsString(City);
                W->FieldByName("N")->SetAsInteger(N);
                W->Post();
                break;
            case 2:
                if (W->IsEmpty())
                    break;
                W->MoveBy(Pick(5) - 2);
                W->Edit();
                if (City != nullptr)
                    W->FieldByName("City")->SetAsString(City);
                else
                    W->FieldByName("City")->Clear();
                W->Post();
                break;
            case 3:
                if (!W->IsEmpty())
                    W->Delete();
                break;
            default:
                Db->Execute("INSERT INTO w VALUES (" + std::to_string(NextId++) + ", " +
                            (City ? "'" + std::string(City) + "'" : "NULL") + ", " +
                            std::to_string(N) + ")");
                if (Pick(2) == 0)
                    Db->Execute("DELETE FROM w WHERE \"Id\" = (SELECT MIN(\"Id\") FROM w)");
                W->Refresh();
                break;
        }
        if (Step % 10 == 9) {
            std::vector<std::string> Expected =
                Db->Column("SELECT \"Id\" FROM w ORDER BY \"City\", \"N\", \"Id\"");
            ASSERT_EQ(WalkForward(W), Expected);
            ASSERT_EQ(WalkBackward(W), Expected);
        }
    }
}

// In a transaction, what the datasets of a database write is seen by others only once it is
// committed; a rollback undoes it, and the datasets show the database as it is again. A post
// that fails inside one leaves the transaction usable.
TEST_P(EditingTest, ATransactionCommitsOrRollsBackWhatItsDatasetsWrote) {
    TDatabase Database(nullptr);
    Database.SetDatabaseName(Db->DatabaseName());
    TTable* Other = MakeTable();
    Table->Open();
    Other->Open();
    EXPECT_FALSE(Database.InTransaction());
    EXPECT_THROW(Database.Commit(), EDatabaseError);

    Database.StartTransaction();
    EXPECT_TRUE(Database.InTransaction());
    EXPECT_THROW(Database.StartTransaction(), EDatabaseError);
    Table->Edit();
    Field("Name")->SetAsString("Aaron");
    Table->Post();
    Table->Next();
    Table->Delete();
    // A failing post inside the transaction: the transaction goes on.
    Table->Edit();
    Field("Code")->SetAsString("A");
    EXPECT_THROW(Table->Post(), EDatabaseError);
    Table->Cancel();
    Other->Refresh();  // the same connection: this dataset sees the transaction's writes
    EXPECT_EQ(Other->FieldByName("Name")->GetAsString(), "Aaron");
    EXPECT_EQ(Stored("Name", 1), "Adams");  // another session does not
    Database.Rollback();
    EXPECT_FALSE(Database.InTransaction());
    EXPECT_EQ(Stored("Name", 1), "Adams");
    EXPECT_EQ(Stored("Name", 2), "Baker");
    EXPECT_EQ(WalkForward(Table), Ground("\"Id\""));
    Table->First();
    EXPECT_EQ(Current("Name"), "Adams");
    EXPECT_EQ(Other->FieldByName("Name")->GetAsString(), "Adams");

    Database.StartTransaction();
    Table->Edit();
    Field("Name")->SetAsString("Aaron");
    Table->Post();
    Table->Append();
    Field("Name")->SetAsString("Fry");
    Table->Post();
    Database.Commit();
    EXPECT_EQ(Stored("Name", 1), "Aaron");
    EXPECT_EQ(Stored("Name", 6), "Fry");
}

// The server ends the session in the middle of a post (a trigger has it terminated once):
// the post fails with the server's words, keeps the user's values and leaves nothing written;
// tried again, it reaches the server on a new session. A session that ended while the user
// typed is replaced before the post.
TEST(EditingServerFaults, APostTheServerCutsOffSucceedsWhenTriedAgain) {
    testing_support::TPostgresTestDatabase Db(
        CustomerSql(tePostgreSQL) +
        "CREATE SEQUENCE cut_once;"
        "CREATE FUNCTION cut_off() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN"
        " IF nextval(''cut_once'') = 1 THEN"
        "  PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5);"
        " END IF; RETURN NEW; END';"
        "CREATE TRIGGER cut_off BEFORE UPDATE ON customer FOR EACH ROW EXECUTE FUNCTION cut_off();");
    TTable Table(nullptr);
    Table.SetDatabaseName(Db.DatabaseName());
    Table.SetTableName("customer");
    Table.Open();
    auto StoredName = [&] { return Db.Column("SELECT \"Name\" FROM customer WHERE \"Id\" = 1")[0]; };
    Table.Edit();
    Table.FieldByName("Name")->SetAsString("Anders");
    EXPECT_THROW(Table.Post(), EDatabaseError);
    EXPECT_EQ(Table.GetState(), dsEdit);
    EXPECT_EQ(Table.FieldByName("Name")->GetAsString(), "Anders");
    EXPECT_EQ(StoredName(), "Adams");
    Table.Post();
    EXPECT_EQ(Table.GetState(), dsBrowse);
    EXPECT_EQ(StoredName(), "Anders");
    EXPECT_EQ(Table.FieldByName("Id")->GetAsString(), "1");

    Table.Edit();
    Table.FieldByName("Name")->SetAsString("Andersen");
    Db.EndDataSetSessions();
    while (Db.Column("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" +
                     Db.DatabaseName() + "'")[0] != "0")
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Table.Post();
    EXPECT_EQ(StoredName(), "Andersen");
}

// Once the database holds a posted record, the dataset browses it before any link hears of
// the post: a link's handler that fails then finds the record shown as written, not the
// record as it was before.
TEST_P(EditingTest, ALinksFailingHandlerAfterAPostFindsTheWrittenRecordShown) {
    struct TFailingLink : TDataLink {
        std::string Seen;
        void EditingChanged() override {
            if (GetDataSet()->GetState() != dsBrowse)
                return;
            Seen = GetDataSet()->FieldByName("Name")->GetAsString();
            throw EDatabaseError("The link failed");
        }
    };
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Table);
    TFailingLink Link;
    Link.SetDataSource(Source);
    Table->Open();
    Table->Edit();
    Field("Name")->SetAsString("Abbot");
    EXPECT_EQ(ErrorOf([&] { Table->Post(); }), "The link failed");
    EXPECT_EQ(Link.Seen, "Abbot");
    EXPECT_EQ(Stored("Name", 1), "Abbot");
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Current("Name"), "Abbot");
}

// A commit the database refuses (a deferred foreign key) ends the transaction undone: nothing of
// it is stored, and the datasets show the records as the database holds them, as after a
// rollback.
TEST_P(EditingTest, ACommitTheDatabaseRefusesEndsTheTransactionAndTheDatasetsShowWhatIsStored) {
    Db->Execute("CREATE TABLE parent (\"Id\" INTEGER PRIMARY KEY);"
                "CREATE TABLE child (\"Id\" INTEGER PRIMARY KEY, \"Parent\" INTEGER"
                " REFERENCES parent (\"Id\") DEFERRABLE INITIALLY DEFERRED);"
                "INSERT INTO parent VALUES (1); INSERT INTO child VALUES (1, 1)");
    TTable Children(nullptr);
    Children.SetDatabaseName(Db->DatabaseName());
    Children.SetTableName("child");
    Children.Open();
    TDatabase Database(nullptr);
    Database.SetDatabaseName(Db->DatabaseName());
    Database.StartTransaction();
    Children.Edit();
    Children.FieldByName("Parent")->SetAsInteger(99);
    Children.Post();
    EXPECT_THROW(Database.Commit(), EDatabaseError);
    EXPECT_FALSE(Database.InTransaction());
    EXPECT_EQ(Db->Column("SELECT \"Parent\" FROM child"), std::vector<std::string>{"1"});
    EXPECT_EQ(Children.FieldByName("Parent")->GetAsString(), "1");
    Children.Edit();
    Children.FieldByName("Parent")->SetAsInteger(1);
    Children.Post();
}

// A decimal keeps every digit the engine holds (the server: as written; SQLite: in binary),
// from the engine to the field's text and back: writing back the text the field shows, as an
// editor does, stores the value it was, and the check that the row still holds what was read
// finds it so.
TEST_P(EditingTest, ADecimalKeepsEveryDigitFromTheEngineToItsTextAndBack) {
    Db->Execute("CREATE TABLE ledger (\"Id\" INTEGER PRIMARY KEY, \"Amount\" NUMERIC(20,4),"
                " \"Note\" VARCHAR(10));"
                "INSERT INTO ledger VALUES (1, 98765432109876.5432, 'a')");
    TTable Ledger(nullptr);
    Ledger.SetDatabaseName(Db->DatabaseName());
    Ledger.SetTableName("ledger");
    Ledger.SetUpdateMode(upWhereAll);
    Ledger.Open();
    TField* Amount = Ledger.FieldByName("Amount");
    const String Shown = GetParam() == tePostgreSQL ? "98765432109876.5432" : "98765432109876.55";
    EXPECT_EQ(Amount->GetAsString(), Shown);
    auto StoredAsRead = [&] {
        return Db->Column("SELECT CASE WHEN \"Amount\" = 98765432109876.5432 THEN 'same' ELSE"
                          " 'changed' END FROM ledger")[0];
    };
    Ledger.Edit();
    Amount->SetAsString(Amount->GetAsString());
    Ledger.FieldByName("Note")->SetAsString("b");
    Ledger.Post();
    EXPECT_EQ(StoredAsRead(), "same");
    EXPECT_EQ(Amount->GetAsString(), Shown);
    // Another post checks the column as it was read after the first, and finds it unchanged.
    Ledger.Edit();
    Ledger.FieldByName("Note")->SetAsString("c");
    Ledger.Post();
    EXPECT_EQ(Db->Column("SELECT \"Note\" FROM ledger")[0], "c");
    EXPECT_EQ(StoredAsRead(), "same");
}

// A post that finds the record changed since it was read, but already holding the values it
// writes (its own earlier try, whose answer the connection lost; or another user's same
// change), is taken as written; one holding other values fails as changed.
TEST_P(EditingTest, APostFindingItsValuesAlreadyInPlaceIsTakenAsWritten) {
    Table->Open();
    Table->Edit();
    Field("Name")->SetAsString("Abel");
    Db->Execute("UPDATE customer SET \"Name\" = 'Abel', \"Visits\" = 4 WHERE \"Id\" = 1");
    Table->Post();
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Current("Visits"), "4");  // the record as it is now
    Table->Edit();
    Field("Name")->SetAsString("Abe");
    Db->Execute("UPDATE customer SET \"Name\" = 'Abbot' WHERE \"Id\" = 1");
    EXPECT_THAT(ErrorOf([&] { Table->Post(); }), ::testing::HasSubstr("Record changed by another user"));
    EXPECT_EQ(Stored("Name", 1), "Abbot");
}

// A delete takes the whole record: one that another session changed since it was read is not
// removed unseen, unless the table checks keys only; one another session deleted fails as gone.
TEST_P(EditingTest, ADeleteRemovesOnlyTheRecordAsItWasRead) {
    Table->Open();
    Db->Execute("UPDATE customer SET \"City\" = 'Bergen' WHERE \"Id\" = 1");
    EXPECT_THAT(ErrorOf([&] { Table->Delete(); }), ::testing::HasSubstr("Record changed by another user"));
    EXPECT_EQ(Stored("Name", 1), "Adams");
    EXPECT_EQ(Current("Name"), "Adams");
    Table->SetUpdateMode(upWhereAll);
    EXPECT_THAT(ErrorOf([&] { Table->Delete(); }), ::testing::HasSubstr("Record changed by another user"));
    Table->SetUpdateMode(upWhereKeyOnly);
    Table->Delete();
    EXPECT_EQ(Stored("Name", 1), "<none>");
    EXPECT_EQ(Current("Name"), "Baker");
    Table->SetUpdateMode(upWhereChanged);
    Db->Execute("DELETE FROM customer WHERE \"Id\" = 2");
    EXPECT_THAT(ErrorOf([&] { Table->Delete(); }), ::testing::HasSubstr("Record deleted by another user"));
}

// SQLite lets a key that is not the row id hold NULL: such a record is written and deleted
// by the identity it was read with, as any other.
TEST(EditingSQLite, ARecordWhoseKeyHoldsNullIsWrittenAndDeletedLikeAnyOther) {
    testing_support::TSQLiteTestDatabase Db(
        "CREATE TABLE code (\"Code\" VARCHAR(5) PRIMARY KEY, \"Label\" VARCHAR(10));"
        "INSERT INTO code VALUES (NULL, 'none'), ('A', 'first')");
    TTable Codes(nullptr);
    Codes.SetDatabaseName(Db.DatabaseName());
    Codes.SetTableName("code");
    Codes.Open();
    ASSERT_TRUE(Codes.FieldByName("Code")->IsNull());
    Codes.Edit();
    Codes.FieldByName("Label")->SetAsString("nothing");
    Codes.Post();
    EXPECT_EQ(Db.Column("SELECT \"Label\" FROM code WHERE \"Code\" IS NULL"),
              std::vector<std::string>{"nothing"});
    EXPECT_TRUE(Codes.FieldByName("Code")->IsNull());
    EXPECT_EQ(Codes.FieldByName("Label")->GetAsString(), "nothing");
    Codes.Delete();
    EXPECT_EQ(Db.Column("SELECT \"Label\" FROM code"), std::vector<std::string>{"first"});
    EXPECT_EQ(Codes.FieldByName("Code")->GetAsString(), "A");
}

// (Not run through the pooler: ending the sessions there would end the pooler's server
// connections, which other tests share.)
// The server ends the session of an open transaction: the next post fails saying the
// transaction was rolled back, keeps the user's values, and nothing of the transaction is
// stored; the database is outside any transaction then, and the post tried again is stored by
// itself.
TEST(EditingSessionEnds, ATransactionWhoseSessionEndsIsOverAndNothingOfItIsStored) {
    testing_support::TPostgresTestDatabase Db(CustomerSql(tePostgreSQL));
    TComponent Owner(nullptr);
    auto MakeTable = [&] {
        auto* T = new TTable(&Owner);
        T->SetDatabaseName(Db.DatabaseName());
        T->SetTableName("customer");
        T->Open();
        return T;
    };
    TTable* First = MakeTable();
    TTable* Second = MakeTable();
    Second->Next();
    TDatabase Database(nullptr);
    Database.SetDatabaseName(Db.DatabaseName());
    Database.StartTransaction();
    First->Edit();
    First->FieldByName("Name")->SetAsString("Aaron");
    First->Post();
    Db.EndDataSetSessions();
    while (Db.Column("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" +
                     Db.DatabaseName() + "'")[0] != "0")
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto StoredName = [&](int Id) {
        return Db.Column("SELECT \"Name\" FROM customer WHERE \"Id\" = " + std::to_string(Id))[0];
    };
    Second->Edit();
    Second->FieldByName("Name")->SetAsString("Bob");
    EXPECT_THAT(testing_support::ErrorOf([&] { Second->Post(); }),
                ::testing::HasSubstr("The connection was lost; the transaction was rolled back"));
    EXPECT_FALSE(Database.InTransaction());
    EXPECT_EQ(Second->GetState(), dsEdit);
    EXPECT_EQ(Second->FieldByName("Name")->GetAsString(), "Bob");
    EXPECT_EQ(StoredName(1), "Adams");
    EXPECT_EQ(StoredName(2), "Baker");
    Second->Post();
    EXPECT_EQ(StoredName(2), "Bob");
    EXPECT_EQ(StoredName(1), "Adams");
}

// A commit after the server ended the transaction's session fails saying the transaction was
// rolled back, and a rollback then has nothing left to do: neither stores anything.
TEST(EditingSessionEnds, ACommitOrRollbackAfterTheSessionEndedSaysWhatBecameOfTheTransaction) {
    testing_support::TPostgresTestDatabase Db(CustomerSql(tePostgreSQL));
    TTable Table(nullptr);
    Table.SetDatabaseName(Db.DatabaseName());
    Table.SetTableName("customer");
    Table.Open();
    TDatabase Database(nullptr);
    Database.SetDatabaseName(Db.DatabaseName());
    for (const bool Commit : {true, false}) {
        SCOPED_TRACE(Commit ? "commit" : "rollback");
        Database.StartTransaction();
        Table.Edit();
        Table.FieldByName("Name")->SetAsString("Aaron");
        Table.Post();
        Db.EndDataSetSessions();
        while (Db.Column("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" +
                         Db.DatabaseName() + "'")[0] != "0")
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (Commit)
            EXPECT_THAT(testing_support::ErrorOf([&] { Database.Commit(); }),
                        ::testing::HasSubstr("the transaction was rolled back"));
        else
            Database.Rollback();
        EXPECT_FALSE(Database.InTransaction());
        EXPECT_EQ(Db.Column("SELECT \"Name\" FROM customer WHERE \"Id\" = 1")[0], "Adams");
        EXPECT_EQ(Table.FieldByName("Name")->GetAsString(), "Adams");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EditingTest, ::testing::Values(teSQLite, tePostgreSQL),
                         EngineOf);
