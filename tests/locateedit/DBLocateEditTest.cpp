// The locate edit driven as a user drives it, on real SQLite tables: incremental and
// Return-key searches, the search field, the shown value and when it is refreshed.
#include <gtest/gtest.h>

#include <utility>

#include <functional>
#include <memory>
#include <vector>

#include "platform/data/DBTables.h"
#include "support/TempDatabase.h"
#include "support/TestForm.h"
#include "varn/locateedit/DBLocateEdit.h"

using namespace platform;
using namespace varn;
using testing_support::TempDatabase;

namespace {

// In key order the names run Adams, Sanders, Baker, Smith, Carter, so with no sort order "s" meets
// Sanders before Smith. Customer 1's carriers are UPS, FedEx and Emery, and customer 2's are
// Fenwick and DHL, so "fe" tells customer 1's FedEx from customer 2's Fenwick.
const char* Schema =
    "CREATE TABLE customer (CustNo INTEGER PRIMARY KEY, Name VARCHAR(30), City VARCHAR(30));"
    "CREATE INDEX customer_name ON customer (Name);"
    "CREATE INDEX customer_city_name ON customer (City, Name);"
    "CREATE TABLE orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, Carrier VARCHAR(20));"
    "CREATE INDEX orders_cust_carrier ON orders (CustNo, Carrier);"
    "INSERT INTO customer VALUES (1, 'Adams', 'Oslo'), (2, 'Sanders', 'Rome'),"
    " (3, 'Baker', 'Lima'), (4, 'Smith', 'Rome'), (5, 'Carter', 'Bern');"
    "INSERT INTO orders VALUES (10, 1, 'UPS'), (11, 1, 'FedEx'), (12, 2, 'Fenwick'),"
    " (13, 2, 'DHL'), (14, 1, 'Emery');";

class LocateEditTest : public ::testing::Test, public testing_support::TestForm {
  protected:
    // Each test gets a new database, a closed customers table behind a data source, the locate
    // edit counting its AfterLocate calls, and a second edit lower down to move the focus to.
    LocateEditTest() : TestForm(400, 300), Db(Schema) {
        Customers = MakeTable("customer");
        CustomerSource = new TDataSource(Form);
        CustomerSource->SetDataSet(Customers);
        Edit = new TDBLocateEdit(Form);
        Edit->SetName("LocateEdit");
        Edit->SetParent(Form);
        Edit->SetAfterLocate([this](TObject*) { ++AfterLocateCount; });
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Other->SetTop(100);
    }

    // Tables are made closed; Order becomes their IndexFieldNames.
    TTable* MakeTable(const char* Name, const char* Order = "") {
        auto* Table = new TTable(Form);
        Table->SetDatabaseName(Db.Path());
        Table->SetTableName(Name);
        Table->SetIndexFieldNames(Order);
        return Table;
    }

    // Binds the edit to the customers, opens them and puts the focus in the edit.
    void OpenCustomers(const char* Order = "", const char* DataField = "") {
        // The order is set before opening, so the table opens already sorted.
        Customers->SetIndexFieldNames(Order);
        Customers->Open();
        Edit->SetDataSource(CustomerSource);
        Edit->SetDataField(DataField);
        Input.ClickOn(*Edit);
    }

    String CurrentName() const { return Customers->FieldByName("Name")->GetAsString(); }

    TempDatabase Db;
    TTable* Customers = nullptr;
    TDataSource* CustomerSource = nullptr;
    TDBLocateEdit* Edit = nullptr;
    TEdit* Other = nullptr;
    // Raised by the AfterLocate handler set in the constructor; tests reset it before counting.
    int AfterLocateCount = 0;
};

}  // namespace

