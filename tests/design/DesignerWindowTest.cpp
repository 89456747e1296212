// The designer's window without a window system, driven through the input layer as a user
// drives it: the palette, the form surface with mouse and keys, the inspector's editors and
// drop-down lists, the file commands and their questions, and the form run live.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "DesignerWindow.h"
#include "design/DesignerFixture.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Input.h"
#include "platform/data/DB.h"
#include "support/ComboItems.h"

using namespace platform;
using namespace designer;

namespace {

// Answers the designer's questions as the test says, and keeps what they said.
class Answers {
  public:
    Answers() {
        // While an Answers object lives, every message dialog is recorded and answered with Next.
        // The destructor puts the earlier hook back, so the answering ends with the object's
        // scope.
        FPrevious = SetMessageDlgHook([this](const String& Msg, TMsgDlgType, TMsgDlgButtons) {
            Said.push_back(Msg);
            return Next;
        });
    }
    ~Answers() { SetMessageDlgHook(FPrevious); }
    std::vector<String> Said;
    // Tests set mrCancel or mrNo before an action that asks to save, to choose the path taken.
    TModalResult Next = mrOk;

  private:
    TMessageDlgHook FPrevious;
};

class DesignerWindowTest : public testing_support::DesignerFixture {
  protected:
    void SetUp() override {
        // The fixture's Designer must exist first, because the window holds a reference to it and
        // the input layer holds one to the window.
        DesignerFixture::SetUp();
        Window = std::make_unique<TDesignerWindow>(nullptr, *Designer);
        Input = std::make_unique<TInput>(*Window);
    }
    void TearDown() override {
        // Torn down in reverse order, so nothing outlives what it refers to.
        Input.reset();
        Window.reset();
        DesignerFixture::TearDown();
    }

