// Controls driven through the input layer as a user would drive them.
#include <gtest/gtest.h>

#include "platform/controls/Buttons.h"
#include "platform/controls/DBCtrls.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "support/TestForm.h"

using namespace platform;

namespace {

// Each test gets the Form and Input members of testing_support::TestForm as a gtest fixture.
struct FormFixture : ::testing::Test, testing_support::TestForm {};

// An edit that records what reaches it and in which order.
class TRecordingEdit : public TEdit {
  public:
    using TEdit::TEdit;
    std::vector<std::string> Log;

  protected:
    // The entry is logged after the base call, so it shows Key as OnKeyDown left it; a key the
    // handler cancels is logged as key 0.
    void KeyDown(Word& Key, TShiftState Shift) override {
        TEdit::KeyDown(Key, Shift);  // the application's OnKeyDown runs inside
        Log.push_back("key " + std::to_string(Key));
    }
    // "enter" is logged before the base DoEnter runs.
    void DoEnter() override {
        Log.push_back("enter");
        TEdit::DoEnter();
    }
    // "exit" is logged before the base DoExit runs.
    void DoExit() override {
        Log.push_back("exit");
        TEdit::DoExit();
    }
    // Only logs; the base CMMouseLeave is not called.
    void CMMouseLeave() override { Log.push_back("leave"); }
};

}  // namespace

// Typing "sm" logs key 83 and key 77, the codes of S and M. The handler zeroes VK_RETURN, so it is
// logged as key 0, and VK_BACK (8) removes the m.
TEST_F(FormFixture, KeysGoToTheFocusedControlAndTheApplicationMayCancelThem) {
    auto* Edit = new TRecordingEdit(Form);
    Edit->SetParent(Form);
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetTop(40);
    Edit->SetFocus();
    EXPECT_TRUE(Edit->Focused());
    Input.TypeText("sm");
    EXPECT_EQ(Edit->GetText(), "sm");
    Edit->OnKeyDown = [](TObject*, Word& Key, TShiftState) {
        if (Key == VK_RETURN)
            Key = 0;
    };
    Input.Press(VK_RETURN);
    Input.Press(VK_BACK);
    EXPECT_EQ(Edit->GetText(), "s");
    std::vector<std::string> Expected{"enter", "key 83", "key 77", "key 0", "key 8"};
    EXPECT_EQ(Edit->Log, Expected);
    Other->SetFocus();
    EXPECT_EQ(Edit->Log.back(), "exit");
    EXPECT_FALSE(Edit->Focused());
    // A hidden control cannot take focus, so SetFocus throws.
    Edit->Hide();
    EXPECT_THROW(Edit->SetFocus(), EInvalidOperation);
}

TEST_F(FormFixture, TypingPunctuationNeverActsAsANavigationKey) {
    // Bytes such as '(' and '.' share their values with the arrow and Delete keys; so may the
    // bytes of a character beyond ASCII (here U+8A00, whose UTF-8 begins with 0xE8).
    auto* Edit = new TRecordingEdit(Form);
    Edit->SetParent(Form);
    Edit->SetFocus();
    Input.TypeText("a(b).'&%$#\xE8\xA8\x80");
    EXPECT_EQ(Edit->GetText(), "a(b).'&%$#\xE8\xA8\x80");
    // Each navigation code is the byte of a typed character: '%' 37 VK_LEFT, '&' 38 VK_UP, '\'' 39
    // VK_RIGHT, '(' 40 VK_DOWN, '.' 46 VK_DELETE, '$' 36 VK_HOME, '#' 35 VK_END. None of them may
    // appear in the log.
    for (const std::string& Entry : Edit->Log)
        for (int Navigation : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_DELETE, VK_HOME, VK_END})
            EXPECT_NE(Entry, "key " + std::to_string(Navigation));
}

