// An index made while a table is open, from another connection: the sort combo box offers it
// at its next drop-down and a title click under a strict index check may sort by it, on both
// engines, without the table being closed in between.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/controls/DBGrids.h"
#include "platform/data/DBTables.h"
#include "support/ComboItems.h"
#include "support/TestDatabase.h"
#include "support/TestForm.h"
#include "varn/sortcombo/DBSortComboBox.h"
#include "varn/titlesort/DBGridTitleSort.h"

using namespace platform;
using namespace varn;
using namespace testing_support;

namespace {

// Each test runs once per engine: the suite is instantiated for SQLite and PostgreSQL, and
// EngineOf names the runs.
class NewIndexTest : public ::testing::TestWithParam<TTestEngine>, public TestForm {
  protected:
    NewIndexTest() : TestForm(500, 300) {}

    void SetUp() override {
        // At first the table has only its primary key, so OrderNo is the only order offered. Order
        // 2 has the smallest Amount (10).
        Db = TTestDatabase::Make(
            GetParam(),
            "CREATE TABLE orders (\"OrderNo\" INTEGER PRIMARY KEY, \"Amount\" INTEGER,"
            " \"ShipCity\" VARCHAR(30));"
            "INSERT INTO orders VALUES (1, 30, 'Rome'), (2, 10, 'Oslo'), (3, 20, 'Lima')");
        Table = new TTable(Form);
        Table->SetDatabaseName(Db->DatabaseName());
        Table->SetTableName("orders");
        auto* Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 400, 150);
        Grid->SetDataSource(Source);
        Combo = new TDBSortComboBox(Form);
        Combo->SetParent(Form);
        Combo->SetBounds(0, 200, 150, 21);
        // Both components get the strict check, so on both engines only indexed orders are offered
        // or applied.
        Combo->SetStrictServerIndexing(true);  // a server table is offered its indexes too
        Combo->SetDataSource(Source);
        TitleSort = new TDBGridTitleSort(Form);
        TitleSort->SetStrictServerIndexing(true);
        Grid->OnTitleClick = [this](TColumn* Column) { TitleSort->Execute(Column); };
        // The table is opened before any index exists, so the later CREATE and DROP happen while
        // it stays open.
        Table->Open();
    }

    void TearDown() override {
        FormOwner.reset();
        Db.reset();
    }

    // Opens the list and closes it again, so each call reads the orders anew at the drop-down.
    std::vector<String> OfferedOrders() {
        Input.OpenList(*Combo);
        std::vector<String> Items = ItemsOf(*Combo);
        Combo->SetDroppedDown(false);
        return Items;
    }

    void ClickTitle(const String& FieldName) {
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
            if (Grid->GetColumns()->GetColumn(I)->GetFieldName() == FieldName) {
                // Grid column I + 1 holds data column I. The click lands 3 pixels inside the
                // corner of its title cell.
                TRect Cell = Grid->CellRect(I + 1, 0);
                ClickAt(Grid->ClientToForm({Cell.Left + 3, Cell.Top + 3}));
                return;
            }
        FAIL() << "no column " << FieldName;
    }

    std::unique_ptr<TTestDatabase> Db;
    TTable* Table = nullptr;
    TDBGrid* Grid = nullptr;
    TDBSortComboBox* Combo = nullptr;
    TDBGridTitleSort* TitleSort = nullptr;
};

}  // namespace

TEST_P(NewIndexTest, IndexMadeAfterOpen_IsOfferedAndServesTheNextTitleClick) {
    ASSERT_EQ(OfferedOrders(), std::vector<String>{"OrderNo"});
    ClickTitle("Amount");
    // No index begins with Amount, so the strict title sort leaves the order unchanged.
    ASSERT_EQ(Table->GetIndexFieldNames(), "") << "no index on Amount yet";

    Db->Execute("CREATE INDEX orders_amount_city ON orders (\"Amount\", \"ShipCity\")");

    EXPECT_EQ(OfferedOrders(), (std::vector<String>{"OrderNo", "Amount;ShipCity"}));
    ClickTitle("Amount");
    // The title click sorts by Amount alone, the first field of the new index.
    EXPECT_EQ(Table->GetIndexFieldNames(), "Amount");
    Table->First();
    // Order 2 has the smallest Amount (10), so it comes first.
    EXPECT_EQ(Table->FieldByName("OrderNo")->GetAsString(), "2");

    // An index dropped meanwhile is no longer offered either.
    Db->Execute("DROP INDEX orders_amount_city");
    EXPECT_EQ(OfferedOrders(), std::vector<String>{"OrderNo"});
}

INSTANTIATE_TEST_SUITE_P(Engines, NewIndexTest, ::testing::Values(teSQLite, tePostgreSQL),
                         EngineOf);