// A handler that frees the edit (its OnKeyDown at Return, its OnChange as a letter is typed)
// ends what the edit does there: nothing is sought.
TEST_F(LocateEditTest, AHandlerThatFreesTheEditEndsItsKeyOrItsTyping) {
    OpenCustomers("Name");
    Edit->SetAutoLocate(alReturnKey);
    // The edit is nulled before it is freed, so the checks below see it gone. alReturnKey means
    // typing "sm" searches nothing; Return reaches this handler first.
    Edit->OnKeyDown = [this](TObject*, Word&, TShiftState) { delete std::exchange(Edit, nullptr); };
    Input.TypeText("sm");
    Input.Press(VK_RETURN);
    EXPECT_EQ(Edit, nullptr);
    EXPECT_EQ(AfterLocateCount, 0);

    // A second edit on the same source; its first letter fires OnChange, which frees it before any
    // search.
    Edit = new TDBLocateEdit(Form);
    Edit->SetParent(Form);
    Edit->SetDataSource(CustomerSource);
    Input.ClickOn(*Edit);
    Edit->OnChange = [this](TObject*) { delete std::exchange(Edit, nullptr); };
    Input.TypeText("s");
    EXPECT_EQ(Edit, nullptr);
    EXPECT_EQ(AfterLocateCount, 0);
}

// "SMYTHE" and "smalls" start with "sm" once case is ignored; "Simms" does not.
TEST_F(LocateEditTest, Typing_SearchesIncrementallyIgnoringLetterCase) {
    struct Case {
        const char* StoredName;  // replaces Smith
        bool Found;
    } Cases[] = {{"Smith", true}, {"SMYTHE", true}, {"smalls", true}, {"Simms", false}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.StoredName);
        // The table is closed while row 4 is rewritten, and OpenCustomers reopens it on the new
        // name.
        Customers->Close();
        Db.Execute("UPDATE customer SET Name = '" + String(C.StoredName) + "' WHERE CustNo = 4");
        AfterLocateCount = 0;
        OpenCustomers("", "Name");
        // With no sort order, "s" lands on Sanders, key 2, ahead of key 4.
        Input.TypeChar('s');
        EXPECT_TRUE(Edit->GetLocateResult());
        EXPECT_EQ(CurrentName(), "Sanders");
        Input.TypeChar('m');
        EXPECT_EQ(Edit->GetLocateResult(), C.Found);
        EXPECT_EQ(CurrentName(), C.Found ? C.StoredName : "Sanders");  // not found: stays put
        // Each letter fires AfterLocate once, found or not.
        EXPECT_EQ(AfterLocateCount, 2);
        EXPECT_EQ(Edit->GetText(), "sm");
        Input.Press(VK_BACK);
        Input.Press(VK_BACK);
        EXPECT_EQ(Edit->GetText(), "");
        // Two letters give 2, the first Back leaves "s" and searches for 3, and the second leaves
        // "" and fires nothing; the result still reads false.
        EXPECT_EQ(AfterLocateCount, 3);  // the empty text searches nothing
        EXPECT_FALSE(Edit->GetLocateResult());
    }
}

// Sorted by City, then Name, with no data field the edit searches City: "ro" finds Rome, whose
// first name in order is Sanders.
TEST_F(LocateEditTest, EmptyDataField_SearchesTheFirstSortField) {
    OpenCustomers("City;Name");
    Input.TypeText("ro");
    EXPECT_EQ(Customers->FieldByName("City")->GetAsString(), "Rome");
    EXPECT_EQ(CurrentName(), "Sanders");

    // The sort order changes under the edit: the search follows it.
    Customers->SetIndexFieldNames("Name");
    // The two Backs empty the text; "ca" is then sought in Name, now the first sort field, and
    // finds Carter.
    Input.Press(VK_BACK);
    Input.Press(VK_BACK);
    Input.TypeText("ca");
    EXPECT_EQ(CurrentName(), "Carter");
}

// With CustNo as master field, the first sort field after it is Carrier. Only customer 1's orders
// are in view, so "fe" finds FedEx, order 11, and not customer 2's Fenwick.
TEST_F(LocateEditTest, EmptyDataFieldOnDetailTable_SearchesTheFieldAfterTheMasterFields) {
    TTable* Orders = MakeTable("orders", "CustNo;Carrier");
    Orders->SetMasterSource(CustomerSource);
    Orders->SetMasterFields("CustNo");
    auto* OrderSource = new TDataSource(Form);
    OrderSource->SetDataSet(Orders);
    Customers->Open();  // on customer 1
    Orders->Open();
    Edit->SetDataSource(OrderSource);
    Input.ClickOn(*Edit);
    Input.TypeText("fe");
    EXPECT_EQ(Orders->FieldByName("OrderNo")->GetAsString(), "11");  // FedEx, not customer 2's
    // Switching AutoUpdate on shows the searched field of the current record at once.
    Edit->SetAutoUpdate(true);
    EXPECT_EQ(Edit->GetText(), "FedEx");
}

