// Editing records in the data grid with the keyboard, through the input layer, on both
// engines: each sequence of keys and what the database holds after it.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

std::string CustomerSql(TTestEngine Engine) {
    return testing_support::CreateTableWithNumberedKey(Engine, "customer", 4) +
           ", \"Name\" VARCHAR(30) NOT NULL DEFAULT '',"
           " \"City\" VARCHAR(30), \"Visits\" INTEGER NOT NULL DEFAULT 0 CHECK (\"Visits\" >= 0));"
           "INSERT INTO customer VALUES (1, 'Adams', 'Oslo', 3), (2, 'Baker', 'Rome', 5),"
           " (3, 'Carter', 'Lima', 0);";
}

class DBGridEditTest : public ::testing::TestWithParam<TTestEngine>,
                       public testing_support::TestForm {
  protected:
    DBGridEditTest() : TestForm(800, 600), Db(TTestDatabase::Make(GetParam(), CustomerSql(GetParam()))) {
        Table = new TTable(Form);
        Table->SetDatabaseName(Db->DatabaseName());
        Table->SetTableName("customer");
        auto* Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 600, 300);
        Grid->SetDataSource(Source);
        Table->Open();
        Grid->SetCol(2);  // Name
        Grid->SetFocus();
    }
    ~DBGridEditTest() override { FormOwner.reset(); }

    // Runs keys written as words: 'text' types the text, other words are keys
    // (Return, Esc, Tab, ShiftTab, Up, Down, F2, End, Insert, CtrlDelete, CtrlEnd, F5). The
    // message of an EDatabaseError a key raises is kept and the keys stop.
    std::string Keys(const std::string& Script) {
        std::istringstream Words(Script);
        std::string Token;
        try {
            while (Words >> Token) {
                if (Token.front() == '\'') {
                    Input.TypeText(Token.substr(1, Token.size() - 2));
                    continue;
                }
                struct TKey {
                    const char* Name;
                    Word Key;
                    TShiftState Shift;
                } static const Named[] = {
                    {"Return", VK_RETURN, {}},       {"Esc", VK_ESCAPE, {}},
                    {"Tab", VK_TAB, {}},             {"ShiftTab", VK_TAB, {ssShift}},
                    {"Up", VK_UP, {}},               {"Down", VK_DOWN, {}},
                    {"F2", VK_F2, {}},               {"End", VK_END, {}},
                    {"Insert", VK_INSERT, {}},       {"CtrlDelete", VK_DELETE, {ssCtrl}},
                    {"CtrlEnd", VK_END, {ssCtrl}},   {"F5", VK_F5, {}},
                };
                bool Found = false;
                for (const TKey& K : Named)
                    if (Token == K.Name) {
                        Input.Press(K.Key, K.Shift);
                        Found = true;
                    }
                if (!Found)
                    ADD_FAILURE() << "no key " << Token;
            }
        } catch (const EDatabaseError& E) {
            return E.Message();
        }
        return "";
    }
    // The stored records, "Id:Name:City:Visits" in key order.
    std::vector<std::string> Stored() {
        return Db->Column(
            "SELECT \"Id\" || ':' || \"Name\" || ':' || COALESCE(\"City\", '') || ':' ||"
            " \"Visits\" FROM customer ORDER BY \"Id\"");
    }
    std::string Indicator() { return Grid->CellText(0, Grid->GetRow()); }

    std::unique_ptr<TTestDatabase> Db;
    TTable* Table;
    TDBGrid* Grid;
};

using TRows = std::vector<std::string>;
const TRows AsRead{"1:Adams:Oslo:3", "2:Baker:Rome:5", "3:Carter:Lima:0"};

}  // namespace

