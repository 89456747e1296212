// The sort combo box on PostgreSQL tables (scripts/with-postgres.sh starts the server):
// server tables are offered their fields, or with StrictServerIndexing their indexes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/data/DBTables.h"
#include "support/ComboItems.h"
#include "support/TestDatabase.h"
#include "support/TestForm.h"
#include "varn/sortcombo/DBSortComboBox.h"

using namespace platform;
using namespace varn;

using testing_support::ItemsOf;

namespace {

// Each test works in a database of its own on the server, reached through an alias.
class SortComboBoxServerTest : public ::testing::Test, public testing_support::TestForm {
  protected:
    SortComboBoxServerTest() : TestForm(400, 300) {}

    void SetUp() override {
        // The schema gives customer a memo column, Notes, which the field list leaves out (see the
        // first test), and indexes on Name and on City;Name for the strict test. The rows are
        // stored in key order (Carter, Adams, Baker). By Name they come out Adams Baker Carter,
        // and by City they come out Baker (Lima), Adams (Oslo), Carter (Rome). Customer 1's orders
        // are 10 and 11, and 11 has the earlier sale date.
        Db = std::make_unique<testing_support::TPostgresTestDatabase>(
            "CREATE TABLE customer (\"CustNo\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(30),"
            " \"City\" VARCHAR(30), \"Notes\" memo);"
            "CREATE INDEX customer_name ON customer (\"Name\");"
            "CREATE INDEX customer_city_name ON customer (\"City\", \"Name\");"
            "CREATE TABLE orders (\"OrderNo\" INTEGER PRIMARY KEY, \"CustNo\" INTEGER,"
            " \"SaleDate\" DATE);"
            "CREATE INDEX orders_cust_order ON orders (\"CustNo\", \"OrderNo\");"
            "INSERT INTO customer VALUES (1, 'Carter', 'Rome', NULL), (2, 'Adams', 'Oslo', NULL),"
            " (3, 'Baker', 'Lima', NULL);"
            "INSERT INTO orders VALUES (10, 1, '2024-03-01'), (11, 1, '2024-01-05'),"
            " (12, 2, '2024-02-02')");

        Customers = MakeTable("customer");
        CustomerSource = new TDataSource(Form);
        CustomerSource->SetDataSet(Customers);
        Combo = new TDBSortComboBox(Form);
        Combo->SetParent(Form);
        // OnSort and AfterSortChange write to the same Log, so a test can check the order in which
        // they fire: AfterSortChange comes first.
        Combo->SetOnSort([this](TObject*, TDataSet*, const String& Fields) {
            Log.push_back("OnSort " + Fields);
        });
        Combo->SetAfterSortChange(
            [this](TDataSet*) { Log.push_back("AfterSortChange " + Combo->GetText()); });
    }

    // The form and every component it owns are released before the database, so no table still
    // refers to the database when the database goes.
    void TearDown() override {
        FormOwner.reset();
        Db.reset();
    }

    // The table is owned by Form and freed with it. It is left closed so each test can set it up
    // before opening it.
    TTable* MakeTable(const char* Name) {
        auto* Table = new TTable(Form);
        Table->SetDatabaseName(Db->DatabaseName());
        Table->SetTableName(Name);
        return Table;
    }

    void Retype(const String& Text) {
        Input.ClickOn(*Combo);
        for (size_t I = Combo->GetText().size(); I > 0; --I)
            Input.Press(VK_BACK);
        Input.TypeText(Text);
    }

    // Walks the whole table from First, so the cursor ends at EOF. Each name is followed by a
    // space, which is why every expected string ends in one.
    String Names() {
        String Result;
        for (Customers->First(); !Customers->GetEOF(); Customers->Next())
            Result += Customers->FieldByName("Name")->GetAsString() + " ";
        return Result;
    }

    std::unique_ptr<testing_support::TPostgresTestDatabase> Db;
    TTable* Customers = nullptr;
    TDataSource* CustomerSource = nullptr;
    TDBSortComboBox* Combo = nullptr;
    std::vector<String> Log;
};

}  // namespace

TEST_F(SortComboBoxServerTest, ServerTable_OffersItsDataFieldsAndSortsByAnyOfThem) {
    Customers->Open();
    Combo->SetDataSource(CustomerSource);
    Input.OpenList(*Combo);
    EXPECT_EQ(ItemsOf(*Combo), (std::vector<String>{"CustNo", "Name", "City"}));  // no memo
    // Entry 2 is City, giving the row order Baker (Lima), Adams (Oslo), Carter (Rome).
    Input.PickListItem(*Combo, 2);
    EXPECT_EQ(Customers->GetIndexFieldNames(), "City");
    EXPECT_EQ(Names(), "Baker Adams Carter ");
    EXPECT_EQ(Log, (std::vector<String>{"AfterSortChange City", "OnSort City"}));

    // Any typed list of fields is applied, index or not.
    Retype("City;CustNo");
    Input.Press(VK_RETURN);
    EXPECT_EQ(Customers->GetIndexFieldNames(), "City;CustNo");
    EXPECT_EQ(Combo->GetText(), "City;CustNo");
}

TEST_F(SortComboBoxServerTest, StrictServerIndexing_OffersOnlyTheIndexes) {
    Customers->Open();
    Combo->SetStrictServerIndexing(true);
    Combo->SetDataSource(CustomerSource);
    Input.OpenList(*Combo);
    // The primary key and the two indexes are offered, with the fields of the compound index
    // joined by a semicolon. The memo column and the unindexed City are not offered.
    EXPECT_EQ(ItemsOf(*Combo), (std::vector<String>{"CustNo", "Name", "City;Name"}));
    Input.PickListItem(*Combo, 1);
    // Entry 1 is the Name index, so the rows come out in alphabetical order.
    EXPECT_EQ(Names(), "Adams Baker Carter ");
}

TEST_F(SortComboBoxServerTest, ServerDetailTable_OffersEachFieldAfterTheMasterFields) {
    TTable* Orders = MakeTable("orders");
    Orders->SetIndexFieldNames("CustNo");
    Orders->SetMasterSource(CustomerSource);
    Orders->SetMasterFields("CustNo");
    auto* OrderSource = new TDataSource(Form);
    OrderSource->SetDataSet(Orders);
    Customers->Open();
    Orders->Open();
    Combo->SetDataSource(OrderSource);
    Input.OpenList(*Combo);
    // Each field comes after the master field CustNo. CustNo itself gives just CustNo.
    EXPECT_EQ(ItemsOf(*Combo),
              (std::vector<String>{"CustNo;OrderNo", "CustNo", "CustNo;SaleDate"}));
    Input.PickListItem(*Combo, 2);
    EXPECT_EQ(Orders->GetIndexFieldNames(), "CustNo;SaleDate");
    Orders->First();
    // Under the current customer, order 11 (2024-01-05) comes before order 10 (2024-03-01).
    EXPECT_EQ(Orders->FieldByName("OrderNo")->GetAsString(), "11");  // the earlier sale
    // The master field is put in front of the typed OrderNo, and the box shows the order that was
    // applied.
    Retype("OrderNo");
    Input.Press(VK_RETURN);
    EXPECT_EQ(Orders->GetIndexFieldNames(), "CustNo;OrderNo");
    EXPECT_EQ(Combo->GetText(), "CustNo;OrderNo");
}
