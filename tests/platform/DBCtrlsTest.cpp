// The data-aware edit and the navigator, through the input layer, on both engines: what
// each shows, what typing and clicks do to the record, and what the database holds after.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/DBCtrls.h"
#include "platform/controls/Dialogs.h"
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
    return testing_support::CreateTableWithNumberedKey(Engine, "customer", 3) +
           ", \"Name\" VARCHAR(8) NOT NULL DEFAULT '', \"Visits\" INTEGER NOT NULL DEFAULT 0);"
           "INSERT INTO customer VALUES (1, 'Adams', 3), (2, 'Baker', 5);";
}

class DBCtrlsTest : public ::testing::TestWithParam<TTestEngine>, public testing_support::TestForm {
  protected:
    DBCtrlsTest() : TestForm(800, 600), Db(TTestDatabase::Make(GetParam(), CustomerSql(GetParam()))) {
        Table = new TTable(Form);
        Table->SetDatabaseName(Db->DatabaseName());
        Table->SetTableName("customer");
        Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Name = MakeEdit(Source, "Name", 10);
        Visits = MakeEdit(Source, "Visits", 40);
        Navigator = MakeNavigator();
        Table->Open();
        Previous = SetMessageDlgHook([this](const String& Msg, TMsgDlgType, TMsgDlgButtons) {
            Asked.push_back(Msg);
            if (WhileAsked)
                WhileAsked();
            return Answer;
        });
    }
    ~DBCtrlsTest() override {
        SetMessageDlgHook(Previous);
        FormOwner.reset();
    }

    TDBEdit* MakeEdit(TDataSource* Source, const char* Field, int Top) {
        auto* Edit = new TDBEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, Top, 120, 21);
        Edit->SetDataSource(Source);
        Edit->SetDataField(Field);
        return Edit;
    }
    TDBNavigator* MakeNavigator() {
        auto* Made = new TDBNavigator(Form);
        Made->SetParent(Form);
        Made->SetBounds(10, 80, 300, 25);
        Made->SetDataSource(Source);
        return Made;
    }
    void Click(TNavigateBtn Button) { ClickAt(CentreOf(*Navigator, Navigator->ButtonRect(Button))); }
    std::vector<std::string> Stored() {
        return Db->Column("SELECT \"Id\" || ':' || \"Name\" || ':' || \"Visits\" FROM customer"
                          " ORDER BY \"Id\"");
    }
    // The buttons enabled, as their initials in the navigator's order.
    std::string Enabled() {
        static const char Initials[] = "FPNLIDEOCR";
        std::string Result;
        for (int B = nbFirst; B <= nbRefresh; ++B)
            if (Navigator->ButtonEnabled(static_cast<TNavigateBtn>(B)))
                Result += Initials[B];
        return Result;
    }

    std::unique_ptr<TTestDatabase> Db;
    TTable* Table;
    TDataSource* Source;
    TDBEdit* Name;
    TDBEdit* Visits;
    TDBNavigator* Navigator;
    std::vector<std::string> Asked;
    TModalResult Answer = mrOk;
    std::function<void()> WhileAsked;  // runs while a question is open, before the answer
    TMessageDlgHook Previous;
};

}  // namespace

TEST_P(DBCtrlsTest, AnEditShowsItsFieldAndTypingEditsTheRecord) {
    EXPECT_EQ(Name->GetText(), "Adams");
    EXPECT_EQ(Name->GetMaxLength(), 8);
    Click(nbNext);
    EXPECT_EQ(Name->GetText(), "Baker");
    Name->SetFocus();
    Input.Press(VK_END);
    Input.TypeText("son");
    EXPECT_EQ(Table->GetState(), dsEdit);
    EXPECT_EQ(Table->FieldByName("Name")->GetAsString(), "Baker");  // not yet in the record
    Input.TypeText("xyz");                                          // beyond the field's size
    EXPECT_EQ(Name->GetText(), "Bakerson");
    Visits->SetFocus();  // leaving the edit puts the text into the record
    EXPECT_EQ(Table->FieldByName("Name")->GetAsString(), "Bakerson");
    Input.TypeText("1");
    Input.Press(VK_ESCAPE);  // the field's text comes back
    EXPECT_EQ(Visits->GetText(), "5");
    Click(nbPost);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1:Adams:3", "2:Bakerson:5"}));

    // Text the field refuses stays in the edit with the error; the record is not changed.
    Visits->SetFocus();
    Input.TypeText("x");
    EXPECT_THROW(Input.Press(VK_RETURN), EDatabaseError);
    EXPECT_EQ(Visits->GetText(), "5x");
    EXPECT_EQ(Table->FieldByName("Visits")->GetAsString(), "5");
    Click(nbCancel);
    EXPECT_EQ(Visits->GetText(), "5");
    EXPECT_EQ(Table->GetState(), dsBrowse);

    // Nothing can be typed into a read-only edit or field.
    Name->SetReadOnly(true);
    Name->SetFocus();
    Input.TypeText("q");
    Input.Press(VK_DELETE);
    EXPECT_EQ(Name->GetText(), "Bakerson");
    EXPECT_EQ(Table->GetState(), dsBrowse);
}

