// Title masks, and marking and restoring the titles of data grids.
#include "TitleSortFixture.h"

using namespace titlesort_test;

namespace {

// The four parts of a column title that marking changes; the defaulted == lets EXPECT_EQ compare
// all four at once, and << lets a failed check print both looks, with the font style shown as its
// bit value.
struct TLook {
    TColor Color;
    TColor FontColor;
    TFontStyles FontStyle;
    String Caption;
    friend bool operator==(const TLook&, const TLook&) = default;
    friend std::ostream& operator<<(std::ostream& Out, const TLook& L) {
        return Out << "{" << L.Color << ", " << L.FontColor << ", " << int(L.FontStyle.Bits())
                   << ", \"" << L.Caption << "\"}";
    }
};

// Reads the look straight from the column's title, so each check sees what the grid would show.
TLook LookOf(const TColumn* Column) {
    const TColumnTitle* Title = Column->GetTitle();
    return {Title->GetColor(), Title->GetFont()->GetColor(), Title->GetFont()->GetStyle(),
            Title->GetCaption()};
}

void SetLook(TColumn* Column, const TLook& Look) {
    TColumnTitle* Title = Column->GetTitle();
    Title->SetColor(Look.Color);
    Title->GetFont()->SetColor(Look.FontColor);
    Title->GetFont()->SetStyle(Look.FontStyle);
    Title->SetCaption(Look.Caption);
}

// Every test here starts with a customer table and the grid "Grid1", which has persistent columns
// for Name, City and Zip in that order.
class TitleLooks : public TitleSortFixture {
  protected:
    void SetUp() override {
        TitleSortFixture::SetUp();
        Table = MakeTable("customer");
        Source = MakeSource(Table);
        Grid = MakeGrid(Source, {"Name", "City", "Zip"}, "Grid1");
        Name = ColumnOf(Grid, "Name");
        City = ColumnOf(Grid, "City");
        Zip = ColumnOf(Grid, "Zip");
    }

    // Every look on, in colours no title has by itself.
    void UseAllLooks(const String& Mask) {
        TitleSort->SetClickedTitleColor(clAqua);
        TitleSort->SetClickedTitleFontColor(clRed);
        TitleSort->SetClickedTitleFontStyle({fsBold, fsUnderline});
        TitleSort->SetUseClickedTitleColor(true);
        TitleSort->SetClickedTitleMask(Mask);
    }

    // Gives nullptr when the component keeps no title state for G, and otherwise gives the record
    // it keeps in OldTitleStates at the index that FindOldTitleState found.
    const TOldDBGridTitleState* StateOf(const TDBGrid* G) const {
        int Index = TitleSort->FindOldTitleState(G);
        return Index < 0 ? nullptr : TitleSort->OldTitleStates[static_cast<size_t>(Index)].get();
    }

    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGrid* Grid = nullptr;
    TColumn* Name = nullptr;
    TColumn* City = nullptr;
    TColumn* Zip = nullptr;
};

}  // namespace

// By these cases, %t is the caption, %s is the position and %i is the position or 1. A following 0
// or 1 makes them zero-based or one-based. With no position, %s gives nothing. For example,
// "%s1/%i1" at 4 gives "5/5", and at -1 it gives "/1". "%%" gives "%", an unknown letter loses its
// "%", and a trailing "%" is dropped.
TEST(TitleMask, EveryTokenForOneAndForSeveralSortedColumns) {
    struct Case {
        const char* Mask;
        int Index;
        const char* Expected;
    } Cases[] = {
        {"%t (sorted)", -1, "Name (sorted)"},
        {"%t (sorted)", 3, "Name (sorted)"},
        {"%t %s", -1, "Name "},
        {"%t %s", 1, "Name 2"},
        {"%t (%i)", -1, "Name (1)"},
        {"%t (%i)", 2, "Name (3)"},
        {"%i: %t", -1, "1: Name"},
        {"%s0/%i0", -1, "/0"},
        {"%s0/%i0", 4, "4/4"},
        {"%s1/%i1", -1, "/1"},
        {"%s1/%i1", 4, "5/5"},
        {"%%t", -1, "%t"},
        {"%x", -1, "x"},
        {"50%", -1, "50"},
        {"%t0", -1, "Name0"},
        {"%s10", 0, "10"},
        {"%T", 0, "T"},  // tokens are matched with case
        {"%%%", 0, "%"},
        {"plain", 5, "plain"},
        // The largest position still has a successor.
        {"%s1/%i/%s0", 2147483647, "2147483648/2147483648/2147483647"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Mask) + " at " + std::to_string(C.Index));
        EXPECT_EQ(TDBGridTitleSort::ParseTitleMask(C.Mask, "Name", C.Index), C.Expected);
    }
    // An empty mask is rejected with an assertion rather than turned into an empty caption.
    EXPECT_THROW(TDBGridTitleSort::ParseTitleMask("", "Name", 0), EAssertionFailed);
}

