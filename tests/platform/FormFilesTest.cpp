// Reading and writing form files with the platform's own classes.
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Input.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/TypInfo.h"
#include "platform/data/DBTables.h"
#include "platform/design/FormFiles.h"
#include "support/TempDatabase.h"

using namespace platform;
using testing_support::TempDatabase;

namespace {

// The form every FormFilesTest reads, written exactly as WriteFormText writes it so that the round
// trip can compare whole texts. Orders names CustomerSource before that object appears, Search is
// declared inside Grid, and every DBPATH is replaced through WithPath with the fixture database's
// path before reading.
const char* Form =
    "object CustomerForm: TForm\n"
    "  Left = 10\n"
    "  Top = 20\n"
    "  Width = 640\n"
    "  Height = 480\n"
    "  Align = alNone\n"
    "  Anchors = [akLeft, akTop]\n"
    "  Visible = True\n"
    "  Enabled = True\n"
    "  Color = -2147483633\n"
    "  ParentFont = True\n"
    "  Caption = 'O''Brien'#232's customers'\n"
    "  object Orders: TTable\n"
    "    Active = True\n"
    "    Filter = ''\n"
    "    Filtered = False\n"
    "    FilterOptions = []\n"
    "    DatabaseName = 'DBPATH'\n"
    "    TableName = 'orders'\n"
    "    IndexFieldNames = 'CustNo;OrderNo'\n"
    "    MasterSource = CustomerSource\n"
    "    MasterFields = 'CustNo'\n"
    "  end\n"
    "  object Customers: TTable\n"
    "    Active = True\n"
    "    Filter = 'CustNo > 0'\n"
    "    Filtered = True\n"
    "    FilterOptions = [foCaseInsensitive]\n"
    "    DatabaseName = 'DBPATH'\n"
    "    TableName = 'customer'\n"
    "    IndexFieldNames = ''\n"
    "    MasterSource = nil\n"
    "    MasterFields = ''\n"
    "  end\n"
    "  object CustomerSource: TDataSource\n"
    "    DataSet = Customers\n"
    "  end\n"
    "  object Lookup: TQuery\n"
    "    Active = False\n"
    "    Filter = ''\n"
    "    Filtered = False\n"
    "    FilterOptions = []\n"
    "    DatabaseName = 'DBPATH'\n"
    "    SQL = (\n"
    "      'SELECT *'\n"
    "      'FROM customer')\n"
    "  end\n"
    "  object Grid: TStringGrid\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    Width = 300\n"
    "    Height = 200\n"
    "    Align = alNone\n"
    "    Anchors = [akLeft, akTop]\n"
    "    Visible = True\n"
    "    Enabled = True\n"
    "    Color = -2147483643\n"
    "    ParentFont = True\n"
    "    ColCount = 5\n"
    "    RowCount = 3\n"
    "    FixedCols = 1\n"
    "    FixedRows = 1\n"
    "    DefaultColWidth = 64\n"
    "    DefaultRowHeight = 21\n"
    "    Options = [goFixedVertLine, goFixedHorzLine, goColSizing]\n"
    "    object Search: TEdit\n"
    "      Left = 2\n"
    "      Top = 2\n"
    "      Width = 121\n"
    "      Height = 21\n"
    "      Align = alNone\n"
    "      Anchors = [akLeft, akTop]\n"
    "      Visible = False\n"
    "      Enabled = True\n"
    "      Color = -2147483643\n"
    "      ParentFont = True\n"
    "      Text = ''\n"
    "    end\n"
    "  end\n"
    "end\n";

// Replaces each DBPATH in Text with Path, searching again from the start after every replacement;
// 6 is the length of DBPATH. Expected messages go through it as well, so errors that echo the
// database name compare equal.
std::string WithPath(std::string Text, const std::string& Path) {
    for (size_t At; (At = Text.find("DBPATH")) != std::string::npos;)
        Text.replace(At, 6, Path);
    return Text;
}

class FormFilesTest : public ::testing::Test {
  protected:
    // Builds a database whose orders index on (CustNo, OrderNo) serves the detail's
    // IndexFieldNames. Customer 1 has only order 10 and customer 2 has orders 11 and 12, so the
    // count of detail rows shows which master record is current.
    FormFilesTest()
        : Db("CREATE TABLE customer (CustNo INTEGER PRIMARY KEY, Name TEXT);"
             "CREATE TABLE orders (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER);"
             "CREATE INDEX orders_cust ON orders (CustNo, OrderNo);"
             "INSERT INTO customer VALUES (1, 'A'), (2, 'B');"
             "INSERT INTO orders VALUES (10, 1), (11, 2), (12, 2);") {}
    // Declared before Application, so it is built first and destroyed after Application.
    TempDatabase Db;
    // The owner handed to ReadFormText; the bad-form tests check that its ComponentCount falls
    // back to 0 after every failed read, so nothing a failed read made stays attached to it.
    TComponent Application{nullptr};
};

}  // namespace