// Each sequence starts on the first record's Name, the grid focused.
TEST_P(DBGridEditTest, KeySequencesAndWhatTheDatabaseHoldsAfterEach) {
    struct Case {
        const char* Keys;
        TRows Stored;
        const char* Indicator;  // the current record's state afterwards
        const char* Current;    // its Id
    } Cases[] = {
        // Return writes the cell into the record and stays; leaving the record posts it.
        {"'Alder' Return", AsRead, "I", "1"},
        {"'Alder' Return Down", {"1:Alder:Oslo:3", "2:Baker:Rome:5", "3:Carter:Lima:0"}, ">", "2"},
        {"'Alder' Down", {"1:Alder:Oslo:3", "2:Baker:Rome:5", "3:Carter:Lima:0"}, ">", "2"},
        {"F2 End 's' Tab 'Bergen' Up Down", {"1:Adamss:Bergen:3", "2:Baker:Rome:5", "3:Carter:Lima:0"}, ">", "2"},
        // Escape drops the cell's typing; a second one cancels the record's changes.
        {"'Alder' Esc Down", AsRead, ">", "2"},
        {"'Alder' Tab 'Bergen' Esc Down Up", {"1:Alder:Oslo:3", "2:Baker:Rome:5", "3:Carter:Lima:0"}, ">", "1"},
        {"'Alder' Tab 'Bergen' Esc Esc Down", AsRead, ">", "2"},
        // Insert puts a new record before the current one; Down on the last appends one,
        // dropped when left unchanged.
        // A posted record goes to its place in the order: the new one is last, and Down
        // from there appends another.
        {"Insert 'Fry' Down", {"1:Adams:Oslo:3", "2:Baker:Rome:5", "3:Carter:Lima:0", "4:Fry::0"}, "*", ""},
        {"Insert 'Fry' Up", {"1:Adams:Oslo:3", "2:Baker:Rome:5", "3:Carter:Lima:0", "4:Fry::0"}, ">", "3"},
        {"CtrlEnd Down", AsRead, "*", ""},
        {"CtrlEnd Down Up", AsRead, ">", "3"},
        {"CtrlEnd Down 'Gray' Tab 'Kiev' Up", {"1:Adams:Oslo:3", "2:Baker:Rome:5", "3:Carter:Lima:0", "4:Gray:Kiev:0"}, ">", "3"},
        // Ctrl+Delete deletes the current record; the next becomes current.
        {"CtrlDelete", {"2:Baker:Rome:5", "3:Carter:Lima:0"}, ">", "2"},
        // A Tab beyond the last cell goes on to the next record's first, posting.
        {"Tab 'Nice' Tab Tab Tab 'Baxter'", {"1:Adams:Nice:3", "2:Baker:Rome:5", "3:Carter:Lima:0"}, "I", "2"},
        {"ShiftTab ShiftTab", AsRead, ">", "1"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Keys);
        EXPECT_EQ(Keys(C.Keys), "");
        EXPECT_EQ(Stored(), C.Stored);
        EXPECT_EQ(Indicator(), C.Indicator);
        EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), C.Current);
        // Back to the data as read, on the first record's Name.
        Table->Cancel();
        Db->Execute("DELETE FROM customer;"
                    "INSERT INTO customer VALUES (1, 'Adams', 'Oslo', 3), (2, 'Baker', 'Rome', 5),"
                    " (3, 'Carter', 'Lima', 0)");
        if (GetParam() == tePostgreSQL)
            Db->Execute("SELECT setval('customer_id', 4, false)");
        Table->Refresh();
        Table->First();
        Grid->SetCol(2);
    }
}

// Text that is no value of the field stays in the editor with the error; a post the engine
// refuses leaves the record as the user typed it, current, and nothing written.
TEST_P(DBGridEditTest, RefusedTypingAndRefusedPostsKeepWhatTheUserTyped) {
    EXPECT_NE(Keys("Tab Tab 'abc' Return").find("'abc' is not a valid integer"), std::string::npos);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->GetText(), "abc");
    EXPECT_EQ(Keys("Esc Esc"), "");
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Table->GetState(), dsBrowse);

    std::string Message = Keys("'-1' Down");
    EXPECT_NE(LowerCase(Message).find("check"), std::string::npos) << Message;
    EXPECT_EQ(Table->GetState(), dsEdit);
    EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), "1");
    EXPECT_EQ(Table->FieldByName("Visits")->GetAsString(), "-1");
    EXPECT_EQ(Grid->DisplayText(3, Grid->ActiveRecord()), "-1");
    EXPECT_EQ(Stored(), AsRead);
    EXPECT_EQ(Keys("Esc Down"), "");
    EXPECT_EQ(Stored(), AsRead);
}