TEST_F(TitleLooks, HighlightThenRestore_PutsBackExactlyTheLooksThereWere) {
    // Name gets a look of its own first, so the restore is checked against values that are not the
    // defaults.
    const TLook NameLook{clYellow, clGreen, {fsItalic}, "Who"};
    SetLook(Name, NameLook);
    const TLook CityLook = LookOf(City);
    const TLook ZipLook = LookOf(Zip);
    UseAllLooks("%t (%s)");

    TitleSort->HighlightTitles({Name, City});
    // %t takes the title's current caption, "Who", not the field name.
    EXPECT_EQ(LookOf(Name), (TLook{clAqua, clRed, {fsBold, fsUnderline}, "Who (1)"}));
    EXPECT_EQ(LookOf(City), (TLook{clAqua, clRed, {fsBold, fsUnderline}, "City (2)"}));
    EXPECT_EQ(LookOf(Zip), ZipLook);
    ASSERT_NE(StateOf(Grid), nullptr);
    // One record is kept for each marked column, and one data link is kept for the grid.
    EXPECT_EQ(StateOf(Grid)->ColumnStates.size(), 2u);
    EXPECT_EQ(TitleSort->DataLinks.size(), 1u);

    // Restoring puts the saved looks back and empties the records, but the grid stays registered.
    TitleSort->RestoreTitles(Grid);
    EXPECT_EQ(LookOf(Name), NameLook);
    EXPECT_EQ(LookOf(City), CityLook);
    EXPECT_TRUE(TitleSort->IsRegistered(Grid));
    EXPECT_TRUE(StateOf(Grid)->ColumnStates.empty());

    // One column alone has no position for "%s".
    TitleSort->HighlightTitles({City, Zip}, 1);
    // The count 1 takes only City from the list, so Zip keeps its look.
    EXPECT_EQ(City->GetTitle()->GetCaption(), "City ()");
    EXPECT_EQ(LookOf(Zip), ZipLook);
}

// Each case turns on exactly one look and checks that it alone is applied. The last case, with
// none on, still gets a state for the grid but no column record.
TEST_F(TitleLooks, AnyOneLookInEffectMarksTheTitle) {
    const TLook Before = LookOf(City);
    struct Case {
        const char* What;
        bool Color, FontColor, FontStyle;
        const char* Mask;
        TLook Marked;
        size_t Records;
    } Cases[] = {
        {"colour", true, false, false, "", {clAqua, Before.FontColor, Before.FontStyle, "City"}, 1},
        {"font colour", false, true, false, "", {Before.Color, clRed, Before.FontStyle, "City"}, 1},
        {"font style",
         false,
         false,
         true,
         "",
         {Before.Color, Before.FontColor, {fsBold}, "City"},
         1},
        {"mask",
         false,
         false,
         false,
         "[%t]",
         {Before.Color, Before.FontColor, Before.FontStyle, "[City]"},
         1},
        {"none", false, false, false, "", Before, 0},
    };
    TitleSort->SetAutoUpdate(false);
    TitleSort->SetClickedTitleColor(clAqua);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TitleSort->SetUseClickedTitleColor(C.Color);
        TitleSort->SetUseClickedTitleFontColor(C.FontColor);
        TitleSort->SetUseClickedTitleFontStyle(C.FontStyle);
        TitleSort->SetClickedTitleMask(C.Mask);
        TitleSort->HighlightTitles({City});
        EXPECT_EQ(LookOf(City), C.Marked);
        ASSERT_NE(StateOf(Grid), nullptr);
        EXPECT_EQ(StateOf(Grid)->ColumnStates.size(), C.Records);
        TitleSort->RestoreTitles(Grid);
        EXPECT_EQ(LookOf(City), Before);
    }
}

