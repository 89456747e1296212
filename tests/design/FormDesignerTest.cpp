// The designer's model without a window: shipped forms kept byte for byte, components placed
// and named as a designer names them, undo and redo of every change, and the object
// inspector's rows set through the property editors, one or several components at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Designer.h"
#include "design/DesignerFixture.h"
#include "platform/controls/Controls.h"
#include "platform/data/DBEngine.h"
#include "platform/design/DesignIntf.h"
#include "platform/design/FormFiles.h"

using namespace platform;
using namespace designer;

namespace {

using FormDesignerTest = testing_support::DesignerFixture;

// Scans the rows the inspector shows now, so a member row of a set property is found only while
// that set is expanded. An empty Member picks the property's own row rather than one of its member
// rows. If nothing matches, it records a non-fatal failure and returns a default row, so the test
// goes on and the checks that use that row fail as well.
TInspectorRow RowOf(const TDesigner& Designer, const String& Property, const String& Member = "") {
    for (const TInspectorRow& Row : Designer.InspectorRows())
        if (Row.Property == Property && Row.Member == Member)
            return Row;
    ADD_FAILURE() << "no inspector row " << Property << " " << Member;
    return {};
}

// Looks up through the form's FindComponent. A missing name is reported with the name, but null is
// still returned, so later calls receive null.
TComponent* Named(TDesigner& Designer, const String& Name) {
    TComponent* Component = Designer.Form()->FindComponent(Name);
    EXPECT_NE(Component, nullptr) << Name;
    return Component;
}

// Runs over each form that the fixture lists as shipped. Each one is reopened in the same
// designer, so the checks also cover replacing an open document.
TEST_F(FormDesignerTest, RoundTrip_ShippedFormsKeptByteForByte) {
    for (const String& Path : ShippedForms()) {
        SCOPED_TRACE(Path);
        Designer->Document().Open(Path);
        EXPECT_FALSE(Designer->Document().Modified());
        String Saved = File("saved.form");
        Designer->Document().SaveAs(Saved);
        // Opening and saving with no edit in between must give identical bytes.
        EXPECT_EQ(ReadTextFile(Saved), ReadTextFile(Path));
        // A change taken back leaves the file as it was, too.
        Designer->Select(Designer->ComponentAt({1, 1}));
        Designer->Place("TEdit", {4, 4, 60, 24});
        // The undo has to clear Modified and leave Document().Text() equal to the file again,
        // which shows that Text() is what a save would write.
        Designer->Undo();
        EXPECT_FALSE(Designer->Document().Modified());
        EXPECT_EQ(Designer->Document().Text(), ReadTextFile(Path));
    }
}

// Expected naming: the class name without its leading T, plus the lowest free number. Two grids
// become DBFilterGrid1 and DBFilterGrid2. Once DBFilterGrid1 is deleted, the next grid takes 1
// again rather than 3.
TEST_F(FormDesignerTest, Place_NamesAsADesignerDoesAndStoresWhatDiffersFromDefaults) {
    Designer->Document().Open(CustomersForm());
    TComponent* First = Designer->Place("TDBFilterGrid", {8, 340, 208, 400});
    // This rect has no extent, and the expected text for this grid has only Left = 16 and Top =
    // 340, with no size lines.
    TComponent* Second = Designer->Place("TDBFilterGrid", {16, 340, 16, 340});
    EXPECT_EQ(First->GetName(), "DBFilterGrid1");
    EXPECT_EQ(Second->GetName(), "DBFilterGrid2");
    // After Place, only the newly placed component is selected.
    EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Second});
    Designer->Select(First);
    Designer->DeleteSelection();
    EXPECT_EQ(Designer->Place("TDataSource", {})->GetName(), "DataSource1");
    EXPECT_EQ(Designer->Place("TDBFilterGrid", {})->GetName(), "DBFilterGrid1");

    const String& Text = Designer->Document().Text();
    EXPECT_NE(Text.find("  object DBFilterGrid2: TDBFilterGrid\n    Left = 16\n    Top = 340\n  end\n"),
              String::npos)
        << Text;
    // The data source placed with an empty rect is expected with no property lines at all.
    EXPECT_NE(Text.find("  object DataSource1: TDataSource\n  end\n"), String::npos) << Text;
    // What was there before keeps its lines.
    EXPECT_EQ(Text.rfind(ReadTextFile(CustomersForm()).substr(0, 200), 0), 0u);
}