// Another user changed the record meanwhile: leaving it says so and keeps the typing, F5
// (which posts first) too; Escape drops the changes and F5 shows what the other user stored.
TEST_P(DBGridEditTest, AConflictKeepsTheTypingUntilEscapeAndF5ShowsTheOtherUsersChange) {
    EXPECT_EQ(Keys("'Alder'"), "");
    Db->Execute("UPDATE customer SET \"Name\" = 'Abbot' WHERE \"Id\" = 1");
    for (const char* LeaveBy : {"Down", "F5"}) {
        SCOPED_TRACE(LeaveBy);
        EXPECT_EQ(Keys(LeaveBy), "Record changed by another user");
        EXPECT_EQ(Table->GetState(), dsEdit);
        EXPECT_EQ(Grid->DisplayText(1, Grid->ActiveRecord()), "Alder");
    }
    EXPECT_EQ(Keys("Esc Esc F5"), "");
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Grid->DisplayText(1, Grid->ActiveRecord()), "Abbot");
    EXPECT_EQ(Stored(), (TRows{"1:Abbot:Oslo:3", "2:Baker:Rome:5", "3:Carter:Lima:0"}));
    EXPECT_EQ(Keys("'Alder' Down"), "");
    EXPECT_EQ(Stored(), (TRows{"1:Alder:Oslo:3", "2:Baker:Rome:5", "3:Carter:Lima:0"}));
}

// The question before a delete, and the grids and columns that open no editor.
TEST_P(DBGridEditTest, DeleteAsksAndReadOnlyCellsOpenNoEditor) {
    int Asked = 0;
    Grid->OnDeleteConfirm = [&](TCustomDBGrid*, bool& Delete) {
        ++Asked;
        Delete = false;
    };
    Keys("CtrlDelete");
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Stored(), AsRead);
    Grid->SetOptions(Grid->GetOptions() - TDBGridOptions{dgConfirmDelete});
    Keys("CtrlDelete");
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Stored().size(), 2u);

    Grid->GetColumns()->Add()->SetFieldName("Name");
    Grid->GetColumns()->Add()->SetFieldName("City");
    Grid->GetColumns()->GetColumn(0)->SetReadOnly(true);
    Grid->SetCol(1);
    Keys("'x' F2");
    EXPECT_FALSE(Grid->GetEditorMode());
    Grid->SetCol(2);
    Keys("F2");
    EXPECT_TRUE(Grid->GetEditorMode());
    Keys("Esc");
    Grid->SetReadOnly(true);
    Keys("'x' F2 Insert");
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Table->GetState(), dsBrowse);
}

// Closing the form posts the record with the typing of the grid's editor; OnCloseQuery may
// keep the form, and then nothing is posted. A post that fails keeps the form, the record
// editing as typed; Escape drops the change and the form closes without writing.
TEST_P(DBGridEditTest, ClosingTheFormPostsTheGridsTypingOrStaysWithIt) {
    EXPECT_EQ(Keys("Tab 'Bergen'"), "");
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Stored(), (TRows{"1:Adams:Bergen:3", "2:Baker:Rome:5", "3:Carter:Lima:0"}));

    bool MayClose = false;
    Form->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = MayClose; };
    EXPECT_EQ(Keys("'Narvik'"), "");
    EXPECT_FALSE(Form->CloseQuery());
    EXPECT_EQ(Table->GetState(), dsEdit);
    EXPECT_EQ(Stored()[0], "1:Adams:Bergen:3");

    MayClose = true;
    Db->Execute("UPDATE customer SET \"City\" = 'Molde' WHERE \"Id\" = 1");
    EXPECT_EQ(testing_support::ErrorOf([&] { Form->CloseQuery(); }),
              "Record changed by another user");
    EXPECT_EQ(Table->GetState(), dsEdit);
    EXPECT_EQ(Grid->DisplayText(2, Grid->ActiveRecord()), "Narvik");
    EXPECT_EQ(Keys("Esc"), "");
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Stored()[0], "1:Adams:Molde:3");
}