    // The centre of a rectangle of a control's client area, in the window's coordinates.
    TPoint At(const TControl& Control, const TRect& R) const {
        // Takes the midpoint of R in the control's client coordinates: R = {0, 0, 40, 20} gives
        // (20, 10), which is then mapped into the window.
        return Control.ClientToForm({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    }
    // A point of the designed form, in the window's coordinates.
    TPoint OnForm(TPoint P) const {
        // A point of the designed form is first placed on the surface, then mapped from the
        // surface into the window.
        return Window->Surface().ClientToForm(TFormSurface::ToSurface(P));
    }
    void Click(TPoint P, TShiftState Shift = {}) { Input->Click(P.X, P.Y, Shift); }
    // The press comes after a move to the start, and a midpoint move comes before the end. The
    // designer thus sees the pointer travel, as it would under a real hand.
    void Drag(TPoint From, TPoint To, TShiftState Shift = {}) {
        Input->MouseMove(From.X, From.Y, Shift);
        Input->MouseDown(From.X, From.Y, mbLeft, Shift);
        Input->MouseMove((From.X + To.X) / 2, (From.Y + To.Y) / 2, Shift);
        Input->MouseMove(To.X, To.Y, Shift);
        Input->MouseUp(To.X, To.Y, mbLeft, Shift);
    }
    void ChoosePalette(const String& Page, const String& ClassName) {
        TPaletteBar& Palette = Window->Palette();
        // Clicks the named tab first, because entries are looked up on the active page.
        for (int I = 0; I < Palette.PageCount(); ++I)
            if (Palette.PageName(I) == Page)
                Click(At(Palette, Palette.TabRect(I)));
        const std::vector<TPaletteEntry>& Entries = Palette.PageEntries(Palette.GetActivePage());
        for (size_t I = 0; I < Entries.size(); ++I)
            if (Entries[I].ComponentClass->Name() == ClassName)
                Click(At(Palette, Palette.EntryRect(static_cast<int>(I))));
        // Fails the test if the page or class was not found, since then nothing was chosen.
        ASSERT_EQ(Palette.GetChosenClass(), ClassName);
    }
    void ClickRow(const String& Property, const String& Member = "") {
        TInspector& Inspector = Window->Inspector();
        // RowIndex returns a negative value for a property the inspector does not list.
        int Row = Inspector.RowIndex(Property, Member);
        ASSERT_GE(Row, 0) << Property;
        // Scrolled into sight with the scroll bar.
        TRect Bar = Inspector.ScrollBarRect();
        // Each click near the top or bottom end of the scroll bar moves the rows one step, so the
        // loops run until the row lies between the top row and the last one shown.
        while (Row < Inspector.GetTopRow())
            Click(Inspector.ClientToForm({Bar.Left + 4, Bar.Top + 4}));
        while (Row >= Inspector.GetTopRow() + Inspector.RowsShown())
            Click(Inspector.ClientToForm({Bar.Left + 4, Bar.Bottom - 4}));
        TRect R = Inspector.RowRect(Row);
        // The click lands 8 pixels into the row, on its name rather than its value.
        Click(Inspector.ClientToForm({8, (R.Top + R.Bottom) / 2}));
    }
    // Clicks a row's value, clears what its editor shows and types Text, then Return.
    void TypeIntoRow(const String& Property, const String& Text) {
        ClickRow(Property);
        TInspector& Inspector = Window->Inspector();
        // Whichever editor the row opened, its current text is erased one backspace per character
        // before the new text is typed.
        size_t Length = Inspector.TextEditor().GetVisible()
                            ? Inspector.TextEditor().GetText().size()
                            : Inspector.ListEditor().GetText().size();
        for (size_t I = 0; I < Length; ++I)
            Input->Press(VK_BACK);
        Input->TypeText(Text);
        Input->Press(VK_RETURN);
    }
    // Opens a row's drop-down with the mouse and picks Value from it.
    void PickInRow(const String& Property, const String& Value) {
        ClickRow(Property);
        TComboBox& List = Window->Inspector().ListEditor();
        ASSERT_TRUE(List.GetVisible()) << Property;
        // Clicks 8 pixels from the right edge, where the list's drop-down button lies, and checks
        // the list actually opened before picking.
        TPoint Button = List.ClientToForm({List.GetWidth() - 8, List.GetHeight() / 2});
        Click(Button);
        ASSERT_TRUE(List.GetDroppedDown());
        int Index = List.GetItems()->IndexOf(Value);
        ASSERT_GE(Index, 0) << Value;
        Input->PickListItem(List, Index);
    }
    String RowValue(const String& Property) {
        TInspector& Inspector = Window->Inspector();
        int Row = Inspector.RowIndex(Property);
        // "(no row)" tells a missing row apart from an empty value.
        return Row < 0 ? "(no row)" : Inspector.Rows()[static_cast<size_t>(Row)].Value;
    }
    TControl* Control(const String& Name) {
        return dynamic_cast<TControl*>(Designer->Form()->FindComponent(Name));
    }
    void ClickComponent(const String& Name, TShiftState Shift = {}) {
        TRect R = Designer->ComponentRect(Designer->Form()->FindComponent(Name));
        // Clicks 3 pixels inside the top-left corner, a point inside the component, which also
        // works for components drawn as icons.
        Click(OnForm({R.Left + 3, R.Top + 3}), Shift);
    }

    std::unique_ptr<TDesignerWindow> Window;
    std::unique_ptr<TInput> Input;
};

TEST_F(DesignerWindowTest, PlaceConfigureSave_WithMouseAndKeysAlone) {
    Answers Dialogs;
    // Open the demo's form through the prompt.
    const String DemoForm = VARN_DEMO_FORM;
    Input->Press('O', {ssCtrl});
    Input->TypeText(DemoForm);
    // Typing alone opens nothing; the file opens only on Return.
    EXPECT_EQ(Designer->Document().FileName(), "");
    Input->Press(VK_RETURN);
    ASSERT_EQ(Designer->Document().FileName(), DemoForm) << testing::PrintToString(Dialogs.Said);
    EXPECT_EQ(Window->GetCaption(), "Varn Designer - customers.form");

    // A locate edit from the palette, dragged out on the form.
    ChoosePalette("Varn", "TDBLocateEdit");
    // Dragging from (480, 240) to (600, 261) makes the edit exactly that rectangle, 120 wide and
    // 21 high, so the saved file says Width = 120.
    Drag(OnForm({480, 240}), OnForm({600, 261}));
    TControl* Edit = Control("DBLocateEdit1");
    ASSERT_NE(Edit, nullptr);
    EXPECT_EQ(Edit->BoundsRect(), (TRect{480, 240, 600, 261}));
    EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Edit});
    // The star in the caption marks unsaved changes.
    EXPECT_EQ(Window->GetCaption(), "Varn Designer - customers.form *");