// OnChange fires once per typed character ("a", "ab") and once for SetText. Setting the same text
// again fires nothing. Delete at Home removes x, leaving "yz".
TEST_F(FormFixture, EditChangesFireForTypedAndSetText) {
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    std::vector<std::string> Changes;
    Edit->OnChange = [&](TObject*) { Changes.push_back(Edit->GetText()); };
    Edit->SetFocus();
    Input.TypeText("ab");
    Edit->SetText("xyz");
    Edit->SetText("xyz");  // no change, no notice
    Input.Press(VK_HOME);
    Input.Press(VK_DELETE);
    EXPECT_EQ(Changes, (std::vector<std::string>{"a", "ab", "xyz", "yz"}));
}

// Where controls overlap, the one added later wins. Hidden controls are skipped, and a point
// outside every control falls to Form.
TEST_F(FormFixture, MouseHitsTheTopmostControlAndTellsTheOneItLeft) {
    auto* Grid = new TStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 300, 200);
    auto* Floating = new TRecordingEdit(Form);
    Floating->SetParent(Form);  // later, so above the grid
    Floating->SetBounds(50, 50, 40, 20);
    EXPECT_EQ(Input.ControlAt(60, 55), Floating);
    EXPECT_EQ(Input.ControlAt(20, 20), Grid);
    EXPECT_EQ(Input.ControlAt(400, 400), Form);
    Floating->Hide();
    EXPECT_EQ(Input.ControlAt(60, 55), Grid);
    Floating->Show();

    std::vector<TPoint> Moves;
    Grid->OnMouseMove = [&](TObject*, TShiftState, int X, int Y) { Moves.push_back({X, Y}); };
    // Moving from (60,55) to (20,30) gives the edit a leave and the grid a move at (10,20), since
    // the grid's origin is (10,10).
    Input.MouseMove(60, 55);
    Input.MouseMove(20, 30);  // leaves the floating edit for the grid
    EXPECT_EQ(Floating->Log, (std::vector<std::string>{"leave"}));
    EXPECT_EQ(Moves, (std::vector<TPoint>{{10, 20}}));  // in the grid's client coordinates
    // After SendToBack the grid is the topmost control at (60,55).
    Floating->SendToBack();
    EXPECT_EQ(Input.ControlAt(60, 55), Grid);
}

// OnClick encodes the modifiers GetKeyState reports as Ctrl=1, Shift=2, Alt=4. Clicks with none,
// with Ctrl, and with Shift+Alt give 0, 1 and 6; the click outside adds nothing. A key never
// pressed reads 0.
TEST_F(FormFixture, ModifierKeysAreThoseOfTheEventBeingHandled) {
    auto* Button = new TSpeedButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(0, 0, 20, 20);
    std::vector<int> Seen;
    Button->OnClick = [&](TObject*) {
        Seen.push_back((GetKeyState(VK_CONTROL) < 0) * 1 + (GetKeyState(VK_SHIFT) < 0) * 2 +
                       (GetKeyState(VK_MENU) < 0) * 4);
    };
    Input.ClickOn(*Button);
    Input.ClickOn(*Button, {ssCtrl});
    Input.ClickOn(*Button, {ssShift, ssAlt});
    Input.Click(100, 100);  // elsewhere: no click on the button
    EXPECT_EQ(Seen, (std::vector<int>{0, 1, 6}));
    EXPECT_EQ(GetKeyState('A'), 0);
}