// Reading and writing again must give back the same bytes, including the doubled quote and #232 in
// the caption and the parenthesised SQL lines.
TEST_F(FormFilesTest, RoundTripGivesTheSameText) {
    std::string Text = WithPath(Form, Db.Path());
    // The root is owned by Application, so deleting it also removes it from Application's
    // components.
    TComponent* Root = ReadFormText(Text, &Application);
    EXPECT_EQ(WriteFormText(Root), Text);
    delete Root;
}

TEST_F(FormFilesTest, ReadingMakesLinksOpensAfterLoadingAndNestsControls) {
    auto* Root = dynamic_cast<TForm*>(ReadFormText(WithPath(Form, Db.Path()), &Application));
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Root->GetOwner(), &Application);
    // The caption's pieces join into one string: '' becomes a single quote and #232 becomes the
    // byte 0xE8 between the quoted parts.
    EXPECT_EQ(Root->GetText(), "O'Brien\xE8s customers");
    auto* Orders = dynamic_cast<TTable*>(Root->FindComponent("Orders"));
    auto* Source = dynamic_cast<TDataSource*>(Root->FindComponent("CustomerSource"));
    ASSERT_NE(Orders, nullptr);
    // The detail was read before its master source existed, and opened after all loaded.
    EXPECT_EQ(Orders->GetMasterSource(), Source);
    // Active = True is only acted on after the whole form is loaded, so the link to CustomerSource
    // is already in place when the detail opens.
    EXPECT_TRUE(Orders->GetActive());
    // One detail row means the master stands on customer 1, which owns only order 10; customer 2
    // would give 2 rows.
    EXPECT_EQ(Orders->RecordCount(), 1);
    EXPECT_FALSE(Orders->GetComponentState().Contains(csLoading));
    auto* Query = dynamic_cast<TQuery*>(Root->FindComponent("Lookup"));
    // Each quoted string of the SQL list becomes one line, and GetText ends every line with a
    // newline, the last one included.
    EXPECT_EQ(Query->GetSQL()->GetText(), "SELECT *\nFROM customer\n");
    auto* Grid = dynamic_cast<TStringGrid*>(Root->FindComponent("Grid"));
    auto* Search = dynamic_cast<TEdit*>(Root->FindComponent("Search"));
    // Nesting in the text sets the parent only: Root's FindComponent still finds Search, so Root
    // owns it even though Grid is its parent.
    EXPECT_EQ(Search->GetParent(), Grid);
    EXPECT_EQ(Grid->GetParent(), Root);
    EXPECT_EQ(Grid->GetOptions(), (TGridOptions{goFixedVertLine, goFixedHorzLine, goColSizing}));
    delete Root;
}

TEST_F(FormFilesTest, DesigningFormsAreDesigningThroughout) {
    // The third argument reads the form for design; csDesigning is checked on the root and on a
    // child to show it reaches the components read inside the form.
    TComponent* Root = ReadFormText(WithPath(Form, Db.Path()), &Application, true);
    EXPECT_TRUE(Root->GetComponentState().Contains(csDesigning));
    EXPECT_TRUE(Root->FindComponent("Grid")->GetComponentState().Contains(csDesigning));
    delete Root;
}