TEST_P(DBCtrlsTest, TheNavigatorsButtonsActWhenTheyCanAndAreEnabledOnlyThen) {
    struct Case {
        TNavigateBtn Click;
        const char* Enabled;  // afterwards
        std::vector<std::string> Stored;
    } Cases[] = {
        {nbNext, "FPNLIDER", {"1:Adams:3", "2:Baker:5"}},  // on the last, not past it
        {nbLast, "FPIDER", {"1:Adams:3", "2:Baker:5"}},    // at the end
        {nbFirst, "NLIDER", {"1:Adams:3", "2:Baker:5"}},
        {nbEdit, "FPNLIDOC", {"1:Adams:3", "2:Baker:5"}},
        {nbCancel, "NLIDER", {"1:Adams:3", "2:Baker:5"}},
        {nbInsert, "FPNLIDOC", {"1:Adams:3", "2:Baker:5"}},
    };
    EXPECT_EQ(Enabled(), "NLIDER");
    for (const Case& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Click));
        Click(C.Click);
        EXPECT_EQ(Enabled(), C.Enabled);
        EXPECT_EQ(Stored(), C.Stored);
    }
    // The new record from Insert, typed into the edit and posted.
    Name->SetFocus();
    Input.TypeText("Carter");
    Click(nbPost);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1:Adams:3", "2:Baker:5", "3:Carter:0"}));
    EXPECT_EQ(Name->GetText(), "Carter");

    // Delete asks first; Cancel keeps the record.
    Answer = mrCancel;
    Click(nbDelete);
    EXPECT_EQ(Asked, std::vector<std::string>{"Delete record?"});
    EXPECT_EQ(Stored().size(), 3u);
    Answer = mrOk;
    Click(nbDelete);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1:Adams:3", "2:Baker:5"}));
    Navigator->SetConfirmDelete(false);
    Click(nbDelete);
    EXPECT_EQ(Asked.size(), 2u);
    EXPECT_EQ(Stored().size(), 1u);

    // Hidden buttons take no room and do nothing.
    Navigator->SetVisibleButtons({nbPrior, nbNext});
    EXPECT_EQ(Navigator->ButtonRect(nbFirst).Width(), 0);
    EXPECT_EQ(Navigator->ButtonRect(nbPrior).Width() + Navigator->ButtonRect(nbNext).Width(), 300);
}

// The datasets a form answers for as it closes: those it owns, and those its controls show
// through data sources of any owner, each once; their pending typing is posted. A dataset
// the form neither owns nor shows is left as it is.
TEST_P(DBCtrlsTest, ClosingTheFormPostsTheDataSetsItOwnsAndThoseItsControlsShow) {
    TComponent Module(nullptr);
    auto MakeTable = [&] {
        auto* Made = new TTable(&Module);
        Made->SetDatabaseName(Db->DatabaseName());
        Made->SetTableName("customer");
        Made->Open();
        return Made;
    };
    TTable* Shown = MakeTable();
    auto* ShownSource = new TDataSource(&Module);
    ShownSource->SetDataSet(Shown);
    TDBEdit* ShownName = MakeEdit(ShownSource, "Name", 120);
    TTable* Unshown = MakeTable();
    EXPECT_EQ(Form->FormDataSets(), (std::vector<TDataSet*>{Table, Shown}));

    Name->SetFocus();
    Input.Press(VK_END);
    Input.TypeText("x");
    Shown->Next();
    ShownName->SetFocus();
    Input.Press(VK_END);
    Input.TypeText("y");
    Unshown->Edit();
    Unshown->FieldByName("Visits")->SetAsInteger(9);
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_EQ(Shown->GetState(), dsBrowse);
    EXPECT_EQ(Unshown->GetState(), dsEdit);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1:Adamsx:3", "2:Bakery:5"}));
}