// OnDropDown fires before the list opens, so it logs closed. Each Down with the list open picks
// the next item and clicks with the list still open. Picking NOT closes the list before its click.
TEST_F(FormFixture, ComboListsOpenPickAndMoveWithTheArrows) {
    auto* Combo = new TComboBox(Form);
    Combo->SetParent(Form);
    Combo->GetItems()->SetText("AND\nOR\nNOT\n");
    std::vector<std::string> Log;
    Combo->OnDropDown = [&](TObject*) {
        Log.push_back(std::string("dropdown ") + (Combo->GetDroppedDown() ? "open" : "closed"));
    };
    Combo->OnClick = [&](TObject*) {
        Log.push_back("click " + Combo->GetText() +
                      (Combo->GetDroppedDown() ? " open" : " closed"));
    };
    Combo->SetFocus();
    Input.OpenList(*Combo);
    Input.Press(VK_DOWN);
    Input.Press(VK_DOWN);
    Input.PickListItem(*Combo, 2);
    std::vector<std::string> Expected{"dropdown closed", "click AND open", "click OR open",
                                      "click NOT closed"};
    EXPECT_EQ(Log, Expected);
    EXPECT_EQ(Combo->GetItemIndex(), 2);
    EXPECT_FALSE(Combo->GetDroppedDown());
    EXPECT_THROW(Input.PickListItem(*Combo, 0), EInvalidOperation);  // the list is closed
    // Alt+Down opens the list and Escape closes it.
    Input.Press(VK_DOWN, {ssAlt});
    EXPECT_TRUE(Combo->GetDroppedDown());
    Input.Press(VK_ESCAPE);
    EXPECT_FALSE(Combo->GetDroppedDown());
    // A click on the edit part is no pick.
    Log.clear();
    Input.Click(Combo->GetLeft() + 5, Combo->GetTop() + 5);
    EXPECT_TRUE(Log.empty());
    // Emptying the items resets ItemIndex to -1.
    Combo->GetItems()->Clear();
    EXPECT_EQ(Combo->GetItemIndex(), -1);
}

TEST_F(FormFixture, GridLayoutCellRectAndMouseCoord) {
    auto* Grid = new TStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 200, 100);
    Grid->SetDefaultRowHeight(20);
    Grid->SetColWidths(0, 20);
    // Columns: 0..19 | 21..84 | 86..149 | ...; rows: 0..19 | 21..40 | ...
    EXPECT_EQ(Grid->CellRect(0, 0), (TRect{0, 0, 20, 20}));
    // Rows are 20 high and column 0 is 20 wide. Each later column is 64 wide (21..84), and there
    // is a one-pixel line after every cell. Column 2 spans 86..149 and row 1 spans 21..40, so the
    // rect is {86, 21, 150, 41}.
    EXPECT_EQ(Grid->CellRect(2, 1), (TRect{86, 21, 150, 41}));
    EXPECT_EQ(Grid->CellRect(4, 1), TRect{});  // beyond the right edge
    struct Case {
        int X, Y;
        TGridCoord Cell;
    } Cases[] = {{0, 0, {0, 0}},    {20, 20, {0, 0}},    {21, 21, {1, 1}}, {150, 45, {2, 2}},
                 {199, 99, {3, 4}}, {200, 50, {-1, -1}}, {-1, 5, {-1, -1}}};
    for (const Case& C : Cases)
        EXPECT_EQ(Grid->MouseCoord(C.X, C.Y), C.Cell) << C.X << "," << C.Y;
    Grid->SetRowCount(3);
    // With three rows, the last one ends at y 61.
    EXPECT_EQ(Grid->MouseCoord(50, 90), (TGridCoord{-1, -1}));  // below the last row

    // Fewer fixed columns and rows: an unscrolled grid shows the first scrolling ones.
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    EXPECT_EQ(Grid->GetLeftCol(), 0);
    EXPECT_EQ(Grid->GetTopRow(), 0);
    EXPECT_EQ(Grid->MouseCoord(5, 5), (TGridCoord{0, 0}));
    // Two fixed columns move LeftCol to 2, the first scrolling column.
    Grid->SetFixedCols(2);
    EXPECT_EQ(Grid->GetLeftCol(), 2);
}