// A grid with no persistent columns gets the colours and style, but its caption is left as the
// field name even with a mask. Restoring then gives the default button-face colour, window-text
// font colour and no style.
TEST_F(TitleLooks, DefaultColumnsGetTheColoursButNoMaskedCaption) {
    TDBGrid* Plain = MakeGrid(Source);
    ASSERT_EQ(Plain->GetColumns()->GetState(), csDefault);
    TColumn* PlainCity = ColumnOf(Plain, "City");
    UseAllLooks("%t (%i)");
    TitleSort->HighlightTitles({PlainCity});
    EXPECT_EQ(LookOf(PlainCity), (TLook{clAqua, clRed, {fsBold, fsUnderline}, "City"}));
    TitleSort->RestoreTitles(Plain);
    EXPECT_EQ(LookOf(PlainCity), (TLook{clBtnFace, clWindowText, {}, "City"}));
}

// Name is deleted after marking, so restoring has only City left to put back. The record of the
// deleted column is dropped along with the others.
TEST_F(TitleLooks, RestoreSkipsAMarkedColumnDeletedSince) {
    UseAllLooks("%t (%i)");
    const TLook CityLook = LookOf(City);
    TitleSort->HighlightTitles({Name, City});
    Grid->GetColumns()->Delete(Name->GetIndex());
    TitleSort->RestoreTitles(Grid);
    EXPECT_EQ(LookOf(City), CityLook);
    EXPECT_TRUE(StateOf(Grid)->ColumnStates.empty());
}

TEST_F(TitleLooks, AColumnGivenTwiceKeepsTheRecordOfItsLastMarking) {
    UseAllLooks("%t (%i)");
    // The second marking applies the mask to the already masked caption, so "City (1)" becomes
    // "City (1) (2)".
    TitleSort->HighlightTitles({City, City});
    const TLook Twice{clAqua, clRed, {fsBold, fsUnderline}, "City (1) (2)"};
    EXPECT_EQ(LookOf(City), Twice);
    ASSERT_EQ(StateOf(Grid)->ColumnStates.size(), 1u);
    // The record holds the look after the first marking, so that is what comes back.
    TitleSort->RestoreTitles(Grid);
    // The colours and style stay marked because the first marking had already set them when the
    // second one saved its record.
    EXPECT_EQ(LookOf(City), (TLook{clAqua, clRed, {fsBold, fsUnderline}, "City (1)"}));
}

TEST_F(TitleLooks, NoColumnsChangeNothing) {
    // An empty list registers nothing, and restoring a grid that was never registered adds no
    // state and no data link.
    TitleSort->HighlightTitles({});
    EXPECT_FALSE(TitleSort->IsRegistered(Grid));
    TitleSort->RestoreTitles(Grid);
    EXPECT_FALSE(TitleSort->IsRegistered(Grid));
    EXPECT_TRUE(TitleSort->DataLinks.empty());

    TitleSort->SetAutoUpdate(false);
    TitleSort->HighlightTitles({City});
    const TOldDBGridTitleState* State = StateOf(Grid);
    // A count of 0 marks nothing, so the same state object is kept with its one record.
    TitleSort->HighlightTitles({City}, 0);
    EXPECT_EQ(StateOf(Grid), State);
    EXPECT_EQ(State->ColumnStates.size(), 1u);
}