// Each case replaces From with To in the good form. It expects an EFormFileError whose message
// numbers the lines of the form text from 1, and it expects Application to be left with no
// components. Errors found while opening a table point to the object's first line (13 for Orders).
// Range errors are raised before the control's own setter runs.
TEST_F(FormFilesTest, BadFormsNameTheLineAndLeaveNothingBehind) {
    struct Case {
        std::string From;  // replaced in the good form by To
        std::string To;
        std::string Message;
    } Cases[] = {
        {"object Lookup: TQuery", "object Lookup: TNoSuchClass",
         "Line 38: unknown class TNoSuchClass of Lookup"},
        {"    TableName = 'customer'", "    TableNam = 'customer'",
         "Line 30: Customers.TableNam: unknown property of TTable"},
        {"    ColCount = 5", "    ColCount = 'five'", "Line 59: Grid.ColCount: a number expected"},
        {"    Active = True\n    Filter = 'CustNo > 0'", "    Active = Yes\n    Filter = 'CustNo > 0'",
         "Line 25: Customers.Active: True or False expected"},
        {"    DataSet = Customers", "    DataSet = Clients",
         "Line 36: CustomerSource.DataSet: unknown component Clients"},
        {"    DataSet = Customers", "    DataSet = Grid",
         "Line 36: CustomerSource.DataSet: Invalid value for property DataSet: a TStringGrid is "
         "not of the property's class"},
        {"    Options = [goFixedVertLine, goFixedHorzLine, goColSizing]",
         "    Options = [goFixedVertLine, goSideways]",
         "Line 65: Grid.Options: goSideways is not a member of TGridOptions"},
        {"    FixedCols = 1", "    FixedCols = 7",
         "Line 61: Grid.FixedCols: Fixed column count must be less than column count"},
        {"object Grid: TStringGrid", "object Orders: TStringGrid",
         "Line 48: A component named Orders already exists"},
        {"      Text = ''\n    end\n  end\nend\n", "      Text = ''\n    end\n  end\n",
         "Line 1: object CustomerForm has no end"},
        // The end of an inner object is missing: the objects after it seem to be its own,
        // and the file ends with the form open; the indentation names the right one.
        {"    MasterFields = 'CustNo'\n  end\n", "    MasterFields = 'CustNo'\n",
         "Line 13: object Orders has no end"},
        {"      Text = ''\n    end\n", "      Text = ''\n", "Line 66: object Search has no end"},
        {"  Width = 640", "  Width = 16O", "Line 4: CustomerForm.Width: 16O is not a number"},
        {"  Width = 640", "  Width = $28O", "Line 4: CustomerForm.Width: $28O is not a number"},
        // Values the property cannot hold are refused before the control is asked.
        {"    RowCount = 3", "    RowCount = 2000000000",
         "Line 60: Grid.RowCount: Invalid value for property RowCount: 2000000000 is not "
         "within 1..10000"},
        {"  Width = 640", "  Width = 99999999999",
         "Line 4: CustomerForm.Width: Invalid value for property Width: 99999999999 is not "
         "within 0..32767"},
        {"    Left = 8", "    Left = -40000",
         "Line 49: Grid.Left: Invalid value for property Left: -40000 is not within "
         "-32767..32767"},
        {"    ColCount = 5", "    ColCount = 0",
         "Line 59: Grid.ColCount: Invalid value for property ColCount: 0 is not within 1..256"},
        {"    TableName = 'orders'", "    TableName = 'orders", "Line 19: unterminated string"},
        {"    TableName = 'orders'", "    TableName = 'nothing'",
         "Line 13: Orders: Table 'nothing' does not exist in database 'DBPATH'"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.To);
        std::string Text = WithPath(Form, Db.Path());
        std::string From = WithPath(C.From, Db.Path());
        // Asserting that From is present keeps a case from silently reading the unchanged good
        // form.
        size_t At = Text.find(From);
        ASSERT_NE(At, std::string::npos);
        Text.replace(At, From.size(), WithPath(C.To, Db.Path()));
        try {
            ReadFormText(Text, &Application);
            // Reached only if the bad text was read without an exception.
            ADD_FAILURE() << "read";
        } catch (const EFormFileError& E) {
            EXPECT_EQ(E.Message(), WithPath(C.Message, Db.Path()));
        }
        // Also covers failures late in the read, such as the missing table, which is found only
        // when Orders opens after loading: the objects already made must be freed as well.
        EXPECT_EQ(Application.ComponentCount(), 0);
    }
}