// A step of an edit sequence, and what it is called in a failure's message.
struct TEditStep {
    const char* Name;
    // Each step selects what it acts on, so steps can follow one another in any order within a
    // sequence.
    std::function<void(TDesigner&)> Do;
};

const TEditStep PlaceEdit{"place an edit",
                          [](TDesigner& D) { D.Place("TEdit", {16, 300, 116, 321}); }};
const TEditStep MoveSearch{"move the search box", [](TDesigner& D) {
                               D.Select(Named(D, "Search"));
                               // Moves the selection by 5 on the first axis and -3 on the second.
                               D.MoveSelection(5, -3);
                           }};
const TEditStep ResizeGrid{"resize the grid", [](TDesigner& D) {
                               D.Select(Named(D, "Grid"));
                               D.ResizeSelection(-40, 12);
                           }};
const TEditStep SetMask{"set a title mask", [](TDesigner& D) {
                            D.Select(Named(D, "TitleSort"));
                            // Sets one of the four masks that the row's value list offers.
                            D.SetRowValue(RowOf(D, "ClickedTitleMask"), "%i: %t");
                        }};
const TEditStep AddSetMember{"add a set member", [](TDesigner& D) {
                                 D.Select(Named(D, "TitleSort"));
                                 // Expanding first is needed: the mcsShift member row only exists
                                 // in InspectorRows while MultiColumnSort is expanded.
                                 D.ToggleExpanded("MultiColumnSort");
                                 D.SetRowValue(RowOf(D, "MultiColumnSort", "mcsShift"), "True");
                             }};
const TEditStep DeleteCombos{"delete two combo boxes", [](TDesigner& D) {
                                 D.Select(Named(D, "SortCombo"));
                                 D.Select(Named(D, "FieldCombo"), true);
                                 D.DeleteSelection();
                             }};
// The Search control's DataSource refers to this component, so undoing this step also has to bring
// back that reference.
const TEditStep DeleteSource{"delete the data source others use", [](TDesigner& D) {
                                 D.Select(Named(D, "CustomerSource"));
                                 D.DeleteSelection();
                             }};
const TEditStep MoveTwo{"move two controls with the keys' step", [](TDesigner& D) {
                            D.SelectInRect({0, 0, 470, 30});
                            // Moves the rubber-band selection by one unit on the second axis.
                            D.MoveSelection(0, 1);
                        }};

// Each sequence starts from a freshly opened form. Every step must change the text, and undo has
// to walk back through each snapshot, then redo forward through them again.
TEST_F(FormDesignerTest, UndoRedo_EveryStepOfEachSequenceGoesBackAndForth) {
    const std::vector<std::vector<TEditStep>> Sequences = {
        {PlaceEdit},
        {MoveSearch, MoveSearch, ResizeGrid},
        {SetMask, AddSetMember},
        {DeleteCombos, PlaceEdit, SetMask},
        {DeleteSource, MoveTwo},
        {PlaceEdit, DeleteCombos, MoveTwo, SetMask, ResizeGrid},
    };
    for (const std::vector<TEditStep>& Steps : Sequences) {
        Designer->Document().Open(CustomersForm());
        // Texts[k] is the text after k steps. For three steps, Texts holds 4 entries, and the undo
        // loop checks Texts[2], Texts[1] and Texts[0].
        std::vector<String> Texts = {Designer->Document().Text()};
        String Trace;
        for (const TEditStep& Step : Steps) {
            Trace += String(Step.Name) + "; ";
            Step.Do(*Designer);
            EXPECT_NE(Designer->Document().Text(), Texts.back()) << Trace;
            Texts.push_back(Designer->Document().Text());
        }
        SCOPED_TRACE(Trace);
        // At counts down from size-1 to 1, which is safe for size_t because each sequence has at
        // least one step. Modified must stay true until the last undo reaches Texts[0].
        for (size_t At = Texts.size() - 1; At > 0; --At) {
            ASSERT_TRUE(Designer->Document().CanUndo());
            Designer->Undo();
            EXPECT_EQ(Designer->Document().Text(), Texts[At - 1]);
            EXPECT_EQ(Designer->Document().Modified(), At - 1 != 0);
        }
        EXPECT_FALSE(Designer->Document().CanUndo());
        for (size_t At = 1; At < Texts.size(); ++At) {
            ASSERT_TRUE(Designer->Document().CanRedo());
            Designer->Redo();
            EXPECT_EQ(Designer->Document().Text(), Texts[At]);
        }
        EXPECT_FALSE(Designer->Document().CanRedo());
        // A new change after an undo drops what could be redone.
        Designer->Undo();
        // After all redos, one undo leaves one step to redo. The new move must drop it.
        MoveSearch.Do(*Designer);
        EXPECT_FALSE(Designer->Document().CanRedo());
    }
}