// Each case is arranged, then one letter is typed with alOnChange: no error escapes, the result is
// false and AfterLocate fires once.
TEST_F(LocateEditTest, SearchErrors_AreSwallowedAndAfterLocateStillFires) {
    TQuery* Query = new TQuery(Form);
    Query->SetDatabaseName(Db.Path());
    Query->GetSQL()->SetText("SELECT * FROM customer");
    bool FailCalculations = false;
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
    } Cases[] = {
        {"field the table lacks",
         [&] {
             Edit->SetDataSource(CustomerSource);
             Edit->SetDataField("Nope");  // accepted while the table is closed
             Customers->Open();
         }},
        {"closed table",
         [&] {
             Customers->Close();
             Edit->SetDataSource(CustomerSource);
             Edit->SetDataField("Name");
         }},
        {"query without a sort field",
         [&] {
             Customers->Close();
             Edit->SetDataField("");
             CustomerSource->SetDataSet(Query);
             Query->Open();
         }},
        // The search finds Adams, and calculating the found record's fields fails with
        // something that is no exception object.
        {"calculation failing with a thrown value",
         [&] {
             Query->Close();
             CustomerSource->SetDataSet(Customers);
             // The handler throws an int, not an Exception, once FailCalculations is set.
             Customers->OnCalcFields = [&](TDataSet*) {
                 if (FailCalculations)
                     throw 42;
             };
             Customers->Open();
             Edit->SetDataField("Name");
             FailCalculations = true;
         }},
    };
    Input.ClickOn(*Edit);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // alNone while clearing, so neither clearing nor arranging searches.
        Edit->SetAutoLocate(varn::alNone);
        Edit->SetText("");
        C.Arrange();
        Edit->SetAutoLocate(alOnChange);
        AfterLocateCount = 0;
        EXPECT_NO_THROW(Input.TypeChar('a'));
        EXPECT_FALSE(Edit->GetLocateResult());
        EXPECT_EQ(AfterLocateCount, 1);
    }
}

// With no dataset to search, AfterLocate never fires and Locate returns false.
TEST_F(LocateEditTest, NoDataSet_NeitherSearchesNorFiresAfterLocate) {
    Input.ClickOn(*Edit);
    Input.TypeText("sm");  // no data source
    EXPECT_EQ(AfterLocateCount, 0);
    CustomerSource->SetDataSet(nullptr);
    Edit->SetDataSource(CustomerSource);
    Input.TypeText("sm");  // a data source without a dataset
    EXPECT_FALSE(Edit->Locate());
    EXPECT_EQ(AfterLocateCount, 0);
}

TEST_F(LocateEditTest, AutoUpdate_TextStaysAsTypedUntilReturnShowsTheRecord) {
    Edit->SetAutoUpdate(true);
    OpenCustomers("", "Name");
    EXPECT_EQ(Edit->GetText(), "Adams");  // the current record
    // End and five Backs remove the five letters of "Adams".
    Input.Press(VK_END);
    for (int I = 0; I < 5; ++I)
        Input.Press(VK_BACK);
    Input.TypeText("sm");
    // The record moves to Smith, but the text stays as typed.
    EXPECT_EQ(Edit->GetText(), "sm");
    EXPECT_EQ(CurrentName(), "Smith");
    int Searches = AfterLocateCount;
    Input.Press(VK_RETURN);
    EXPECT_EQ(Edit->GetText(), "Smith");
    EXPECT_EQ(AfterLocateCount, Searches);  // showing the value does not search
    EXPECT_EQ(CurrentName(), "Smith");

    // Records moved elsewhere are shown; with AutoUpdate off they are not.
    Customers->First();
    // With AutoUpdate on, a move made elsewhere refreshes the text.
    EXPECT_EQ(Edit->GetText(), "Adams");
    Edit->SetAutoUpdate(false);
    EXPECT_EQ(Edit->GetText(), "Adams");  // switching off leaves the text
    Customers->Next();
    EXPECT_EQ(Edit->GetText(), "Adams");
    Edit->SetAutoUpdate(true);
    EXPECT_EQ(Edit->GetText(), "Sanders");
    Customers->Close();
    EXPECT_EQ(Edit->GetText(), "");  // closing empties it
}