// Objects nested Depth levels deep, each on a line of its own (indented up to a point).
std::string NestedForm(int Depth) {
    // Indentation stops growing at 80 spaces. Without that cap, 200000 levels would need about
    // 200000²/2 = 2·10¹⁰ spaces; with it, the text grows linearly with the depth.
    auto Indent = [](int Level) {
        return std::string(static_cast<size_t>(std::min(Level, 80)), ' ');
    };
    // The form itself is level 1, so Depth 64 gives the form plus Edit1 to Edit63.
    std::string Text = "object Form: TForm\n";
    for (int Level = 1; Level < Depth; ++Level)
        Text += Indent(Level) + "object Edit" + std::to_string(Level) + ": TEdit\n";
    // Writes one end per open object, from the deepest level up to the form's at indentation 0.
    for (int Level = Depth - 1; Level >= 0; --Level)
        Text += Indent(Level) + "end\n";
    return Text;
}

TEST_F(FormFilesTest, NestingIsLimitedTo64LevelsWithoutRecursion) {
    TComponent* Root = ReadFormText(NestedForm(64), &Application);
    // All 63 edits are owned by the root, whatever their parents.
    EXPECT_EQ(Root->ComponentCount(), 63);
    delete Root;
    // A file far deeper than any stack could parse recursively is refused at level 65.
    for (int Depth : {65, 200000}) {
        SCOPED_TRACE(Depth);
        try {
            ReadFormText(NestedForm(Depth), &Application);
            ADD_FAILURE() << "read";
        } catch (const EFormFileError& E) {
            EXPECT_EQ(E.Message(), "Line 65: objects nested deeper than 64 levels");
        }
        EXPECT_EQ(Application.ComponentCount(), 0);
    }
}

// A form of labelled fields in a panel above a grid, with a status bar, as a program
// lays it out.
TForm* LayoutForm() {
    // Builds in code what LayoutControlsRoundTrip writes and reads back. NameEdit is made before
    // NameLabel so that the label can take it as its focus control. The second status panel gets
    // no width, so it keeps the default, which the writer prints as 50.
    auto* Root = new TForm(nullptr);
    Root->SetName("Browser");
    Root->SetBounds(0, 0, 400, 300);
    auto* Fields = new TPanel(Root);
    Fields->SetName("Fields");
    Fields->SetParent(Root);
    Fields->SetAlign(alTop);
    Fields->SetBevelOuter(bvLowered);
    auto* Name = new TEdit(Root);
    Name->SetName("NameEdit");
    Name->SetParent(Fields);
    Name->SetBounds(60, 8, 330, 21);
    Name->SetAnchors({akLeft, akTop, akRight});
    auto* Label = new TLabel(Root);
    Label->SetName("NameLabel");
    Label->SetParent(Fields);
    Label->SetBounds(8, 10, 40, 14);
    Label->SetCaption("&Name:");
    Label->SetAlignment(taRightJustify);
    Label->SetFocusControl(Name);
    auto* Grid = new TStringGrid(Root);
    Grid->SetName("Grid");
    Grid->SetParent(Root);
    Grid->SetAlign(alClient);
    auto* Bar = new TStatusBar(Root);
    Bar->SetName("Bar");
    Bar->SetParent(Root);
    TStatusPanel* Count = Bar->GetPanels()->Add();
    Count->SetText("12 customers");
    Count->SetWidth(120);
    Bar->GetPanels()->Add()->SetText("Sorted by 'City'");
    return Root;
}