    // Its data source from the inspector's list, its search mode typed.
    PickInRow("DataSource", "CustomerSource");
    EXPECT_EQ(RowValue("DataSource"), "CustomerSource");
    TypeIntoRow("AutoLocate", "alReturnKey");
    EXPECT_EQ(RowValue("AutoLocate"), "alReturnKey");

    // Saved under another name with the keys.
    Input->Press('S', {ssCtrl, ssShift});
    String Path = File("placed.form");
    for (size_t I = 0; I < DemoForm.size(); ++I)
        Input->Press(VK_BACK);
    Input->TypeText(Path);
    Input->Press(VK_RETURN);
    // gtest evaluates the streamed message only on failure, so front() is called only when the
    // vector is not empty.
    EXPECT_TRUE(Dialogs.Said.empty()) << Dialogs.Said.front();
    EXPECT_EQ(Window->GetCaption(), "Varn Designer - placed.form");
    String Saved = ReadTextFile(Path);
    EXPECT_NE(Saved.find("  object DBLocateEdit1: TDBLocateEdit\n"
                         "    Left = 480\n    Top = 240\n    Width = 120\n"),
              String::npos)
        << Saved;
    EXPECT_NE(Saved.find("    DataSource = CustomerSource\n"), String::npos) << Saved;
    EXPECT_NE(Saved.find("    AutoLocate = alReturnKey\n"), String::npos) << Saved;
    // The saved file must begin with the first 700 characters of the shipped file unchanged.
    EXPECT_EQ(Saved.rfind(ReadTextFile(DemoForm).substr(0, 700), 0), 0u);
    // The demo reads it as it reads the shipped form.
    String Demo = String(VARN_DEMO) + " " + Path + " >/dev/null 2>&1";
    // std::system returns 0 only when the demo exited with 0 after reading the saved form.
    EXPECT_EQ(std::system(Demo.c_str()), 0) << Demo;
}

TEST_F(DesignerWindowTest, Keys_MoveResizeDeleteUndoRedo) {
    Window->OpenFile(CustomersForm());
    ClickComponent("Search");
    TControl* Search = Control("Search");
    const TRect Start = Search->BoundsRect();
    struct TCase {
        Word Key;
        TShiftState Shift;
        TRect Expected;
    };
    // Starting from {304, 8, 464, 29}, an arrow moves the control by one pixel and Shift with an
    // arrow resizes it by one. Right gives 305..465, Down gives 9..30, Shift+Left narrows it to
    // 464, and Shift+Up shortens it to 29. The two Ctrl+Z presses undo those two resizes, and
    // Ctrl+Y redoes the narrowing.
    const TCase Cases[] = {
        {VK_RIGHT, {}, {305, 8, 465, 29}},     {VK_DOWN, {}, {305, 9, 465, 30}},
        {VK_LEFT, {ssShift}, {305, 9, 464, 30}}, {VK_UP, {ssShift}, {305, 9, 464, 29}},
        {'Z', {ssCtrl}, {305, 9, 464, 30}},     {'Z', {ssCtrl}, {305, 9, 465, 30}},
        {'Y', {ssCtrl}, {305, 9, 464, 30}},
    };
    for (const TCase& Case : Cases) {
        Input->Press(Case.Key, Case.Shift);
        Search = Control("Search");
        ASSERT_NE(Search, nullptr);
        EXPECT_EQ(Search->BoundsRect(), Case.Expected) << Case.Key;
    }
    Input->Press(VK_DELETE);
    EXPECT_EQ(Control("Search"), nullptr);
    EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Designer->Form()});
    // Five presses are enough to undo the delete and the three changes still in effect, back to
    // the rectangle the file opened with.
    for (int I = 0; I < 5; ++I)
        Input->Press('Z', {ssCtrl});
    ASSERT_NE(Control("Search"), nullptr);
    EXPECT_EQ(Control("Search")->BoundsRect(), Start);
    // Undoing back to the state as opened leaves the document unmodified, so the caption loses its
    // star.
    EXPECT_FALSE(Designer->Document().Modified());
    EXPECT_EQ(Window->GetCaption(), "Varn Designer - customers.form");
}