// alOnChange searches once per letter, alReturnKey once at Return, alNone never. With AutoUpdate
// off, Return clears the text unless it searches; with it on, Return shows the record, though
// after alReturnKey's search the text stays "sm".
TEST_F(LocateEditTest, ReturnKey_ActsByAutoLocateAndAutoUpdate) {
    struct Case {
        TAutoLocate AutoLocate;
        bool AutoUpdate;
        const char* TextAfterTyping;
        const char* TextAfterReturn;
        const char* RecordAfterReturn;
        int Searches;
    } Cases[] = {
        {alOnChange, false, "sm", "", "Smith", 2},    {alOnChange, true, "sm", "Smith", "Smith", 2},
        {varn::alNone, false, "sm", "", "Adams", 0},        {varn::alNone, true, "sm", "Adams", "Adams", 0},
        {alReturnKey, false, "sm", "sm", "Smith", 1}, {alReturnKey, true, "sm", "sm", "Smith", 1},
    };
    OpenCustomers("", "Name");
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "AutoLocate " << int{C.AutoLocate} << " AutoUpdate " << C.AutoUpdate);
        // Reset with neither searching nor showing, back on Adams.
        Edit->SetAutoLocate(varn::alNone);
        Edit->SetAutoUpdate(false);
        Edit->SetText("");
        Customers->First();
        Edit->SetAutoLocate(C.AutoLocate);
        Edit->SetAutoUpdate(C.AutoUpdate);
        // Switching AutoUpdate on may have put the current name in the text; cleared again before
        // typing.
        Edit->SetText("");
        AfterLocateCount = 0;
        Input.TypeText("sm");
        EXPECT_EQ(Edit->GetText(), C.TextAfterTyping);
        Input.Press(VK_RETURN);
        EXPECT_EQ(Edit->GetText(), C.TextAfterReturn);
        EXPECT_EQ(CurrentName(), C.RecordAfterReturn);
        EXPECT_EQ(AfterLocateCount, C.Searches);
    }
}

TEST_F(LocateEditTest, ReturnCancelledByOnKeyDown_NeitherSearchesNorRefreshes) {
    OpenCustomers("", "Name");
    // Setting the key to 0 cancels Return before the edit handles it.
    Edit->OnKeyDown = [](TObject*, Word& Key, TShiftState) {
        if (Key == VK_RETURN)
            Key = 0;
    };
    for (TAutoLocate AutoLocate : {alReturnKey, alOnChange}) {
        SCOPED_TRACE(int{AutoLocate});
        Edit->SetAutoUpdate(true);
        Edit->SetAutoLocate(varn::alNone);
        Edit->SetText("");
        Edit->SetAutoLocate(AutoLocate);
        Input.TypeText("ca");
        int Searches = AfterLocateCount;
        Input.Press(VK_RETURN);
        EXPECT_EQ(Edit->GetText(), "ca");
        EXPECT_EQ(AfterLocateCount, Searches);
    }
}

// OnExit sees the text already refreshed: with AutoUpdate on, "xyz" finds nothing, so the record
// "ba" found, Baker, is shown.
TEST_F(LocateEditTest, LeavingTheEdit_ShowsTheRecordBeforeOnExit) {
    OpenCustomers("", "Name");
    String TextInOnExit;
    Edit->OnExit = [&](TObject*) { TextInOnExit = Edit->GetText(); };
    Input.TypeText("ba");
    Input.ClickOn(*Other);
    EXPECT_EQ(TextInOnExit, "ba");  // AutoUpdate off: left as typed

    Edit->SetAutoUpdate(true);
    Input.ClickOn(*Edit);
    Input.TypeText("xyz");
    Input.ClickOn(*Other);
    EXPECT_EQ(TextInOnExit, "Baker");
    EXPECT_EQ(Edit->GetText(), "Baker");
}