TEST_F(FormFilesTest, LayoutControlsRoundTripWithTheirAlignmentAnchorsAndPanels) {
    std::unique_ptr<TForm> Made(LayoutForm());
    String Text = WriteFormText(Made.get());
    // Collections are written between < and > as item ... end blocks, with quotes inside text
    // doubled; the second panel's unset width appears as 50.
    EXPECT_NE(Text.find("    Panels = <\n"
                        "      item\n"
                        "        Text = '12 customers'\n"
                        "        Width = 120\n"
                        "      end\n"
                        "      item\n"
                        "        Text = 'Sorted by ''City'''\n"
                        "        Width = 50\n"
                        "      end>\n"),
              String::npos)
        << Text;
    // The text written is read back and must write out the same again.
    std::unique_ptr<TComponent> Read(ReadFormText(Text, &Application));
    EXPECT_EQ(WriteFormText(Read.get()), Text);

    auto* Form = dynamic_cast<TForm*>(Read.get());
    auto* Name = dynamic_cast<TEdit*>(Form->FindComponent("NameEdit"));
    auto* Label = dynamic_cast<TLabel*>(Form->FindComponent("NameLabel"));
    auto* Grid = dynamic_cast<TStringGrid*>(Form->FindComponent("Grid"));
    auto* Bar = dynamic_cast<TStatusBar*>(Form->FindComponent("Bar"));
    ASSERT_TRUE(Name && Label && Grid && Bar);
    EXPECT_EQ(Label->GetFocusControl(), Name);
    EXPECT_EQ(Label->GetCaption(), "&Name:");
    ASSERT_EQ(Bar->GetPanels()->Count(), 2);
    EXPECT_EQ(Bar->GetPanels()->Items(1)->GetText(), "Sorted by 'City'");
    EXPECT_EQ(Name->GetAnchors(), (TAnchors{akLeft, akTop, akRight}));
    // Bounds (60, 8, 330, 21) give right 60 + 330 = 390 and bottom 8 + 21 = 29.
    EXPECT_EQ(Name->BoundsRect(), (TRect{60, 8, 390, 29}));
    // In a 400 x 300 form, the top-aligned panel takes 41 pixels and the status bar 19 (300 -
    // 281); the client-aligned grid gets what lies between.
    EXPECT_EQ(Grid->BoundsRect(), (TRect{0, 41, 400, 281}));

    // The form read lays itself out as the one made: anchors keep the file's distances.
    TInput Input(*Form);
    // At 600 x 400, Name, anchored left and right, keeps its right gap of 10 (400 - 390), so its
    // right edge becomes 590. The grid runs from 41 down to 400 - 19 = 381, and the bar takes 381
    // to 400.
    Input.Resize(600, 400);
    EXPECT_EQ(Name->BoundsRect(), (TRect{60, 8, 590, 29}));
    EXPECT_EQ(Grid->BoundsRect(), (TRect{0, 41, 600, 381}));
    EXPECT_EQ(Bar->BoundsRect(), (TRect{0, 381, 600, 400}));
    // Alt+N is the accelerator of the label's "&Name:", and it focuses the label's FocusControl
    // read from the file.
    Input.TypeChar('n', {ssAlt});
    EXPECT_TRUE(Name->Focused());
}