// After the undo, the lookups and the inspector row show CustomerSource by name, with Search's
// DataSource row reading it again.
TEST_F(FormDesignerTest, UndoRedo_TheFormIsMadeAnewFromTheText) {
    Designer->Document().Open(CustomersForm());
    DeleteSource.Do(*Designer);
    Designer->Undo();
    // The references to the data source are back, resolved to the new one.
    auto* Source = Named(*Designer, "CustomerSource");
    Designer->Select(Named(*Designer, "Search"));
    EXPECT_EQ(RowOf(*Designer, "DataSource").Value, "CustomerSource");
    EXPECT_NE(Source, nullptr);
}

// A step whose form cannot be loaded (its table's database is gone) leaves the form, the
// position and so what Save writes where they were; once it loads, the step is taken.
TEST_F(FormDesignerTest, UndoRedo_AFailedLoadLeavesThePositionWithTheScreen) {
    Designer->Document().Open(CustomersForm());
    // Two moves give three snapshots: Texts[0] is the opened form and Texts[2] is the current one.
    std::vector<String> Texts = {Designer->Document().Text()};
    for (int I = 0; I < 2; ++I) {
        MoveSearch.Do(*Designer);
        Texts.push_back(Designer->Document().Text());
    }
    const String NotADatabase = File("not-a-database.db");
    // A plain text file stands in the place of the database. Pointing the DEMO alias at it makes
    // loading the form throw.
    std::ofstream(NotADatabase) << "no tables here\n";
    // Serializes the live form rather than reading Document().Text(). This tells the form on
    // screen apart from the document's position.
    auto Shown = [&] { return WriteFormText(Designer->Form()); };
    struct TStep {
        const char* Name;
        // A pointer to a member function, so that undo and redo run through one test body.
        void (TDesigner::*Take)();
        size_t From, To;  // indexes of Texts
    };
    // Undo goes from Texts[2] to Texts[1]. The redo case runs after the undo has succeeded, so it
    // goes from 1 back to 2.
    const TStep Steps[] = {{"undo", &TDesigner::Undo, 2, 1}, {"redo", &TDesigner::Redo, 1, 2}};
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.Name);
        const String Before = Shown();
        RegisterAlias("DEMO", deSQLite, NotADatabase);
        EXPECT_THROW((Designer.get()->*Step.Take)(), Exception);
        // The failed step must leave both the shown form and the document text where they were.
        EXPECT_EQ(Shown(), Before);
        EXPECT_EQ(Designer->Document().Text(), Texts[Step.From]);
        // Pointing the alias back at the fixture's database lets the same step load.
        RegisterAlias("DEMO", deSQLite, Database.Path());
        (Designer.get()->*Step.Take)();
        EXPECT_EQ(Designer->Document().Text(), Texts[Step.To]);
        EXPECT_NE(Shown(), Before);
    }
}

// The list must be the same four masks in a fixed order, whether the value is one of them ("%t
// (%i)"), a mask not in the list, or arbitrary text. Value shows exactly what was set.
TEST_F(FormDesignerTest, TitleMask_TheFourMasksInOrderWhateverTheValue) {
    Designer->Document().Open(CustomersForm());
    Designer->Select(Named(*Designer, "TitleSort"));
    const std::vector<String> Masks = {"%t (sorted)", "%t %s", "%t (%i)", "%i: %t"};
    for (const char* Value : {"%t %i", "%t (%i)", "anything"}) {
        Designer->SetRowValue(RowOf(*Designer, "ClickedTitleMask"), Value);
        TInspectorRow Row = RowOf(*Designer, "ClickedTitleMask");
        EXPECT_TRUE(Row.HasValueList);
        EXPECT_EQ(Row.Value, Value);
        EXPECT_EQ(Designer->RowValues(Row), Masks);
    }
}