TEST_F(FormFixture, GridArrowsMoveTheCurrentCellAndScroll) {
    auto* Grid = new TStringGrid(Form);
    Grid->SetParent(Form);
    // With rows 24 high plus a line, 100 pixels hold the fixed title row and three more.
    Grid->SetBounds(0, 0, 300, 100);  // room for three rows below the title
    Grid->SetDefaultRowHeight(24);
    Grid->SetRowCount(10);
    Grid->SetFocus();
    // The current row starts on 1, the first row that is not fixed.
    EXPECT_EQ(Grid->GetRow(), 1);
    Input.Press(VK_UP);
    EXPECT_EQ(Grid->GetRow(), 1);  // never onto the fixed row
    for (int I = 0; I < 4; ++I)
        Input.Press(VK_DOWN);
    EXPECT_EQ(Grid->GetRow(), 5);
    // Four Downs reach row 5. With three rows shown below the title, TopRow becomes 3, showing
    // rows 3..5, so row 2 has an empty rect.
    EXPECT_EQ(Grid->GetTopRow(), 3);
    EXPECT_NE(Grid->CellRect(1, 5), TRect{});
    EXPECT_EQ(Grid->CellRect(1, 2), TRect{});  // scrolled away
    Input.Press(VK_RIGHT);
    EXPECT_EQ(Grid->GetCol(), 2);
    // Ctrl+End goes to the last row, 9, and a further Down stays there.
    Input.Press(VK_END, {ssCtrl});
    EXPECT_EQ(Grid->GetRow(), 9);
    Input.Press(VK_DOWN);
    EXPECT_EQ(Grid->GetRow(), 9);
    EXPECT_THROW(Grid->SetCol(0), EInvalidGridOperation);
    // Clicking a cell makes it current.
    TRect R = Grid->CellRect(3, 8);
    Input.Click(R.Left + 2, R.Top + 2);
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_EQ(Grid->GetRow(), 8);
}

TEST_F(FormFixture, StringGridRowsDeleteAndClear) {
    auto* Grid = new TStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetColCount(3);
    Grid->SetRowCount(4);
    for (int R = 0; R < 4; ++R)
        for (int C = 0; C < 3; ++C)
            Grid->SetCells(C, R, std::to_string(R) + std::to_string(C));
    // DeleteRow(1) moves the later rows up: old row 2 ("20".."22") becomes row 1 and old row 3
    // becomes row 2.
    Grid->DeleteRow(1);
    EXPECT_EQ(Grid->GetRowCount(), 3);
    EXPECT_EQ(Grid->GetCells(0, 1), "20");
    EXPECT_EQ(Grid->GetCells(2, 2), "32");
    // Rows(2)->Clear empties only that row; row 1 keeps "22" at column 2.
    Grid->Rows(2)->Clear();
    EXPECT_EQ(Grid->GetCells(1, 2), "");
    EXPECT_EQ(Grid->Rows(1)->Get(2), "22");
    Grid->SetRowCount(5);
    EXPECT_EQ(Grid->GetCells(1, 4), "");
    // Column 3 and row 5 are out of range. FixedRows may not reach RowCount, which is 5.
    EXPECT_THROW(Grid->GetCells(3, 0), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetCells(0, 5, "x"), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetFixedRows(5), EInvalidGridOperation);
}

TEST_F(FormFixture, InplaceEditorWritesBackWhenHidden) {
    auto* Grid = new TStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetFocus();
    // Without goEditing a typed key does not open the editor.
    Input.TypeChar('x');
    EXPECT_FALSE(Grid->GetEditorMode());  // not without goEditing
    TGridOptions Options = Grid->GetOptions();
    Options.Include(goEditing);
    Grid->SetOptions(Options);
    // With goEditing, typing opens the inplace editor with focus. HideEditor writes "hi" to the
    // current cell (1,1) and hands focus back to the grid.
    Input.TypeText("hi");
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_TRUE(Grid->InplaceEditor()->Focused());
    Grid->HideEditor();
    EXPECT_EQ(Grid->GetCells(1, 1), "hi");
    EXPECT_TRUE(Grid->Focused());
    // F2 reopens the editor, and Escape throws away the typed '!'.
    Input.Press(VK_F2);
    Input.TypeText("!");
    Input.Press(VK_ESCAPE);
    EXPECT_EQ(Grid->GetCells(1, 1), "hi");
}