// The text comes from the writer, so messages are matched by substring and do not depend on which
// line each case falls on.
TEST_F(FormFilesTest, BadCollectionItemsAndLayoutValuesNameWhatIsWrong) {
    std::unique_ptr<TForm> Made(LayoutForm());
    const String Text = WriteFormText(Made.get());
    struct Case {
        String From, To, Message;
    } Cases[] = {
        {"        Width = 120", "        Width = -1",
         "Bar.Panels[0].Width: Invalid value for property Width: -1 is not within 0..32767"},
        {"        Width = 120", "        Colour = 120",
         "Bar.Panels[0].Colour: unknown property of TStatusPanel"},
        {"      item\n        Text = 'Sorted", "      items\n        Text = 'Sorted",
         "'item' or '>' expected"},
        {"      end>", "      end", "'item' or '>' expected"},
        {"    Panels = <", "    Panels = 'none'\n    SimpleText = <",
         "Bar.Panels: a collection expected"},
        {"    Align = alClient", "    Align = alMiddle",
         "Grid.Align: alMiddle is not a value of TAlign"},
        {"    FocusControl = NameEdit", "    FocusControl = Bar2",
         "NameLabel.FocusControl: unknown component Bar2"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.To);
        // Each case edits a fresh copy of the written text, so one case never sees another's
        // change.
        String Bad = Text;
        size_t At = Bad.find(C.From);
        ASSERT_NE(At, String::npos);
        Bad.replace(At, C.From.size(), C.To);
        try {
            ReadFormText(Bad, &Application);
            ADD_FAILURE() << "read";
        } catch (const EFormFileError& E) {
            EXPECT_NE(E.Message().find(C.Message), String::npos) << E.Message();
        }
        EXPECT_EQ(Application.ComponentCount(), 0);
    }
}

// A component whose property fails with whatever a test asks for, counting the living ones.
class TFailingComponent : public TComponent {
  public:
    // Living rises on every construction and falls on every destruction, so it shows whether a
    // failed read freed each instance, including ones read completely before the failure.
    explicit TFailingComponent(TComponent* Owner) : TComponent(Owner) { ++Living; }
    ~TFailingComponent() override { --Living; }
    int GetFailure() const { return 0; }
    // Kinds 1 to 3 throw three unrelated exception types; any other value is accepted and changes
    // nothing.
    void SetFailure(int Kind) {
        if (Kind == 1)
            throw std::bad_alloc();
        if (Kind == 2)
            throw std::runtime_error("the disk went away");
        if (Kind == 3)
            throw 42;
    }
    static inline int Living = 0;
};

