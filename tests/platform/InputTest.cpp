// The input layer's record of the control under the mouse, the wheel, and typed Unicode.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/CodePage.h"
#include "support/CodePageScope.h"
#include "support/TestForm.h"

using namespace platform;

namespace {

struct InputFixture : ::testing::Test, testing_support::TestForm {};

// A control that hides itself when the mouse leaves it, as a floating cell editor does.
class THoverPopup : public TEdit {
  public:
    using TEdit::TEdit;
    int Leaves = 0;

  protected:
    void CMMouseLeave() override {
        ++Leaves;
        Hide();
    }
};

// A control that shows Popup over the point the mouse moved to, under the still mouse.
class TPopupHost : public TWinControl {
  public:
    using TWinControl::TWinControl;
    THoverPopup* Popup = nullptr;

  protected:
    void MouseMove(TShiftState Shift, int X, int Y) override {
        TWinControl::MouseMove(Shift, X, Y);
        Popup->SetBounds(GetLeft() + X - 10, GetTop() + Y - 10, 20, 20);
        Popup->Show();
    }
};

}  // namespace

// A real mouse jumps: the move after the one that showed the popup lands anywhere, in one
// step. Wherever it lands, the popup under the still mouse must hear that the mouse left.
TEST_F(InputFixture, APopupShownUnderAStillMouseHearsTheLeaveOnTheNextJump) {
    auto* Host = new TPopupHost(Form);
    Host->SetParent(Form);
    Host->SetBounds(10, 10, 200, 100);
    auto* Popup = new THoverPopup(Form);
    Popup->SetParent(Form);
    Popup->Hide();
    Host->Popup = Popup;
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(300, 10, 100, 20);

    struct Jump {
        const char* To;
        std::function<void()> Make;
        bool LandsOnHost = false;
    };
    const Jump Jumps[] = {
        {"the form's bare background", [&] { Input.MouseMove(250, 300); }},
        {"another control", [&] { Input.MouseMove(320, 15); }},
        {"another spot of the host", [&] { Input.MouseMove(180, 90); }, true},
        {"out of the window", [&] { Input.MouseLeaveForm(); }},
        {"a click elsewhere", [&] { Input.Click(320, 15); }},
    };
    for (const Jump& J : Jumps) {
        SCOPED_TRACE(J.To);
        Input.MouseMove(100, 50);
        ASSERT_TRUE(Popup->GetVisible());
        ASSERT_EQ(Input.ControlAt(100, 50), Popup);
        const int Before = Popup->Leaves;
        J.Make();
        EXPECT_EQ(Popup->Leaves, Before + 1);
        // Back on the host the popup shows again at the new point; elsewhere it stays hidden.
        EXPECT_EQ(Popup->GetVisible(), J.LandsOnHost);
    }
}

// A control that appears under the mouse because of a key (not a move) takes the mouse too.
TEST_F(InputFixture, AControlShownByAKeyUnderTheMouseHearsTheLeave) {
    auto* Popup = new THoverPopup(Form);
    Popup->SetParent(Form);
    Popup->SetBounds(40, 40, 50, 20);
    Popup->Hide();
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(200, 200, 50, 20);
    Edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { Popup->Show(); };
    Input.ClickOn(*Edit);
    Input.MouseMove(50, 50);
    Input.Press(VK_DOWN);
    ASSERT_TRUE(Popup->GetVisible());
    Input.MouseMove(300, 300);
    EXPECT_EQ(Popup->Leaves, 1);
    EXPECT_FALSE(Popup->GetVisible());
}

TEST_F(InputFixture, TheWheelScrollsTheGridUnderTheMouseOneRowANotch) {
    auto* Grid = new TStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 300, 120);
    Grid->SetRowCount(50);
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(400, 0, 50, 20);
    Input.ClickOn(*Edit);  // the focus stays elsewhere: the wheel goes to what is under the mouse
    const int Start = Grid->GetRow();
    Input.MouseWheel(50, 50, -3);
    EXPECT_EQ(Grid->GetRow(), Start + 3);
    Input.MouseWheel(50, 50, 2);
    EXPECT_EQ(Grid->GetRow(), Start + 1);
    Input.MouseWheel(420, 10, -5);  // over the edit: no grid scrolls
    EXPECT_EQ(Grid->GetRow(), Start + 1);
    EXPECT_TRUE(Edit->Focused());
}

