// Forms that lay themselves out: aligned children share their parent's client area, anchored
// ones follow its edges; labels name fields and focus them by their accelerator; panels
// and status bars; the message dialog as the program sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/Canvas.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "support/TestForm.h"

using namespace platform;
using testing_support::ErrorOf;

namespace {

struct LayoutTest : ::testing::Test, testing_support::TestForm {
    // A child of the form, 40 x 30 at (5, 5) until aligned.
    TControl* Child(TAlign Align, TWinControl* Parent = nullptr) {
        auto* Control = new TPanel(Form);
        Control->SetBounds(5, 5, 40, 30);
        Control->SetParent(Parent != nullptr ? Parent : Form);
        Control->SetAlign(Align);
        return Control;
    }
};

}  // namespace

namespace platform {
std::ostream& operator<<(std::ostream& Out, const TRect& R) {
    return Out << "(" << R.Left << ", " << R.Top << ", " << R.Right << ", " << R.Bottom << ")";
}
}  // namespace platform

TEST_F(LayoutTest, AlignedChildrenShareTheClientAreaInEveryParentSize) {
    // One child of each alignment, made in this order, in parents of several sizes.
    struct Case {
        int Width, Height;
        TRect Top, Bottom, Left, Right, Client;
    } Cases[] = {
        {200, 100, {0, 0, 200, 30}, {0, 70, 200, 100}, {0, 30, 40, 70}, {160, 30, 200, 70},
         {40, 30, 160, 70}},
        {400, 300, {0, 0, 400, 30}, {0, 270, 400, 300}, {0, 30, 40, 270}, {360, 30, 400, 270},
         {40, 30, 360, 270}},
        // Too small for all: the strips taken first keep their size, the rest gets nothing.
        {60, 50, {0, 0, 60, 30}, {0, 20, 60, 50}, {0, 30, 40, 30}, {20, 30, 60, 30},
         {40, 30, 40, 30}},
    };
    TControl* Client = Child(alClient);  // first made, but laid out last
    TControl* Top = Child(alTop);
    TControl* Bottom = Child(alBottom);
    TControl* Left = Child(alLeft);
    TControl* Right = Child(alRight);
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Width) + " x " + std::to_string(C.Height));
        Input.Resize(C.Width, C.Height);
        EXPECT_EQ(Top->BoundsRect(), C.Top);
        EXPECT_EQ(Bottom->BoundsRect(), C.Bottom);
        EXPECT_EQ(Left->BoundsRect(), C.Left);
        EXPECT_EQ(Right->BoundsRect(), C.Right);
        EXPECT_EQ(Client->BoundsRect(), C.Client);
    }
}

TEST_F(LayoutTest, AlignedChildrenStackInZOrderAndCloseGapsThatChangesLeave) {
    Input.Resize(300, 200);
    TControl* First = Child(alTop);
    TControl* Second = Child(alTop);
    TControl* Fill = Child(alClient);
    EXPECT_EQ(Second->GetTop(), 30);
    EXPECT_EQ(Fill->BoundsRect(), (TRect{0, 60, 300, 200}));

    Second->SendToBack();  // now stacked first
    EXPECT_EQ(Second->GetTop(), 0);
    EXPECT_EQ(First->GetTop(), 30);

    First->SetHeight(50);  // an aligned child's new height moves those after it
    EXPECT_EQ(Fill->BoundsRect(), (TRect{0, 80, 300, 200}));

    Second->Hide();  // an invisible child takes no room
    EXPECT_EQ(First->GetTop(), 0);
    EXPECT_EQ(Fill->GetTop(), 50);
    Second->Show();
    EXPECT_EQ(Fill->GetTop(), 80);

    First->SetAlign(alNone);  // leaves the layout where it stood
    EXPECT_EQ(First->BoundsRect(), (TRect{0, 30, 300, 80}));
    EXPECT_EQ(Fill->GetTop(), 30);

    delete Second;  // a destroyed child leaves its strip to the others
    EXPECT_EQ(Fill->GetTop(), 0);

    First->SetAlign(alBottom);
    EXPECT_EQ(First->BoundsRect(), (TRect{0, 150, 300, 200}));
    EXPECT_EQ(Fill->BoundsRect(), (TRect{0, 0, 300, 150}));
}

TEST_F(LayoutTest, ChildrenOfAPanelAreAlignedInsideItsBevelAndFollowItsSize) {
    Input.Resize(300, 200);
    auto* Panel = static_cast<TPanel*>(Child(alTop));
    TControl* Inner = Child(alClient, Panel);
    EXPECT_EQ(Inner->BoundsRect(), (TRect{1, 1, 299, 29}));
    Panel->SetBevelOuter(bvNone);
    EXPECT_EQ(Inner->BoundsRect(), (TRect{0, 0, 300, 30}));
    Input.Resize(500, 200);  // the form widens the panel, the panel its child
    EXPECT_EQ(Inner->BoundsRect(), (TRect{0, 0, 500, 30}));
}