TEST_F(TitleLooks, ColumnsOfTwoGridsFailBeforeAnythingChanges) {
    TDBGrid* Other = MakeGrid(Source, {"Name", "City"});
    const TLook NameLook = LookOf(Name);
    try {
        // Name belongs to Grid and the other column belongs to Other, so the whole call fails
        // before either grid is touched.
        TitleSort->HighlightTitles({Name, ColumnOf(Other, "City")});
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(),
                  "TDBGridTitleSort.HighlightTitles() Columns must belong to the same grid.");
    }
    EXPECT_EQ(LookOf(Name), NameLook);
    EXPECT_FALSE(TitleSort->IsRegistered(Grid));
    EXPECT_FALSE(TitleSort->IsRegistered(Other));

    // A column of a grid that is no TDBGrid marks nothing, and says nothing.
    auto* NotDBGrid = MakeGrid<TOtherDBGrid>(Source, {"City"});
    TColumn* Foreign = ColumnOf(NotDBGrid, "City");
    // The column of a TCustomDBGrid that is not a TDBGrid is passed over quietly, and no state is
    // kept for it.
    TitleSort->HighlightTitles({Foreign});
    EXPECT_EQ(TitleSort->OldTitleStates.size(), 0u);
    // A count larger than the list fails an assertion.
    EXPECT_THROW(TitleSort->HighlightTitles({City}, 2), EAssertionFailed);
}

TEST_F(TitleLooks, ListOfMoreThan256ColumnsFailsBeforeAnythingChanges) {
    TList<TColumn> List;
    for (int I = 0; I < 257; ++I)
        List.Add(City);
    const TLook CityLook = LookOf(City);
    // 257 entries are over the limit, so nothing is marked and nothing is registered; dropping one
    // entry brings the list to 256, which is accepted.
    EXPECT_THROW(TitleSort->HighlightTitlesList(List), EAssertionFailed);
    EXPECT_EQ(LookOf(City), CityLook);
    EXPECT_FALSE(TitleSort->IsRegistered(Grid));
    List.Delete(0);
    TitleSort->HighlightTitlesList(List);
    // All 256 entries are the same column, so they leave a single record.
    EXPECT_EQ(StateOf(Grid)->ColumnStates.size(), 1u);
}

TEST_F(TitleLooks, UpdateTitle_MarksTheSortFieldsThatHaveColumnsInSortOrder) {
    TitleSort->SetClickedTitleMask("%t (%i)");
    // No column for Name: City and Zip are the first and second marked.
    Table->SetIndexFieldNames("City;Name;Zip");
    TDBGrid* NoName = MakeGrid(Source, {"Zip", "City"});
    // The marks come from the table's IndexFieldNames, which here is "City;Name;Zip".
    TitleSort->UpdateTitle(NoName);
    EXPECT_TRUE(TitleSort->IsRegistered(NoName));
    EXPECT_EQ(ColumnOf(NoName, "City")->GetTitle()->GetCaption(), "City (1)");
    EXPECT_EQ(ColumnOf(NoName, "Zip")->GetTitle()->GetCaption(), "Zip (2)");

    // A grid with no column of the order stays unregistered; so does one on a query.
    TDBGrid* NoneSorted = MakeGrid(Source, {"CityZone"});
    TitleSort->UpdateTitle(NoneSorted);
    EXPECT_FALSE(TitleSort->IsRegistered(NoneSorted));
    TDBGrid* OnQuery = MakeGrid(MakeSource(MakeQuery("SELECT * FROM customer")), {"City"});
    TitleSort->UpdateTitle(OnQuery);
    EXPECT_FALSE(TitleSort->IsRegistered(OnQuery));

    // Marking a registered grid again keeps its place among the registered grids.
    TitleSort->RegisterGrid(Grid);
    EXPECT_EQ(TitleSort->GetRegisteredGridNames(), "Grid1");  // the first has no name
    NoName->SetName("NoName");
    // Marking NoName again keeps it ahead of Grid1 once it has a name.
    TitleSort->HighlightTitles({ColumnOf(NoName, "Zip")});
    EXPECT_EQ(TitleSort->GetRegisteredGridNames(), "NoName;Grid1");
}