// A typed Unicode character reaches the edit as its bytes in the platform's code page, whole:
// the edit's text changes once, never holding half a character; one the code page lacks is
// not typed.
TEST_F(InputFixture, TypedUnicodeBecomesTheCodePagesBytes) {
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(0, 0, 100, 20);
    std::vector<String> Changes;
    Edit->OnChange = [&](TObject*) { Changes.push_back(Edit->GetText()); };
    Input.ClickOn(*Edit);
    struct Case {
        TCodePage CodePage;
        char32_t Char;
        const char* Bytes;  // empty: not typed
    };
    const Case Cases[] = {
        {cpUTF8, U'\u0161', "\xC5\xA1"},  // š
        {cpWindows1250, U'\u0161', "\x9A"},
        {cpWindows1250, U'\u0107', "\xE6"},  // ć
        {cpWindows1252, U'\u0107', ""},      // 1252 has no ć
        {cpWindows1252, U'\u00E9', "\xE9"},  // é
        {cpUTF8, U'\U0001F600', "\xF0\x9F\x98\x80"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Char));
        testing_support::TCodePageScope CodePage(C.CodePage);
        Edit->SetText("");
        Changes.clear();
        EXPECT_EQ(Input.TypeUnicode('A', C.Char), *C.Bytes != '\0');
        EXPECT_EQ(Edit->GetText(), C.Bytes);
        EXPECT_EQ(Changes, *C.Bytes != '\0' ? std::vector<String>{C.Bytes} : std::vector<String>{});
    }
}

// A combo box's typing, too, takes a character whole.
TEST_F(InputFixture, TypedUnicodeReachesAComboBoxWhole) {
    auto* Combo = new TComboBox(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(0, 0, 100, 20);
    std::vector<String> Changes;
    Combo->OnChange = [&](TObject*) { Changes.push_back(Combo->GetText()); };
    Input.ClickOn(*Combo);
    Input.TypeUnicode('A', U'\u00E4');
    Input.TypeUnicode('A', U'\u20AC');
    EXPECT_EQ(Changes, (std::vector<String>{"\xC3\xA4", "\xC3\xA4\xE2\x82\xAC"}));
}

TEST_F(InputFixture, ResizeSetsTheFormsSize) {
    Input.Resize(321, 123);
    EXPECT_EQ(Form->GetWidth(), 321);
    EXPECT_EQ(Form->GetHeight(), 123);
}

namespace {

// A mouse press on an open list picks the entry under it; one outside the list and its box
// closes the list, and the control under it hears nothing.
TEST_F(InputFixture, ClicksOnAnOpenListPickItsEntryAndClicksElsewhereCloseIt) {
    auto* Box = new TComboBox(Form);
    Box->SetParent(Form);
    Box->SetBounds(10, 10, 100, 21);
    for (const char* Item : {"alpha", "beta", "gamma"})
        Box->GetItems()->Add(Item);
    auto* Below = new TEdit(Form);  // under the open list
    Below->SetParent(Form);
    Below->SetBounds(10, 40, 100, 21);
    int Clicks = 0;
    Box->OnClick = [&](TObject*) { ++Clicks; };

    Input.Click(10 + 100 - 5, 20);  // the drop-down button
    ASSERT_TRUE(Box->GetDroppedDown());
    TRect List = Box->DropDownRect();
    // The middle of the list's second line, found by asking the box where its entries are.
    TPoint Second{List.Left + 20, List.Top};
    while (Box->ItemAtPoint(Second) != 1 && Second.Y < List.Bottom)
        ++Second.Y;
    ASSERT_EQ(Box->ItemAtPoint(Second), 1);
    TPoint At = Box->ClientToForm(Second);
    Input.Click(At.X, At.Y);
    EXPECT_FALSE(Box->GetDroppedDown());
    EXPECT_EQ(Box->GetItemIndex(), 1);
    EXPECT_EQ(Box->GetText(), "beta");
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(Below->Focused());

    Input.Click(10 + 100 - 5, 20);
    ASSERT_TRUE(Box->GetDroppedDown());
    Input.Click(300, 300);  // away from list and box
    EXPECT_FALSE(Box->GetDroppedDown());
    EXPECT_EQ(Box->GetItemIndex(), 1);
}

}  // namespace