TEST_F(DesignerWindowTest, Mouse_SelectMoveResizeAndRubberBand) {
    Window->OpenFile(CustomersForm());
    ClickComponent("SortCombo");
    ClickComponent("Search", {ssShift});
    EXPECT_EQ(Designer->Selection().size(), 2u);
    // Both move with the mouse, as one change.
    Drag(OnForm({20, 12}), OnForm({30, 17}));
    EXPECT_EQ(Control("SortCombo")->BoundsRect(), (TRect{18, 13, 178, 34}));
    EXPECT_EQ(Control("Search")->BoundsRect(), (TRect{314, 13, 474, 34}));
    Input->Press('Z', {ssCtrl});
    EXPECT_EQ(Control("SortCombo")->BoundsRect(), (TRect{8, 8, 168, 29}));
    EXPECT_EQ(Control("Search")->BoundsRect(), (TRect{304, 8, 464, 29}));

    // The bottom-right handle of one selected control resizes it.
    ClickComponent("Filter");
    TRect Filter = Designer->ComponentRect(Control("Filter"));
    // Dragging the bottom-right handle by (20, 10) widens the grid by 20 and makes it 10 taller,
    // while its top-left corner stays put.
    Drag(OnForm({Filter.Right, Filter.Bottom}), OnForm({Filter.Right + 20, Filter.Bottom + 10}));
    EXPECT_EQ(Control("Filter")->BoundsRect(), (TRect{8, 221, 453, 337}));

    // A click whose hand shook a pixel or two moves nothing.
    ClickComponent("Search");
    // A move of two pixels across and one up must not count as a drag.
    Drag(OnForm({320, 12}), OnForm({322, 11}));
    EXPECT_EQ(Control("Search")->BoundsRect(), (TRect{304, 8, 464, 29}));

    // A band drawn from an empty spot selects what it meets, Shift adds to the selection.
    Drag(OnForm({470, 2}), OnForm({300, 30}));
    EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Control("Search")});
    // The second band covers SortCombo, and Shift adds it to Search instead of replacing the
    // selection.
    Drag(OnForm({170, 2}), OnForm({2, 30}), {ssShift});
    EXPECT_EQ(Designer->Selection().size(), 2u);
    // A click on an icon selects a non-visual component.
    ClickComponent("Customers");
    EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Designer->Form()->FindComponent("Customers")});
}

