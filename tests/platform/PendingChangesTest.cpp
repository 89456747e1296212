// What a person typed or changed reaches the database whatever the program does around it: text
// still in a control when the program posts with the controls disabled, a detail's change when
// its master moves, and a master-detail form whose server goes away mid-move.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/DBCtrls.h"
#include "platform/controls/DBGrids.h"
#include "platform/data/DBTables.h"
#include "support/TestDatabase.h"
#include "support/TestForm.h"

using namespace platform;
using testing_support::EngineOf;
using testing_support::tePostgreSQL;
using testing_support::teSQLite;
using testing_support::TTestDatabase;
using testing_support::TTestEngine;

namespace {

std::string CustomerAndOrderSql(TTestEngine Engine) {
    return testing_support::CreateTableWithNumberedKey(Engine, "customer", 3) +
           ", \"Name\" VARCHAR(20) NOT NULL DEFAULT '');"
           "INSERT INTO customer VALUES (1, 'Adams'), (2, 'Baker');"
           "CREATE TABLE orders (\"CustNo\" INTEGER NOT NULL, \"OrderNo\" INTEGER NOT NULL,"
           " \"Item\" VARCHAR(20), PRIMARY KEY (\"CustNo\", \"OrderNo\"));"
           "INSERT INTO orders VALUES (1, 1, 'pen'), (1, 2, 'ink'), (2, 1, 'paper');";
}

// A customer browser with an edit of the name, a grid of the customers, and a grid of the
// current customer's orders below.
class PendingChangesTest : public ::testing::TestWithParam<TTestEngine>,
                           public testing_support::TestForm {
  protected:
    explicit PendingChangesTest(TTestEngine Engine)
        : TestForm(800, 600), Db(TTestDatabase::Make(Engine, CustomerAndOrderSql(Engine))) {}
    PendingChangesTest() : PendingChangesTest(GetParam()) {}
    ~PendingChangesTest() override { FormOwner.reset(); }

    void MakeForm() {
        Customers = MakeTable("customer");
        auto* CustomerSource = new TDataSource(Form);
        CustomerSource->SetDataSet(Customers);
        Orders = MakeTable("orders");
        Orders->SetMasterSource(CustomerSource);
        Orders->SetMasterFields("Id");
        auto* OrderSource = new TDataSource(Form);
        OrderSource->SetDataSet(Orders);
        Name = new TDBEdit(Form);
        Name->SetParent(Form);
        Name->SetBounds(10, 10, 120, 21);
        Name->SetDataSource(CustomerSource);
        Name->SetDataField("Name");
        CustomerGrid = MakeGrid(CustomerSource, 40);
        OrderGrid = MakeGrid(OrderSource, 300);
        Customers->Open();
        Orders->Open();
    }
    TTable* MakeTable(const char* Name) {
        auto* Table = new TTable(Form);
        Table->SetDatabaseName(Db->DatabaseName());
        Table->SetTableName(Name);
        return Table;
    }
    TDBGrid* MakeGrid(TDataSource* Source, int Top) {
        auto* Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, Top, 600, 200);
        Grid->SetDataSource(Source);
        return Grid;
    }
    std::vector<std::string> Stored(const std::string& Sql) { return Db->Column(Sql); }

    std::unique_ptr<TTestDatabase> Db;
    TTable* Customers = nullptr;
    TTable* Orders = nullptr;
    TDBEdit* Name = nullptr;
    TDBGrid* CustomerGrid = nullptr;
    TDBGrid* OrderGrid = nullptr;
};

// Programs post with the controls disabled around batch work: the text still in an edit or
// in the grid's editor is the person's, and is posted with the record.
TEST_P(PendingChangesTest, TypedTextIsPostedWhileTheControlsAreDisabled) {
    MakeForm();
    Name->SetFocus();
    Input.Press(VK_END);
    Input.TypeText("son");
    Customers->DisableControls();
    Customers->Post();
    Customers->EnableControls();
    EXPECT_EQ(Stored("SELECT \"Name\" FROM customer WHERE \"Id\" = 1"),
              std::vector<std::string>{"Adamsson"});

    CustomerGrid->SetFocus();
    CustomerGrid->SetCol(2);  // Name
    Input.Press(VK_F2);
    Input.TypeText("s");
    {
        TControlsDisabled Disabled(*Customers);
        Customers->Post();
        Disabled.End();
    }
    EXPECT_EQ(Stored("SELECT \"Name\" FROM customer WHERE \"Id\" = 1"),
              std::vector<std::string>{"Adamssons"});
    EXPECT_EQ(Customers->GetState(), dsBrowse);
}

// A detail's pending change is posted before its master moves, also while the master's
// controls are disabled.
TEST_P(PendingChangesTest, ADetailsChangeIsPostedBeforeItsMasterMovesWhileControlsAreDisabled) {
    MakeForm();
    Orders->Edit();
    Orders->FieldByName("Item")->SetAsString("quill");
    Customers->DisableControls();
    Customers->Next();
    Customers->EnableControls();
    EXPECT_EQ(Stored("SELECT \"Item\" FROM orders WHERE \"CustNo\" = 1 AND \"OrderNo\" = 1"),
              std::vector<std::string>{"quill"});
    EXPECT_EQ(Orders->GetState(), dsBrowse);
    EXPECT_EQ(Orders->FieldByName("Item")->GetAsString(), "paper");
}

INSTANTIATE_TEST_SUITE_P(Engines, PendingChangesTest, ::testing::Values(teSQLite, tePostgreSQL),
                         EngineOf);

class PendingChangesServerGone : public PendingChangesTest {
  protected:
    PendingChangesServerGone() : PendingChangesTest(tePostgreSQL) {}
    testing_support::TPostgresTestDatabase& Server() {
        return static_cast<testing_support::TPostgresTestDatabase&>(*Db);
    }
};

// (Not run through the pooler, which would hide the server's going away from the form.)
// The server goes away under a master-detail form: moving in the master fails with the error
// of its read (the detail, told that the master closed, cannot follow either), the program goes
// on, and once the server is back the form opens again and its detail follows the master.
TEST_F(PendingChangesServerGone, AServerGoneWhileTheMasterMovesFailsAndTheFormGoesOnOnceItIsBack) {
    // More customers than the master reads at once, so that moving on needs the server.
    Db->Execute("INSERT INTO customer SELECT g, 'C' || g FROM generate_series(3, 300) AS g");
    MakeForm();
    const std::string Alias = Db->DatabaseName();
    Server().EndDataSetSessions();
    while (Stored("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + Alias +
                  "'")[0] != "0")
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Nothing answers where the server was.
    RegisterAlias(Alias, dePostgreSQL, "host=/nonexistent port=1");
    // A page of the grid, far enough that the master reads on while its controls are held.
    EXPECT_THAT(testing_support::ErrorOf([&] { Customers->MoveBy(250); }),
                ::testing::HasSubstr("connection"));
    EXPECT_FALSE(Customers->GetActive());
    EXPECT_FALSE(Orders->GetActive());

    RegisterAlias(Alias, dePostgreSQL, Server().ConnInfo());
    Customers->Open();
    Orders->Open();
    Customers->Next();
    EXPECT_EQ(Customers->FieldByName("Name")->GetAsString(), "Baker");
    EXPECT_EQ(Orders->FieldByName("Item")->GetAsString(), "paper");
}

}  // namespace