TEST_F(FormFixture, FontsFollowTheParentUntilChanged) {
    Form->GetFont()->SetSize(12);
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    // While ParentFont holds, the edit takes the Form's size and colour.
    EXPECT_EQ(Edit->GetFont()->GetSize(), 12);
    Form->GetFont()->SetColor(clRed);
    EXPECT_EQ(Edit->GetFont()->GetColor(), clRed);
    // Changing the edit's own style turns ParentFont off, after which the Form's size 9 no longer
    // reaches it.
    Edit->GetFont()->SetStyle({fsBold});
    EXPECT_FALSE(Edit->GetParentFont());
    Form->GetFont()->SetSize(9);
    EXPECT_EQ(Edit->GetFont()->GetSize(), 12);
}

TEST_F(FormFixture, DestroyingFocusedAndHoveredControlsLeavesNothingDangling) {
    auto* Grid = new TStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 200, 100);
    // The edit is owned by the grid and sits inside it. It is focused, hovered and pressed when
    // the grid is deleted; the Form's ActiveControl must be cleared, and the release, move and key
    // that follow must not reach the freed controls.
    auto* Edit = new TEdit(Grid);  // owned and parented by the grid
    Edit->SetParent(Grid);
    Edit->SetBounds(10, 10, 50, 20);
    Edit->SetFocus();
    Input.MouseMove(15, 15);
    Input.MouseDown(15, 15);
    delete Grid;
    EXPECT_EQ(Form->GetActiveControl(), nullptr);
    Input.MouseUp(15, 15);
    Input.MouseMove(5, 5);
    Input.KeyDown(VK_DOWN);
    EXPECT_EQ(Form->ControlCount(), 0);
}

// Handlers that run while the input layer delivers an event may destroy the control the
// event is for; the rest of the event must not reach it.
TEST_F(FormFixture, HandlersThatDestroyTheTargetEndTheEvent) {
    auto* Focused = new TEdit(Form);
    Focused->SetParent(Form);
    auto* Clicked = new TEdit(Form);
    Clicked->SetParent(Form);
    Clicked->SetTop(40);
    Focused->SetFocus();
    // The click moves focus off Focused, and its OnExit deletes Clicked before the click reaches
    // it; ActiveControl ends null.
    Focused->OnExit = [&](TObject*) { delete std::exchange(Clicked, nullptr); };
    // ClientToForm turns the edit's centre into the Form coordinates that Input.Click takes.
    TPoint Centre = Clicked->ClientToForm({Clicked->GetWidth() / 2, Clicked->GetHeight() / 2});
    Input.Click(Centre.X, Centre.Y);
    EXPECT_EQ(Clicked, nullptr);
    EXPECT_EQ(Form->GetActiveControl(), nullptr);

    auto* Typed = new TEdit(Form);
    Typed->SetParent(Form);
    Typed->SetFocus();
    // The handler frees the edit inside its own OnKeyDown; afterwards only Focused is left on the
    // Form.
    Typed->OnKeyDown = [&](TObject*, Word&, TShiftState) { delete std::exchange(Typed, nullptr); };
    Input.Press(VK_END);
    EXPECT_EQ(Typed, nullptr);
    EXPECT_EQ(Form->GetActiveControl(), nullptr);
    EXPECT_EQ(Form->ControlCount(), 1);

    // A grid's keys move its cell after the handler: not when the handler freed it.
    for (Word Key : {VK_DOWN, VK_RETURN}) {
        auto* Grid = new TStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetFocus();
        // Down and Return each move the cell after OnKeyDown, so both are tried with a handler
        // that frees the grid.
        Grid->OnKeyDown = [&](TObject*, Word&, TShiftState) { delete std::exchange(Grid, nullptr); };
        Input.Press(Key);
        EXPECT_EQ(Grid, nullptr);
        EXPECT_EQ(Form->GetActiveControl(), nullptr);
    }
}