TEST_F(LayoutTest, AnchoredControlsKeepTheirDistancesToTheParentsEdges) {
    Input.Resize(300, 200);
    struct Case {
        TAnchors Anchors;
        TRect At400x260;  // placed at (100, 50, 140, 80) in 300 x 200
    } Cases[] = {
        {{akLeft, akTop}, {100, 50, 140, 80}},
        {{akRight, akTop}, {200, 50, 240, 80}},
        {{akLeft, akRight, akTop}, {100, 50, 240, 80}},
        {{akLeft, akTop, akBottom}, {100, 50, 140, 140}},
        {{akRight, akBottom}, {200, 110, 240, 140}},
        {{akLeft, akTop, akRight, akBottom}, {100, 50, 240, 140}},
        {{}, {150, 80, 190, 110}},  // none: keeps its place relative to the middle
    };
    std::vector<TControl*> Controls;
    for (const Case& C : Cases) {
        auto* Edit = new TEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(100, 50, 40, 30);
        Edit->SetAnchors(C.Anchors);
        Controls.push_back(Edit);
    }
    Input.Resize(400, 260);
    for (size_t I = 0; I < Controls.size(); ++I)
        EXPECT_EQ(Controls[I]->BoundsRect(), Cases[I].At400x260) << "case " << I;
    Input.Resize(300, 200);  // and back, exactly
    for (TControl* Control : Controls)
        EXPECT_EQ(Control->BoundsRect(), (TRect{100, 50, 140, 80}));

    // Moving a control takes its distances anew.
    TControl* Right = Controls[1];
    Right->SetLeft(250);
    Input.Resize(320, 200);
    EXPECT_EQ(Right->GetLeft(), 270);
}

// ---- Labels ----

TEST(LabelTest, TheAcceleratorIsTheLetterAfterASingleAmpersand) {
    struct Case {
        std::string Caption, Text;
        int Underlined;
        Word Key;
    } Cases[] = {
        {"&Name", "Name", 0, 'N'},
        {"Na&me:", "Name:", 2, 'M'},
        {"Fish && &Chips", "Fish & Chips", 7, 'C'},
        {"&&Co", "&Co", -1, 0},
        {"No accelerator", "No accelerator", -1, 0},
        {"&1st", "1st", 0, '1'},
        {"&-dash", "-dash", 0, 0},  // underlined, but no key of its own
        {"Trailing &", "Trailing &", -1, 0},
        {"&A and &B", "A and B", 0, 'A'},  // the first one counts
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Caption);
        TAcceleratedText Parsed = ParseAccelerator(C.Caption);
        EXPECT_EQ(Parsed.Text, C.Text);
        EXPECT_EQ(Parsed.Underlined, C.Underlined);
        EXPECT_EQ(Parsed.Key, C.Key);
    }
}

TEST_F(LayoutTest, AltAndTheAcceleratorFocusTheLabelsControlWithoutTypingIt) {
    auto* Name = new TEdit(Form);
    Name->SetParent(Form);
    auto* City = new TEdit(Form);
    City->SetParent(Form);
    auto* CityLabel = new TLabel(Form);
    CityLabel->SetParent(Form);
    CityLabel->SetCaption("&City:");
    CityLabel->SetFocusControl(City);
    Name->SetFocus();

    Input.TypeChar('c', {ssAlt});
    EXPECT_TRUE(City->Focused());
    EXPECT_EQ(City->GetText(), "");
    Input.TypeText("Rome");  // plain letters type again
    EXPECT_EQ(City->GetText(), "Rome");

    // A letter that is no label's accelerator goes to the focused control as ever.
    Name->SetFocus();
    Input.TypeChar('x', {ssAlt});
    EXPECT_TRUE(Name->Focused());
    EXPECT_EQ(Name->GetText(), "");  // Alt with a letter types nothing

    // A control that cannot take the focus leaves the key alone.
    City->Hide();
    Input.TypeChar('c', {ssAlt});
    EXPECT_TRUE(Name->Focused());
    City->Show();

    // The focused control's handler may take the key first.
    Name->OnKeyDown = [](TObject*, Word& Key, TShiftState) { Key = 0; };
    Input.TypeChar('c', {ssAlt});
    EXPECT_TRUE(Name->Focused());
}