TEST_F(DesignerWindowTest, TitleMask_TheDropDownOffersTheFourMasksAndSetsEverySelected) {
    Window->OpenFile(CustomersForm());
    ClickComponent("TitleSort");
    ClickRow("ClickedTitleMask");
    TComboBox& List = Window->Inspector().ListEditor();
    ASSERT_TRUE(List.GetVisible());
    EXPECT_EQ(testing_support::ItemsOf(List),
              (std::vector<String>{"%t (sorted)", "%t %s", "%t (%i)", "%i: %t"}));
    // Picking a value from the list sets it at once, without a Return.
    PickInRow("ClickedTitleMask", "%t (%i)");
    EXPECT_EQ(RowValue("ClickedTitleMask"), "%t (%i)");

    // Text typed into the box is kept as typed.
    TypeIntoRow("ClickedTitleMask", "[%t] %s1");
    EXPECT_EQ(RowValue("ClickedTitleMask"), "[%t] %s1");
    // A typed mask is kept without being added to the list, which stays at four.
    EXPECT_EQ(testing_support::ItemsOf(List).size(), 4u);

    // A second title sort from the palette; both selected, one pick sets both.
    ChoosePalette("Varn", "TDBGridTitleSort");
    // One click on the form places the chosen class, named DBGridTitleSort1.
    Click(OnForm({600, 300}));
    ClickComponent("TitleSort", {ssShift});
    ASSERT_EQ(Designer->Selection().size(), 2u);
    // The two selected masks differ, so the shared row shows empty text.
    EXPECT_EQ(RowValue("ClickedTitleMask"), "");
    PickInRow("ClickedTitleMask", "%i: %t");
    for (const char* Name : {"TitleSort", "DBGridTitleSort1"}) {
        ClickComponent(Name);
        EXPECT_EQ(RowValue("ClickedTitleMask"), "%i: %t") << Name;
    }
}

TEST_F(DesignerWindowTest, Inspector_WrongInputToldAndTheOldValueStays) {
    Answers Dialogs;
    Window->OpenFile(CustomersForm());
    ClickComponent("Search");
    struct TCase {
        const char* Property;
        const char* Typed;
    };
    // "3O4" holds a letter O, alNever is no AutoLocate value, and Nowhere names no component. Each
    // must be refused with the same message shape and leave the document unmodified.
    const TCase Cases[] = {{"Left", "3O4"}, {"AutoLocate", "alNever"}, {"DataSource", "Nowhere"}};
    for (const TCase& Case : Cases) {
        String Before = RowValue(Case.Property);
        TypeIntoRow(Case.Property, Case.Typed);
        ASSERT_FALSE(Dialogs.Said.empty()) << Case.Property;
        EXPECT_EQ(Dialogs.Said.back(), String("Invalid value '") + Case.Typed +
                                           "' for property " + Case.Property);
        EXPECT_EQ(RowValue(Case.Property), Before);
        EXPECT_FALSE(Designer->Document().Modified());
    }
    // Text typed into a row is set when another row is clicked.
    ClickRow("Left");
    // Left reads 304, so one backspace leaves "30" and the 7 makes it 307. The value is set when
    // the Top row is clicked, and Ctrl+Z brings back 304.
    Input->Press(VK_BACK);
    Input->TypeText("7");
    ClickRow("Top");
    EXPECT_EQ(RowValue("Left"), "307");
    EXPECT_EQ(Control("Search")->GetLeft(), 307);
    Input->Press('Z', {ssCtrl});
    EXPECT_EQ(Control("Search")->GetLeft(), 304);

    // A set opens into its members, each set with True or False.
    ClickComponent("Filter");
    ClickRow("FilterGridOptions");
    // Clicking the set's row opens it, and only then does the member row exist.
    ASSERT_GE(Window->Inspector().RowIndex("FilterGridOptions", "fgoExceptions"), 0);
    ClickRow("FilterGridOptions", "fgoExceptions");
    TComboBox& List = Window->Inspector().ListEditor();
    ASSERT_TRUE(List.GetVisible());
    EXPECT_EQ(testing_support::ItemsOf(List), (std::vector<String>{"False", "True"}));
    Click(List.ClientToForm({List.GetWidth() - 8, List.GetHeight() / 2}));
    ASSERT_TRUE(List.GetDroppedDown());
    Input->PickListItem(List, List.GetItems()->IndexOf("True"));
    // Setting the member to True adds it to the set, which is shown with four members in this
    // fixed order.
    EXPECT_EQ(RowValue("FilterGridOptions"),
              "[fgoCorrect,fgoExceptions,fgoNonTableValueList,fgoStrictOperators]");
}