// A control's OnMouseDown or OnMouseUp may free it: the press or the release ends there.
TEST_F(FormFixture, MouseHandlersThatFreeTheirControlEndThePressOrTheRelease) {
    const struct {
        const char* Kind;
        TControl* (*Make)(TForm*);
    } Kinds[] = {
        {"string grid", [](TForm* F) -> TControl* { return new TStringGrid(F); }},
        {"data grid", [](TForm* F) -> TControl* { return new TDBGrid(F); }},
        {"navigator", [](TForm* F) -> TControl* { return new TDBNavigator(F); }},
        {"combo box", [](TForm* F) -> TControl* { return new TComboBox(F); }},
    };
    // Each kind is built twice: once freed by OnMouseDown, once by OnMouseUp. The click at (20,20)
    // falls inside bounds that start at (10,10), and the Form must end with no controls each time.
    for (const auto& K : Kinds)
        for (bool OnRelease : {false, true}) {
            SCOPED_TRACE(std::string(K.Kind) + (OnRelease ? ", freed by OnMouseUp" : ", freed by OnMouseDown"));
            TControl* Control = K.Make(Form);
            Control->SetParent(Form);
            Control->SetBounds(10, 10, 300, 100);
            const TMouseEvent Free = [&](TObject*, TMouseButton, TShiftState, int, int) {
                delete std::exchange(Control, nullptr);
            };
            (OnRelease ? Control->OnMouseUp : Control->OnMouseDown) = Free;
            Input.Click(20, 20);  // a navigator's first button, a grid's first cell
            EXPECT_EQ(Control, nullptr);
            EXPECT_EQ(Form->ControlCount(), 0);
        }
}

// An edit's OnChange may free it: Delete and a typed character end there.
TEST_F(FormFixture, AnEditWhoseOnChangeFreesItEndsTheKey) {
    for (bool Typing : {false, true}) {
        SCOPED_TRACE(Typing ? "a typed character" : "Delete");
        auto* Edit = new TEdit(Form);
        Edit->SetParent(Form);
        Edit->SetText("abc");
        Edit->SetFocus();
        // Home puts the caret before 'a'. Typing 'x' and Delete both change the text and fire
        // OnChange, which frees the edit.
        Input.Press(VK_HOME);
        Edit->OnChange = [&](TObject*) { delete std::exchange(Edit, nullptr); };
        Typing ? Input.TypeText("x") : Input.Press(VK_DELETE);
        EXPECT_EQ(Edit, nullptr);
        EXPECT_EQ(Form->GetActiveControl(), nullptr);
    }
}

// In UTF-8 a character may take several bytes: the caret, Backspace and Delete move over
// whole characters in edits and combo boxes alike.
TEST_F(FormFixture, EditingStepsOverWholeCharactersInUTF8) {
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    auto* Combo = new TComboBox(Form);
    Combo->SetParent(Form);
    Combo->SetTop(40);
    for (TWinControl* Control : {static_cast<TWinControl*>(Edit), static_cast<TWinControl*>(Combo)}) {
        Control->SetFocus();
        // Each character is stored as UTF-8: a and b take one byte, é two and € three. The two
        // Backspaces remove b and then all three bytes of €.
        for (char32_t C : {U'a', U'é', U'€', U'b'})
            Input.TypeUnicode(0, C);
        ASSERT_EQ(Control->GetText(), "a\xC3\xA9\xE2\x82\xAC" "b");
        Input.Press(VK_BACK);  // b
        Input.Press(VK_BACK);  // €
        EXPECT_EQ(Control->GetText(), "a\xC3\xA9");
    }
    Edit->SetFocus();
    // Home then Right puts the caret after a, and Delete removes both bytes of é.
    Input.Press(VK_HOME);
    Input.Press(VK_RIGHT);  // past a
    Input.Press(VK_DELETE);  // é, both bytes
    EXPECT_EQ(Edit->GetText(), "a");
    Edit->SetText("\xC3\xA9x");
    Input.Press(VK_LEFT);
    Input.Press(VK_LEFT);  // before é
    // The two Lefts land on 0 rather than on byte 1, inside é.
    EXPECT_EQ(Edit->GetSelStart(), 0);
}