// The question before a delete may free the table, or the grid: the key ends there and
// nothing is deleted.
TEST_P(DBGridEditTest, AQuestionThatFreesTheTableOrTheGridEndsTheDelete) {
    TDataSource* Source = Grid->GetDataSource();
    Grid->OnDeleteConfirm = [&](TCustomDBGrid*, bool& Delete) {
        delete std::exchange(Table, nullptr);
        Delete = true;
    };
    Keys("CtrlDelete");
    EXPECT_EQ(Grid->GetDataSource(), Source);
    EXPECT_EQ(Stored(), AsRead);

    Table = new TTable(Form);
    Table->SetDatabaseName(Db->DatabaseName());
    Table->SetTableName("customer");
    Source->SetDataSet(Table);
    Table->Open();
    Grid->SetFocus();
    Grid->OnDeleteConfirm = [&](TCustomDBGrid*, bool& Delete) {
        delete std::exchange(Grid, nullptr);
        Delete = true;
    };
    Keys("CtrlDelete");
    EXPECT_EQ(Grid, nullptr);
    EXPECT_EQ(Stored(), AsRead);
}

// A dataset's handler that frees the grid while Insert, or Down on the last record, starts
// a new record ends the key there: the record stays with the dataset, nothing is stored.
TEST_P(DBGridEditTest, AHandlerThatFreesTheGridEndsTheKeyThatAddsARecord) {
    TDataSource* Source = Grid->GetDataSource();
    const struct {
        const char* Keys;
        TDataSetNotifyEvent TDataSet::*Handler;
        const char* Freed;
    } Cases[] = {
        {"Insert", &TDataSet::AfterInsert, "by AfterInsert"},
        {"Insert", &TDataSet::OnNewRecord, "by OnNewRecord"},
        {"CtrlEnd Down", &TDataSet::AfterInsert, "by AfterInsert"},
        {"CtrlEnd Down", &TDataSet::OnNewRecord, "by OnNewRecord"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Keys) + ", the grid freed " + C.Freed);
        if (Grid == nullptr) {
            Grid = new TDBGrid(Form);
            Grid->SetParent(Form);
            Grid->SetBounds(10, 10, 600, 300);
            Grid->SetDataSource(Source);
            Grid->SetFocus();
        }
        Table->*C.Handler = [&](TDataSet*) { delete std::exchange(Grid, nullptr); };
        EXPECT_EQ(Keys(C.Keys), "");
        Table->*C.Handler = nullptr;
        EXPECT_EQ(Grid, nullptr);
        EXPECT_EQ(Table->GetState(), dsInsert);
        Table->Cancel();
        EXPECT_EQ(Stored(), AsRead);
    }
}

// AfterPost freeing the grid as Tab past the last cell, Return with dgEnterMovesDown or a
// click on the next row leaves the record ends the key or the click there: the record is
// stored, the next one current.
TEST_P(DBGridEditTest, AHandlerThatFreesTheGridEndsTheKeyOrClickThatMovesToTheNextRecord) {
    TDataSource* Source = Grid->GetDataSource();
    Table->AfterPost = [&](TDataSet*) { delete std::exchange(Grid, nullptr); };
    const struct {
        const char* Keys;
        bool ThenClickTheNextRow;
        TRows Stored;
    } Cases[] = {
        {"End '7' Tab", false, {"1:Adams:Oslo:7", "2:Baker:Rome:5", "3:Carter:Lima:0"}},
        {"'Alder' Return", false, {"1:Alder:Oslo:7", "2:Baker:Rome:5", "3:Carter:Lima:0"}},
        {"'Bell'", true, {"1:Bell:Oslo:7", "2:Baker:Rome:5", "3:Carter:Lima:0"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Keys) + (C.ThenClickTheNextRow ? " and a click" : ""));
        if (Grid == nullptr) {
            Table->First();
            Grid = new TDBGrid(Form);
            Grid->SetParent(Form);
            Grid->SetBounds(10, 10, 600, 300);
            Grid->SetDataSource(Source);
            Grid->SetCol(2);
            Grid->SetFocus();
        }
        Grid->SetOptions(Grid->GetOptions().Include(dgEnterMovesDown));
        EXPECT_EQ(Keys(C.Keys), "");
        if (C.ThenClickTheNextRow)
            ClickAt(CentreOf(*Grid, Grid->CellRect(2, 2)));
        EXPECT_EQ(Grid, nullptr);
        EXPECT_EQ(Stored(), C.Stored);
        EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), "2");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DBGridEditTest, ::testing::Values(teSQLite, tePostgreSQL),
                         EngineOf);