TEST_F(DesignerWindowTest, Files_UnsavedChangesAreAskedAbout) {
    Answers Dialogs;
    const String Shipped = ReadTextFile(CustomersForm());
    Window->OpenFile(CustomersForm());
    ClickComponent("Search");
    Input->Press(VK_DELETE);
    // Cancel ends the New command without touching anything, so the file name and the unsaved
    // change stay.
    Dialogs.Next = mrCancel;
    Input->Press('N', {ssCtrl});
    EXPECT_EQ(Dialogs.Said, std::vector<String>{"Save the changes to " + CustomersForm() + "?"});
    EXPECT_EQ(Designer->Document().FileName(), CustomersForm());
    EXPECT_TRUE(Designer->Document().Modified());
    // No discards the change without saving, so the new form opens and the file on disk stays as
    // shipped.
    Dialogs.Next = mrNo;
    Click(At(*Window->Button("New"), Window->Button("New")->ClientRect()));
    EXPECT_EQ(Dialogs.Said.size(), 2u);
    EXPECT_EQ(Designer->Document().FileName(), "");
    EXPECT_EQ(Window->GetCaption(), "Varn Designer - (new form)");
    EXPECT_EQ(ReadTextFile(CustomersForm()), Shipped);

    // Closing the window asks too.
    EXPECT_TRUE(Window->CloseQuery());  // nothing to lose
    Designer->Place("TTable", {});
    Dialogs.Next = mrCancel;
    EXPECT_FALSE(Window->CloseQuery());
    Dialogs.Next = mrNo;
    EXPECT_TRUE(Window->CloseQuery());
    EXPECT_EQ(Dialogs.Said.size(), 4u);
    EXPECT_EQ(Dialogs.Said.back(), "Save the changes to the new form?");
    // Dropping the two close questions and starting an unmodified new form lets the next check
    // count exactly one more question, with no save prompt before the open.
    Dialogs.Said.resize(2);
    Designer->Document().New();

    // A file that cannot be read opens nothing and says where.
    String Bad = File("bad.form");
    // The temporary stream is closed at the end of the statement, before the designer reads the
    // file.
    std::ofstream(Bad) << "object F: TForm\n  object X: TNoSuchClass\n  end\nend\n";
    Input->Press('O', {ssCtrl});
    Input->TypeText(Bad);
    Input->Press(VK_RETURN);
    ASSERT_EQ(Dialogs.Said.size(), 3u);
    // The message must begin with the file's path followed by the line the reader stopped at.
    EXPECT_EQ(Dialogs.Said.back().rfind(Bad + ": Line 2", 0), 0u) << Dialogs.Said.back();
    EXPECT_EQ(Designer->Document().FileName(), "");
}

TEST_F(DesignerWindowTest, Run_F9ShowsTheDesignedFormLive) {
    Window->OpenFile(CustomersForm());
    TCustomForm* Shown = nullptr;
    // The callback records the form the window shows, so the test can compare it with RunningForm.
    Window->OnShowForm = [&Shown](TCustomForm& Form) { Shown = &Form; };
    Input->Press(VK_F9);
    ASSERT_NE(Shown, nullptr);
    EXPECT_EQ(Shown, Window->RunningForm());
    // The running copy is not in the designing state and keeps the designed form's name and
    // components.
    EXPECT_FALSE(Shown->GetComponentState().Contains(csDesigning));
    EXPECT_EQ(Shown->GetName(), "CustomerBrowser");
    EXPECT_NE(Shown->FindComponent("Search"), nullptr);
}