TEST_F(FormFilesTest, FailuresOfAnyTypeFreeTheFormAndPassOnAsFormErrors) {
    // The static local registers the class once per process, so repeated runs of this test do not
    // register it twice.
    static const bool Registered = [] {
        TClassBuilder<TFailingComponent>("TFailingComponent", "TComponent")
            .Property("Failure", IntegerType(), &TFailingComponent::GetFailure,
                      &TFailingComponent::SetFailure);
        return true;
    }();
    ASSERT_TRUE(Registered);
    struct Case {
        int Kind;
        std::string Message;
    } Cases[] = {
        {1, "Line 5: Second.Failure: out of memory"},
        {2, "Line 5: Second.Failure: the disk went away"},
        {3, "Line 5: Second.Failure: unknown failure"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Kind);
        std::string Text =
            "object Form: TForm\n"
            "  object First: TFailingComponent\n"
            "  end\n"
            "  object Second: TFailingComponent\n"
            "    Failure = " +
            std::to_string(C.Kind) +
            "\n"
            "  end\n"
            "end\n";
        try {
            ReadFormText(Text, &Application);
            ADD_FAILURE() << "read";
        } catch (const EFormFileError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        // Both First, which was complete, and Second must be gone after the failure.
        EXPECT_EQ(Application.ComponentCount(), 0);
        EXPECT_EQ(TFailingComponent::Living, 0);
    }
}

TEST(PropertyText, EnumerationsAndSetsAreSpelledOneWay) {
    TTypeInfo Options = SetType("TOptions", {"opOne", "opTwo", "opThree"});
    TTypeInfo Kind = EnumType("TKind", {"kA", "kB"});
    // Bits map to members in declaration order: 0b101 sets bits 0 and 2, giving opOne and opThree;
    // the optional third argument changes the separator.
    EXPECT_EQ(SetToText(Options, 0b101), "[opOne, opThree]");
    EXPECT_EQ(SetToText(Options, 0b101, ","), "[opOne,opThree]");
    EXPECT_EQ(SetToText(Options, 0), "[]");
    // Parsing ignores case, spaces and the order of members, and still gives 0b101.
    EXPECT_EQ(SetFromText(Options, " [ opthree , OPONE ] "), 0b101);
    EXPECT_EQ(SetFromText(Options, "[]"), 0);
    // A missing bracket, an empty member, an unknown name or an unclosed list each throw
    // EConvertError.
    for (const char* Bad : {"opOne", "[opOne,,opTwo]", "[opFour]", "[opOne"})
        EXPECT_THROW(SetFromText(Options, Bad), EConvertError) << Bad;
    EXPECT_EQ(EnumToText(Kind, 1), "kB");
    // A value outside the enumeration is written as its number.
    EXPECT_EQ(EnumToText(Kind, 7), "7");
    EXPECT_EQ(EnumFromText(Kind, " KA "), 0);
    // An unknown enumeration name gives -1 instead of throwing, unlike a bad set.
    EXPECT_EQ(EnumFromText(Kind, "kC"), -1);
    // Boolean behaves as an enumeration with False = 0 and True = 1; its names are found without
    // regard to case.
    EXPECT_EQ(EnumFromText(BooleanType(), "true"), 1);
    EXPECT_EQ(EnumToText(BooleanType(), 0), "False");
}

TEST(ClassRegistry, DescribesPlatformClassesAndTheirDescendants) {
    // Class and property names are looked up without regard to case.
    const TClassInfo* Table = FindClassInfo("ttable");
    ASSERT_NE(Table, nullptr);
    EXPECT_TRUE(Table->InheritsFrom(FindClassInfo("TDataSet")));
    EXPECT_NE(Table->FindProperty("databasename"), nullptr);
    EXPECT_EQ(Table->FindProperty("Nothing"), nullptr);
    class TMyEdit : public TEdit {
      public:
        using TEdit::TEdit;
    };
    TMyEdit Edit(nullptr);
    // A class that was never registered is described by its nearest registered ancestor.
    EXPECT_EQ(ClassInfoOf(&Edit), FindClassInfo("TEdit"));
    // TControl is described, but it cannot be created from a form file.
    EXPECT_FALSE(FindClassInfo("TControl")->CanCreate());
}

TEST(CollectionProperty, SettingACollectionCopiesTheItemsOfAnother) {
    TStatusBar From(nullptr);
    TStatusBar To(nullptr);
    From.GetPanels()->Add()->SetText("Ready");
    TStatusPanel* Second = From.GetPanels()->Add();
    Second->SetText("3 records");
    Second->SetWidth(80);
    To.GetPanels()->Add()->SetText("Old");
    const TPropertyInfo* Panels = ClassInfoOf(&To)->FindProperty("Panels");
    ASSERT_NE(Panels, nullptr);
    // Setting the collection replaces To's items with copies of From's: "Old" is gone, and texts
    // and widths match.
    Panels->Set(&To, Panels->Get(&From));
    ASSERT_EQ(To.GetPanels()->Count(), 2);
    EXPECT_EQ(To.GetPanels()->Items(0)->GetText(), "Ready");
    EXPECT_EQ(To.GetPanels()->Items(1)->GetText(), "3 records");
    EXPECT_EQ(To.GetPanels()->Items(1)->GetWidth(), 80);
    // Setting a collection to itself must neither clear it nor duplicate its items.
    Panels->Set(&To, Panels->Get(&To));  // itself: nothing changes
    EXPECT_EQ(To.GetPanels()->Count(), 2);
}

TEST_F(FormFilesTest, CollectionsWithinCollectionsCountTowardTheNestingLimit) {
    // Items hold no collections here, but the reader cannot know that before it has read
    // them: the depth is limited while the text is read.
    String Text = "object F: TStatusBar\n";
    for (int I = 0; I < 70; ++I)
        Text += "  Panels = <\n  item\n";
    Text += "  Text = ''\n";
    for (int I = 0; I < 70; ++I)
        Text += "  end>\n";
    Text += "end\n";
    try {
        ReadFormText(Text, &Application);
        ADD_FAILURE() << "read";
    } catch (const EFormFileError& E) {
        EXPECT_EQ(E.Message(), "Line 128: objects nested deeper than 64 levels");
    }
    EXPECT_EQ(Application.ComponentCount(), 0);
}