TEST_F(LayoutTest, AClickOnALabelLeavesTheFocusWhereItIs) {
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    auto* Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetBounds(0, 100, 80, 17);
    Label->SetCaption("&Name");
    Label->SetFocusControl(Edit);
    int Clicks = 0;
    Label->OnClick = [&](TObject*) { ++Clicks; };
    Input.ClickOn(*Label);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Form->GetActiveControl(), nullptr);
}

TEST_F(LayoutTest, ALabelForgetsItsFocusControlWhenThatGoes) {
    // The edit belongs to another owner: the label hears of it all the same.
    TForm Other(nullptr);
    auto* Edit = new TEdit(&Other);
    auto* Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetCaption("&Name");
    Label->SetFocusControl(Edit);
    delete Edit;
    EXPECT_EQ(Label->GetFocusControl(), nullptr);
    Input.TypeChar('n', {ssAlt});  // nothing to focus, nothing fails
    EXPECT_EQ(Form->GetActiveControl(), nullptr);
}

TEST_F(LayoutTest, AnAutoSizedLabelFollowsItsCaptionAndFont) {
    auto* Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetCaption("&Name");
    TSize Size = MeasureText("Name", *Label->GetFont());
    EXPECT_EQ(Label->GetWidth(), Size.Width);
    EXPECT_EQ(Label->GetHeight(), Size.Height);
    Label->SetCaption("A longer caption");
    EXPECT_GT(Label->GetWidth(), Size.Width);
    int Width = Label->GetWidth();
    Label->GetFont()->SetSize(16);
    EXPECT_GT(Label->GetWidth(), Width);
    EXPECT_GT(Label->GetHeight(), Size.Height);

    // A right-justified label keeps its right edge.
    Label->SetAlignment(taRightJustify);
    int Right = Label->BoundsRect().Right;
    Label->SetCaption("Short");
    EXPECT_EQ(Label->BoundsRect().Right, Right);

    Label->SetAutoSize(false);
    Label->SetCaption("A caption much longer than the label is wide");
    EXPECT_EQ(Label->BoundsRect().Right, Right);
}

// ---- Status bars ----

TEST_F(LayoutTest, AStatusBarSitsAtTheFootAndItsLastPanelTakesTheRest) {
    Input.Resize(300, 200);
    auto* Bar = new TStatusBar(Form);
    Bar->SetParent(Form);
    EXPECT_EQ(Bar->GetAlign(), alBottom);
    EXPECT_EQ(Bar->BoundsRect(), (TRect{0, 181, 300, 200}));
    Bar->GetPanels()->Add()->SetWidth(100);
    Bar->GetPanels()->Add()->SetWidth(20);
    std::vector<TRect> Expected{{0, 2, 100, 19}, {102, 2, 300, 19}};
    EXPECT_EQ(Bar->PanelRects(), Expected);

    Input.Resize(80, 200);  // panels wider than the bar end at its edge
    Expected = {{0, 2, 80, 19}, {80, 2, 80, 19}};
    EXPECT_EQ(Bar->PanelRects(), Expected);

    Bar->SetSimplePanel(true);
    Expected = {{0, 2, 80, 19}};
    EXPECT_EQ(Bar->PanelRects(), Expected);
}

// ---- Message dialogs ----

class MessageDlgTest : public ::testing::Test {
  protected:
    void TearDown() override { SetMessageDlgHook(Saved); }
    TMessageDlgHook Saved = SetMessageDlgHook(nullptr);
};

TEST_F(MessageDlgTest, TheHookShowsTheDialogAndGivesItsResult) {
    String Shown;
    TMsgDlgType ShownType = mtCustom;
    TMsgDlgButtons ShownButtons;
    SetMessageDlgHook([&](const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
        Shown = Msg;
        ShownType = DlgType;
        ShownButtons = Buttons;
        return mrNo;
    });
    EXPECT_EQ(MessageDlg("Delete the record?", mtConfirmation, mbYesNo, 0), mrNo);
    EXPECT_EQ(Shown, "Delete the record?");
    EXPECT_EQ(ShownType, mtConfirmation);
    EXPECT_EQ(ShownButtons, (TMsgDlgButtons{mbYes, mbNo}));
}

TEST_F(MessageDlgTest, WithoutAHookOrWithoutButtonsItFailsInsteadOfWaiting) {
    EXPECT_EQ(ErrorOf([] { MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel, 0); }),
              "No message dialog can be shown without a window system: Save changes?");
    SetMessageDlgHook([](const String&, TMsgDlgType, TMsgDlgButtons) { return mrOk; });
    EXPECT_EQ(ErrorOf([] { MessageDlg("Hello", mtInformation, {}, 0); }),
              "A message dialog needs a button: Hello");
}