TEST_F(FormDesignerTest, TitleMask_TypedTextStoredUnchanged) {
    Designer->Document().Open(CustomersForm());
    Designer->Select(Named(*Designer, "TitleSort"));
    // Leading and trailing spaces, an apostrophe and %% are all kept verbatim.
    const String Typed = "  %t -- it's %s0/%i1 %% ";
    Designer->SetRowValue(RowOf(*Designer, "ClickedTitleMask"), Typed);
    EXPECT_EQ(RowOf(*Designer, "ClickedTitleMask").Value, Typed);
    // In the form text the value is single-quoted, and the apostrophe inside is doubled: it's
    // becomes it''s.
    EXPECT_NE(Designer->Document().Text().find("ClickedTitleMask = '  %t -- it''s %s0/%i1 %% '"),
              String::npos);
}

TEST_F(FormDesignerTest, TitleMask_SeveralSelectedShowTheCommonValueAndAreSetAtOnce) {
    Designer->Document().Open(CustomersForm());
    // Place selects the new component, so the next Select without true replaces that selection.
    TComponent* Second = Designer->Place("TDBGridTitleSort", {});
    Designer->Select(Named(*Designer, "TitleSort"));
    Designer->Select(Second, true);
    TInspectorRow Row = RowOf(*Designer, "ClickedTitleMask");
    EXPECT_EQ(Row.Value, "");  // '%t %i' and the new one's own value differ
    // Even when the selected components differ, the row still offers the four masks.
    EXPECT_EQ(Designer->RowValues(Row).size(), 4u);
    Designer->SetRowValue(Row, "%t (sorted)");
    EXPECT_EQ(RowOf(*Designer, "ClickedTitleMask").Value, "%t (sorted)");
    for (const char* Name : {"TitleSort", "DBGridTitleSort1"}) {
        // Each component selected alone shows the value, which proves the one change reached both
        // of them.
        Designer->Select(Named(*Designer, Name));
        EXPECT_EQ(RowOf(*Designer, "ClickedTitleMask").Value, "%t (sorted)") << Name;
    }
    // One change set both: one undo takes both back.
    Designer->Undo();
    EXPECT_EQ(RowOf(*Designer, "ClickedTitleMask").Value, "");
}

// Each case must throw EDesignError with the exact message. The row must keep the value it had
// before, and the document must be neither modified nor undoable.
TEST_F(FormDesignerTest, Inspector_WrongInputRefusedAndTheOldValueStays) {
    struct TCase {
        const char* Component;
        const char* Property;
        const char* Value;
        const char* Message;
    };
    const TCase Cases[] = {
        {"Search", "Left", "3O4", "Invalid value '3O4' for property Left"},
        {"Search", "Width", "", "Invalid value '' for property Width"},
        {"Search", "AutoLocate", "alSometimes", "Invalid value 'alSometimes' for property AutoLocate"},
        {"Search", "DataSource", "NoSuchSource", "Invalid value 'NoSuchSource' for property DataSource"},
        {"Search", "DataSource", "Customers", "Invalid value 'Customers' for property DataSource"},
        {"TitleSort", "MultiColumnSort", "[mcsCtrl, mcsMeta]",
         "Invalid value '[mcsCtrl, mcsMeta]' for property MultiColumnSort"},
        {"Grid", "Color", "clPaleBlue", "Invalid value 'clPaleBlue' for property Color"},
    };
    Designer->Document().Open(CustomersForm());
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(String(Case.Property) + " = " + Case.Value);
        Designer->Select(Named(*Designer, Case.Component));
        // The row is taken before the attempt, so Row.Value is the value to compare against
        // afterwards.
        TInspectorRow Row = RowOf(*Designer, Case.Property);
        try {
            Designer->SetRowValue(Row, Case.Value);
            // This runs only if SetRowValue returned. An exception of another type than
            // EDesignError escapes and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const EDesignError& E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
        EXPECT_EQ(RowOf(*Designer, Case.Property).Value, Row.Value);
        EXPECT_FALSE(Designer->Document().Modified());
        EXPECT_FALSE(Designer->Document().CanUndo());
    }
}