// A post that fails as the form closes keeps the form and the typing; Escape in the edit
// then drops the record's change, and the form closes without writing.
TEST_P(DBCtrlsTest, AFailedPostKeepsTheFormUntilEscapeInTheEditDropsTheChange) {
    Name->SetFocus();
    Input.Press(VK_END);
    Input.TypeText("x");
    Db->Execute("UPDATE customer SET \"Name\" = 'Abbot' WHERE \"Id\" = 1");
    EXPECT_EQ(testing_support::ErrorOf([&] { Form->CloseQuery(); }),
              "Record changed by another user");
    EXPECT_EQ(Table->GetState(), dsEdit);
    EXPECT_EQ(Name->GetText(), "Adamsx");
    Input.Press(VK_ESCAPE);
    EXPECT_EQ(Table->GetState(), dsBrowse);
    EXPECT_TRUE(Form->CloseQuery());
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1:Abbot:3", "2:Baker:5"}));
}

// A handler that frees the navigator while a button acts ends the click there: OnClick does
// not run, and a delete asked about does not happen.
TEST_P(DBCtrlsTest, AHandlerThatFreesTheNavigatorEndsItsClick) {
    int Clicks = 0;
    auto FreeNavigator = [this] { delete std::exchange(Navigator, nullptr); };
    Table->AfterPost = [&](TDataSet*) { FreeNavigator(); };
    WhileAsked = FreeNavigator;
    const struct {
        const char* Freed;
        TNavigateBtn Button;
    } Cases[] = {{"by AfterPost", nbPost}, {"while the delete is asked", nbDelete}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Freed);
        if (C.Button == nbPost) {
            Name->SetFocus();
            Input.Press(VK_END);
            Input.TypeText("x");
        }
        if (Navigator == nullptr)
            Navigator = MakeNavigator();
        Navigator->OnClick = [&](TObject*, TNavigateBtn) { ++Clicks; };
        Click(C.Button);
        EXPECT_EQ(Navigator, nullptr);
        EXPECT_EQ(Stored(), (std::vector<std::string>{"1:Adamsx:3", "2:Baker:5"}));
    }
    EXPECT_EQ(Clicks, 0);
}

// A handler that frees the edit while it acts on a key, a typed character or the focus
// leaving ends that there; the record keeps what reached it, and nothing is stored.
TEST_P(DBCtrlsTest, AHandlerThatFreesTheEditEndsWhatItDoes) {
    TField* Field = Table->FieldByName("Name");
    auto FreeName = [this] { delete std::exchange(Name, nullptr); };
    const struct {
        const char* Freed;
        std::function<void()> Setup, Act;
        const char* Record;  // the record's Name afterwards
        TDataSetState State;
    } Cases[] = {
        {"by OnKeyDown",
         [&] { Name->OnKeyDown = [&](TObject*, Word&, TShiftState) { FreeName(); }; },
         [&] { Input.Press(VK_ESCAPE); }, "Adams", dsBrowse},
        {"by AfterEdit as typing starts", [&] { Table->AfterEdit = [&](TDataSet*) { FreeName(); }; },
         [&] { Input.TypeText("x"); }, "Adams", dsEdit},
        {"by the field's OnChange at Return", [&] { Field->OnChange = [&](TField*) { FreeName(); }; },
         [&] {
             Input.TypeText("x");
             Input.Press(VK_RETURN);
         },
         "Adamsx", dsEdit},
        {"by the field's OnChange as the focus leaves",
         [&] { Field->OnChange = [&](TField*) { FreeName(); }; },
         [&] {
             Input.TypeText("x");
             Visits->SetFocus();
         },
         "Adamsx", dsEdit},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Freed);
        if (Name == nullptr)
            Name = MakeEdit(Source, "Name", 10);
        Name->SetFocus();
        Input.Press(VK_END);
        C.Setup();
        C.Act();
        Table->AfterEdit = nullptr;
        Field->OnChange = nullptr;
        EXPECT_EQ(Name, nullptr);
        EXPECT_EQ(Field->GetAsString(), C.Record);
        EXPECT_EQ(Table->GetState(), C.State);
        Table->Cancel();
        EXPECT_EQ(Stored(), (std::vector<std::string>{"1:Adams:3", "2:Baker:5"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DBCtrlsTest, ::testing::Values(teSQLite, tePostgreSQL), EngineOf);