// F9 again replaces the form run before as a closing form goes: its pending change is
// posted first; when that post fails, the error is told and the form run before stays.
TEST_F(DesignerWindowTest, Run_F9AgainPostsThePendingChangeOfTheFormRunBefore) {
    Answers Dialogs;
    Window->OpenFile(CustomersForm());
    Input->Press(VK_F9);
    TCustomForm* First = Window->RunningForm();
    ASSERT_NE(First, nullptr);
    auto* Customers = dynamic_cast<TDataSet*>(First->FindComponent("Customers"));
    ASSERT_NE(Customers, nullptr);
    // The key of the record the running form is on, used to read and change the stored row
    // directly.
    const String CustNo = Customers->FieldByName("CustNo")->GetAsString();
    auto StoredCity = [&] {
        return Database.Column("SELECT \"City\" FROM customer WHERE \"CustNo\" = " + CustNo).at(0);
    };
    Customers->Edit();
    Customers->FieldByName("City")->SetAsString("Ashby Cross");
    // The stored row is changed behind the dataset's back, so posting its pending edit meets a
    // conflict.
    Database.Execute("UPDATE customer SET \"City\" = 'Elsewhere' WHERE \"CustNo\" = " + CustNo);
    Input->Press(VK_F9);
    EXPECT_EQ(Dialogs.Said, std::vector<String>{"Customers: Record changed by another user"});
    EXPECT_EQ(Window->RunningForm(), First);
    // After the failed post, the dataset is still editing and the first running form stays.
    EXPECT_EQ(Customers->GetState(), dsEdit);

    // Cancel drops the conflicting edit, and Refresh reads the stored row again, so the next edit
    // posts without a conflict.
    Customers->Cancel();
    Customers->Refresh();
    Customers->Edit();
    Customers->FieldByName("City")->SetAsString("Wren");
    Input->Press(VK_F9);
    // No new message was told, and the city typed in the old running form is now stored in the
    // database.
    EXPECT_EQ(Dialogs.Said.size(), 1u);
    EXPECT_NE(Window->RunningForm(), nullptr);
    EXPECT_EQ(StoredCity(), "Wren");
}

TEST_F(DesignerWindowTest, Palette_PagesBitmapsAndHints) {
    TPaletteBar& Palette = Window->Palette();
    std::vector<String> Pages;
    for (int I = 0; I < Palette.PageCount(); ++I)
        Pages.push_back(Palette.PageName(I));
    // The pages are sorted first, so only which pages exist is compared, not their order on the
    // bar.
    std::sort(Pages.begin(), Pages.end());
    EXPECT_EQ(Pages, (std::vector<String>{"Additional", "Data Access", "Data Controls",
                                          "Standard", "Varn"}));
    EXPECT_EQ(Palette.PageName(Palette.GetActivePage()), "Varn");
    for (const char* Name : {"TDBLocateEdit", "TDBFieldComboBox", "TDBSortComboBox",
                             "TDBGridTitleSort", "TDBFilterGrid"})
        ASSERT_NE(Palette.BitmapOf(Name), nullptr) << Name;
    // Entry 3 of the Varn page is TDBGridTitleSort, and hovering over it puts its class name in
    // the status bar.
    TPoint Entry = At(Palette, Palette.EntryRect(3));
    Input->MouseMove(Entry.X, Entry.Y);
    EXPECT_EQ(Window->StatusBar().GetSimpleText(), "TDBGridTitleSort");
    // A non-visual component placed by a click shows as an icon, named as a designer does.
    ChoosePalette("Data Access", "TTable");
    Click(OnForm({100, 100}));
    EXPECT_NE(Designer->Form()->FindComponent("Table1"), nullptr);
    // The table is a non-visual component, so it is the one icon on the form. The palette's choice
    // is cleared after one placement.
    EXPECT_EQ(Designer->IconComponents().size(), 1u);
    EXPECT_EQ(Palette.GetChosenClass(), "");
}

}  // namespace