TEST_F(FormDesignerTest, Inspector_RowsByKindOfProperty) {
    Designer->Document().Open(CustomersForm());
    Designer->Select(Named(*Designer, "Search"));
    TInspectorRow Source = RowOf(*Designer, "DataSource");
    EXPECT_TRUE(Source.HasValueList);
    EXPECT_EQ(Designer->RowValues(Source), std::vector<String>{"CustomerSource"});
    TInspectorRow Locate = RowOf(*Designer, "AutoLocate");
    EXPECT_EQ(Locate.Value, "alOnChange");
    EXPECT_TRUE(Locate.HasValueList);
    EXPECT_FALSE(RowOf(*Designer, "Left").HasValueList);

    Designer->Select(Named(*Designer, "Grid"));
    // Colour names are matched without regard to case, and the row shows them in their stored
    // spelling: clyellow becomes clYellow.
    Designer->SetRowValue(RowOf(*Designer, "Color"), "clyellow");
    EXPECT_EQ(RowOf(*Designer, "Color").Value, "clYellow");
    std::vector<String> Colours = Designer->RowValues(RowOf(*Designer, "Color"));
    EXPECT_EQ(Colours.front(), "clBlack");
    EXPECT_NE(std::find(Colours.begin(), Colours.end(), "clBtnFace"), Colours.end());

    Designer->Select(Named(*Designer, "Filter"));
    TInspectorRow Options = RowOf(*Designer, "FilterGridOptions");
    // A set row starts collapsed.
    EXPECT_TRUE(Options.IsSet);
    EXPECT_FALSE(Options.Expanded);
    Designer->ToggleExpanded("FilterGridOptions");
    EXPECT_EQ(RowOf(*Designer, "FilterGridOptions", "fgoCorrect").Value, "True");
    EXPECT_EQ(RowOf(*Designer, "FilterGridOptions", "fgoExceptions").Value, "False");
    Designer->SetRowValue(RowOf(*Designer, "FilterGridOptions", "fgoCorrect"), "False");
    // Clearing fgoCorrect rewrites the set's own row as a bracketed list with no spaces. The two
    // members left show what else was set, while fgoExceptions was already False.
    EXPECT_EQ(RowOf(*Designer, "FilterGridOptions").Value,
              "[fgoNonTableValueList,fgoStrictOperators]");
}

TEST_F(FormDesignerTest, Inspector_RenamesAComponentAndWhatReferToItFollows) {
    Designer->Document().Open(CustomersForm());
    Designer->Select(Named(*Designer, "Search"));
    // With one component selected, Name is the first row.
    ASSERT_EQ(Designer->InspectorRows().front().Property, "Name");
    EXPECT_EQ(Designer->InspectorRows().front().Value, "Search");
    // The refused names are one starting with a digit, one already used by another component, and
    // an empty one. None of them may mark the document modified.
    for (const char* Wrong : {"1Search", "Grid", ""}) {
        EXPECT_THROW(Designer->SetRowValue(RowOf(*Designer, "Name"), Wrong), Exception) << Wrong;
        EXPECT_FALSE(Designer->Document().Modified()) << Wrong;
    }
    Designer->SetRowValue(RowOf(*Designer, "Name"), "Finder");
    EXPECT_EQ(RowOf(*Designer, "Name").Value, "Finder");
    const String& Text = Designer->Document().Text();
    // The rename also rewrites the RelatedComponent reference that points at the component, not
    // only the object line.
    EXPECT_NE(Text.find("    RelatedComponent = Finder\n"), String::npos) << Text;
    EXPECT_NE(Text.find("  object Finder: TDBLocateEdit\n"), String::npos) << Text;
    Designer->Undo();
    // One undo restores the whole file text, both the object line and the reference.
    EXPECT_EQ(Designer->Document().Text(), ReadTextFile(CustomersForm()));
    EXPECT_EQ(RowOf(*Designer, "Name").Value, "Search");
    // Several selected have no name row.
    Designer->Select(Named(*Designer, "Grid"), true);
    EXPECT_NE(Designer->InspectorRows().front().Property, "Name");
}