TEST_F(LocateEditTest, AfterLocateHandler_CannotReplaceTheTypedText) {
    Edit->SetAutoUpdate(true);
    OpenCustomers("", "Name");
    Edit->SetText("");
    // Inside the handler neither refreshing nor moving the record changes the text, though the
    // move itself happens: the record ends on Carter.
    Edit->SetAfterLocate([this](TObject*) {
        Edit->UpdateText();  // nothing while the search runs
        Customers->Last();   // nor does a record change the handler makes
    });
    Input.TypeText("s");
    EXPECT_EQ(Edit->GetText(), "s");
    EXPECT_EQ(CurrentName(), "Carter");
}

// An error from AfterLocate reaches the one typing; the search it follows has already found Baker.
TEST_F(LocateEditTest, AfterLocateHandlerThatFails_ReachesTheUserAndTheEditRecovers) {
    Edit->SetAutoUpdate(true);
    OpenCustomers("", "Name");
    Edit->SetText("");
    Edit->SetAfterLocate([](TObject*) { throw Exception("the application failed"); });
    try {
        Input.TypeChar('b');
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "the application failed");
    }
    EXPECT_EQ(CurrentName(), "Baker");
    // The search is over: Return shows the record found, and moving shows the next.
    Input.Press(VK_RETURN);
    EXPECT_EQ(Edit->GetText(), "Baker");
    Customers->Next();
    EXPECT_EQ(Edit->GetText(), "Smith");
}

// A query has no sort field, so "ba" is not sought, and Return, with no field to show, clears the
// text.
TEST_F(LocateEditTest, NoSortFieldToShow_ReturnClearsTheText) {
    auto* Query = new TQuery(Form);
    Query->SetDatabaseName(Db.Path());
    Query->GetSQL()->SetText("SELECT * FROM customer");
    Query->Open();
    CustomerSource->SetDataSet(Query);
    Edit->SetDataSource(CustomerSource);
    Edit->SetAutoUpdate(true);
    Input.ClickOn(*Edit);
    Input.TypeText("ba");
    EXPECT_FALSE(Edit->GetLocateResult());
    Input.Press(VK_RETURN);
    EXPECT_EQ(Edit->GetText(), "");
}

// Between BeginLoading and EndLoading nothing is searched or shown, and EndLoading itself
// refreshes nothing; the next move, from Sanders to Baker, does.
TEST_F(LocateEditTest, WhileLoading_TextIsNeitherSearchedNorRefreshed) {
    Customers->Open();
    Edit->BeginLoading();
    Edit->SetText("Smi");
    Edit->SetDataSource(CustomerSource);
    Edit->SetDataField("Name");
    Edit->SetAutoUpdate(true);
    Customers->Next();
    EXPECT_EQ(Edit->GetText(), "Smi");
    EXPECT_EQ(AfterLocateCount, 0);
    EXPECT_EQ(CurrentName(), "Sanders");
    Edit->EndLoading();
    EXPECT_EQ(Edit->GetText(), "Smi");  // until the next trigger
    Customers->Next();
    EXPECT_EQ(Edit->GetText(), "Baker");
}

// At design time the edit shows its own name in place of the cleared text.
TEST_F(LocateEditTest, ClearedAtDesignTime_ShowsItsName) {
    Form->SetDesigning(true);
    Edit->SetText("x");
    Edit->SetDataSource(CustomerSource);
    EXPECT_EQ(Edit->GetText(), "LocateEdit");
}

// Whether the form or another owner frees the source, with AutoUpdate on or off, the edit drops
// the source and its text.
TEST_F(LocateEditTest, DataSourceRemoved_ClearsDataSourceAndText) {
    for (bool OtherOwner : {false, true}) {
        for (bool AutoUpdate : {false, true}) {
            SCOPED_TRACE(testing::Message() << OtherOwner << AutoUpdate);
            TComponent ForeignOwner(nullptr);
            auto* Source = new TDataSource(OtherOwner ? &ForeignOwner : Form);
            Source->SetDataSet(Customers);
            Customers->Open();
            Edit->SetAutoUpdate(AutoUpdate);
            Edit->SetDataSource(Source);
            Edit->SetDataField("Name");
            Edit->SetAutoLocate(varn::alNone);
            Edit->SetText("typed");
            Edit->SetAutoLocate(alOnChange);
            delete Source;
            EXPECT_EQ(Edit->GetDataSource(), nullptr);
            EXPECT_EQ(Edit->GetText(), "");
            // The data field is cleared so the next round starts from none.
            Edit->SetDataField("");
        }
    }
}