TEST_F(FormDesignerTest, Selection_ClickShiftClickAndRubberBand) {
    Designer->Document().Open(CustomersForm());
    TComponent* Search = Named(*Designer, "Search");
    EXPECT_EQ(Designer->ComponentAt({310, 12}), Search);
    // A point with no control under it gives the form itself.
    EXPECT_EQ(Designer->ComponentAt({600, 340}), Designer->Form());
    TComponent* Customers = Named(*Designer, "Customers");
    TRect Icon = Designer->ComponentRect(Customers);
    // A non-visual component is hit through the rect that ComponentRect gives for it.
    EXPECT_EQ(Designer->ComponentAt({Icon.Left + 2, Icon.Top + 2}), Customers);

    Designer->Select(Search);
    Designer->Select(Named(*Designer, "SortCombo"), true);
    EXPECT_EQ(Designer->Selection().size(), 2u);
    Designer->Select(Search, true);
    EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Named(*Designer, "SortCombo")});
    // The corners are given in reverse order and the rect still selects. It replaces the earlier
    // selection of SortCombo.
    Designer->SelectInRect({470, 30, 0, 0});
    EXPECT_EQ(Designer->Selection().size(), 3u);  // the combo boxes and the search box
    Designer->ClearSelection();
    // Clearing leaves the form as the only selected component.
    EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Designer->Form()});
}

TEST_F(FormDesignerTest, Files_UnreadableFormOpensNothingAndSaysWhere) {
    Designer->Document().Open(CustomersForm());
    String Bad = File("bad.form");
    // The 3O0 on the second line has a letter in it, so reading that line fails.
    std::ofstream(Bad) << "object F: TForm\n  Width = 3O0\nend\n";
    try {
        Designer->Document().Open(Bad);
        ADD_FAILURE() << "opened";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message().rfind(Bad + ": Line 2", 0), 0u) << E.Message();
    }
    // The failed open leaves the earlier document open, with its components still there.
    EXPECT_EQ(Designer->Document().FileName(), CustomersForm());
    EXPECT_NE(Named(*Designer, "Search"), nullptr);
}

TEST_F(FormDesignerTest, Files_SavedFormReadsBackAndIsUnmodified) {
    Designer->Document().New();
    EXPECT_FALSE(Designer->Document().Modified());
    TComponent* Source = Designer->Place("TDataSource", {});
    TComponent* Edit = Designer->Place("TDBLocateEdit", {10, 20, 10, 20});
    // DBLocateEdit1 was just placed and is the only selection, so this row belongs to it.
    Designer->SetRowValue(RowOf(*Designer, "DataSource"), Source->GetName());
    EXPECT_TRUE(Designer->Document().Modified());
    String Path = File("new.form");
    Designer->Document().SaveAs(Path);
    // SaveAs clears Modified.
    EXPECT_FALSE(Designer->Document().Modified());
    String Saved = ReadTextFile(Path);
    EXPECT_NE(Saved.find("  object DBLocateEdit1: TDBLocateEdit\n    Left = 10\n    Top = 20\n"),
              String::npos)
        << Saved;
    EXPECT_NE(Saved.find("    DataSource = DataSource1\n"), String::npos) << Saved;
    EXPECT_EQ(Edit->GetName(), "DBLocateEdit1");
    Designer->Document().Open(Path);
    Designer->Document().SaveAs(Path);
    // Reopening and saving again must reproduce the same bytes.
    EXPECT_EQ(ReadTextFile(Path), Saved);

    // A save that fails keeps the changes with the user and the file as it was.
    Designer->Select(Named(*Designer, "DBLocateEdit1"));
    Designer->MoveSelection(1, 0);
    const String Folder = Database.Directory();
    try {
        // Saving to a folder's path has to fail with "Cannot write" and the path.
        Designer->Document().SaveAs(Folder);
        ADD_FAILURE() << "saved over a folder";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Cannot write " + Folder);
    }
    // After the failure the edit stays unsaved, and FileName keeps the last path that was saved.
    EXPECT_TRUE(Designer->Document().Modified());
    EXPECT_EQ(Designer->Document().FileName(), Path);
    EXPECT_TRUE(std::filesystem::is_directory(Folder));
    // No file named after the folder with .part added may remain, and the earlier saved file keeps
    // its content.
    EXPECT_FALSE(std::filesystem::exists(Folder + ".part"));
    EXPECT_EQ(ReadTextFile(Path), Saved);
}

}  // namespace
