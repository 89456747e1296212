// What the controls paint, checked on the pixels of off-screen pictures of real forms: the
// looks a user reads (marked titles, the record indicator, the filter grid's editor and
// button, an open combo list, the edit's caret) and the requests to paint again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/DBGrids.h"
#include "platform/controls/Input.h"
#include "platform/core/CodePage.h"
#include "platform/data/DBTables.h"
#include "platform/window/Application.h"
#include "platform/window/Pictures.h"
#include "support/TempDatabase.h"
#include "varn/filtergrid/DBFilterGrid.h"
#include "varn/titlesort/DBGridTitleSort.h"

using namespace platform;

namespace {

// Names enough for a grid taller than its window: Name0 .. Name39, in Name order.
std::string PeopleSql() {
    std::string Sql =
        "CREATE TABLE people (Id INTEGER PRIMARY KEY, Name VARCHAR(30), City VARCHAR(30),"
        " Visits INTEGER);"
        "CREATE INDEX people_name ON people (Name);"
        "CREATE INDEX people_city ON people (City);"
        "INSERT INTO people VALUES ";
    for (int I = 0; I < 40; ++I)
        Sql += (I > 0 ? "," : "") + std::string("(") + std::to_string(I + 1) + ", 'Name" +
               (I < 10 ? "0" : "") + std::to_string(I) + "', 'City" + std::to_string(I % 7) +
               "', " + std::to_string(I * 3) + ")";
    return Sql + ";";
}

class ControlPaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application()->Initialize();
        Form->SetBounds(0, 0, 640, 480);
    }
    void TearDown() override { FormOwner.reset(); }

    // The form as a window shows it. With VARN_PAINT_PICTURES set to a folder, the picture
    // is also written there as Name.png, for a person to look at.
    QImage Picture(const std::string& Name) {
        QImage Image = PaintToImage(Form->GetWidth(), Form->GetHeight(),
                                    [&](TCanvas& C) { Form->PaintForm(C); });
        if (const char* Folder = std::getenv("VARN_PAINT_PICTURES"))
            SavePicture(Image, std::string(Folder) + "/" + Name + ".png");
        return Image;
    }

    static TColor At(const QImage& Image, TPoint P) {
        QRgb Pixel = Image.pixel(P.X, P.Y);
        return static_cast<TColor>(qRed(Pixel) | (qGreen(Pixel) << 8) | (qBlue(Pixel) << 16));
    }
    // The pixels of R (form coordinates) of the colour.
    static int CountOf(const QImage& Image, const TRect& R, TColor Color) {
        int Count = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                if (At(Image, {X, Y}) == ColorToRGB(Color))
                    ++Count;
        return Count;
    }
    // Pixels of R darker than mid grey: text and arrows.
    static int DarkIn(const QImage& Image, const TRect& R) {
        int Count = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                if (qGray(Image.pixel(X, Y)) < 100)
                    ++Count;
        return Count;
    }
    // Pixels of R that are reddish: red text, antialiased or not.
    static int ReddishIn(const QImage& Image, const TRect& R) {
        int Count = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                QRgb P = Image.pixel(X, Y);
                if (qRed(P) > 150 && qGreen(P) < 110 && qBlue(P) < 110)
                    ++Count;
            }
        return Count;
    }
    // A rectangle of a control's client coordinates as form coordinates.
    static TRect OnForm(const TControl& Control, const TRect& R) {
        TPoint TopLeft = Control.ClientToForm({R.Left, R.Top});
        return {TopLeft.X, TopLeft.Y, TopLeft.X + R.Width(), TopLeft.Y + R.Height()};
    }
    static TRect Inset(const TRect& R, int By) {
        return {R.Left + By, R.Top + By, R.Right - By, R.Bottom - By};
    }

    TForm* Form = new TForm(nullptr);
    std::unique_ptr<TForm> FormOwner{Form};
    TInput Input{*Form};
};

// ---- The data grid ----

class DataGridPaintTest : public ControlPaintTest {
  protected:
    void SetUp() override {
        ControlPaintTest::SetUp();
        Table = new TTable(Form);
        Table->SetDatabaseName(Db.Path());
        Table->SetTableName("people");
        Table->SetIndexFieldNames("Name");
        Table->Open();
        auto* Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 500, 300);
        Grid->SetDataSource(Source);
    }
    // The title cell of a data column (from 0), in form coordinates.
    TRect TitleCell(int DataCol) const { return OnForm(*Grid, Grid->CellRect(DataCol + 1, 0)); }
    // The record indicator's cell of a record row (from 0).
    TRect IndicatorCell(int VisibleRow) const {
        return OnForm(*Grid, Grid->CellRect(0, VisibleRow + 1));
    }
    TRect ValueCell(int DataCol, int VisibleRow) const {
        return OnForm(*Grid, Grid->CellRect(DataCol + 1, VisibleRow + 1));
    }
    // The record rows whose indicator cell shows the arrow.
    std::vector<int> RowsWithIndicator(const QImage& Image) const {
        std::vector<int> Rows;
        for (int Row = 0; Row < Grid->VisibleRecordCount(); ++Row)
            if (DarkIn(Image, IndicatorCell(Row)) > 0)
                Rows.push_back(Row);
        return Rows;
    }

    testing_support::TempDatabase Db{PeopleSql()};
    TTable* Table = nullptr;
    TDBGrid* Grid = nullptr;
};

TEST_F(DataGridPaintTest, MarkedTitleShowsTheTitleSortsColourAndCaptionUnmarkedDoesNot) {
    auto* TitleSort = new varn::TDBGridTitleSort(Form);
    TitleSort->RegisterGrid(Grid);
    TitleSort->SetUseClickedTitleColor(true);
    Grid->OnTitleClick = [&](TColumn* Column) { TitleSort->Execute(Column); };
    TRect CityTitle = TitleCell(2);
    Input.Click((CityTitle.Left + CityTitle.Right) / 2, (CityTitle.Top + CityTitle.Bottom) / 2);
    ASSERT_EQ(Table->GetIndexFieldNames(), "City");

    QImage Image = Picture("marked-title");
    TRect Marked = Inset(CityTitle, 1);
    TRect Unmarked = Inset(TitleCell(1), 1);
    int Area = Marked.Width() * Marked.Height();
    // Most of the marked cell is the title sort's colour, and its caption is in its font
    // colour; the unmarked cell keeps the plain face and dark text.
    EXPECT_GT(CountOf(Image, Marked, TitleSort->GetClickedTitleColor()), Area / 2);
    EXPECT_GT(ReddishIn(Image, Marked), 5);
    EXPECT_EQ(CountOf(Image, Unmarked, TitleSort->GetClickedTitleColor()), 0);
    EXPECT_EQ(ReddishIn(Image, Unmarked), 0);
    EXPECT_GT(CountOf(Image, Unmarked, clBtnFace), Area / 2);
    EXPECT_GT(DarkIn(Image, Unmarked), 5);
}

TEST_F(DataGridPaintTest, RecordIndicatorSitsOnTheCurrentRecordsRowAfterALocate) {
    EXPECT_EQ(RowsWithIndicator(Picture("indicator-first")), std::vector<int>{0});
    for (const char* Name : {"Name25", "Name03", "Name39"}) {
        ASSERT_TRUE(Table->Locate("Name", Name, {}));
        QImage Image = Picture(std::string("indicator-") + Name);
        int Row = Grid->ActiveRecord();
        EXPECT_EQ(Grid->DisplayText(1, Row), Name);
        EXPECT_EQ(RowsWithIndicator(Image), std::vector<int>{Row}) << Name;
    }
}

TEST_F(DataGridPaintTest, NumbersLineUpRightAndTextLeft) {
    QImage Image = Picture("alignment");
    TRect Name = ValueCell(1, 0);
    TRect Visits = ValueCell(3, 1);  // "3"
    auto LeftHalf = [](TRect R) { return TRect{R.Left, R.Top, (R.Left + R.Right) / 2, R.Bottom}; };
    auto RightHalf = [](TRect R) { return TRect{(R.Left + R.Right) / 2, R.Top, R.Right, R.Bottom}; };
    EXPECT_GT(DarkIn(Image, LeftHalf(Name)), 0);
    EXPECT_EQ(DarkIn(Image, RightHalf(Name)), 0);
    EXPECT_EQ(DarkIn(Image, LeftHalf(Visits)), 0);
    EXPECT_GT(DarkIn(Image, RightHalf(Visits)), 0);
}

// The scroll bar's thumb stands where the records shown are, with nothing counted.
TEST_F(DataGridPaintTest, ScrollThumbIsAtTheTopAtBOFAndAtTheBottomAtEOF) {
    struct {
        std::function<void()> Move;
        double Position;
    } Cases[] = {
        {[&] { Table->First(); }, 0},
        {[&] { Table->Locate("Name", "Name20", {}); }, 0.5},
        {[&] { Table->Last(); }, 1},
    };
    for (auto& Case : Cases) {
        Case.Move();
        EXPECT_EQ(Grid->ScrollPosition(), Case.Position);
        EXPECT_EQ(Grid->ScrollProportion(), 0);
    }
    // The thumb's face shows near the track's top at the first record, near its bottom at
    // the last.
    TRect Bar = OnForm(*Grid, {Grid->GetWidth() - ScrollBarWidth, 0, Grid->GetWidth(),
                               Grid->GetHeight()});
    TRect Upper{Bar.Left + 3, Bar.Top + ScrollBarWidth + 2, Bar.Right - 3, Bar.Top + ScrollBarWidth + 6};
    TRect Lower{Bar.Left + 3, Bar.Bottom - ScrollBarWidth - 6, Bar.Right - 3,
                Bar.Bottom - ScrollBarWidth - 2};
    Table->First();
    QImage AtFirst = Picture("scroll-first");
    Table->Last();
    QImage AtLast = Picture("scroll-last");
    EXPECT_GT(CountOf(AtFirst, Upper, clBtnFace), 0);
    EXPECT_EQ(CountOf(AtFirst, Lower, clBtnFace), 0);
    EXPECT_EQ(CountOf(AtLast, Upper, clBtnFace), 0);
    EXPECT_GT(CountOf(AtLast, Lower, clBtnFace), 0);
}

// ---- The filter grid ----

class FilterGridPaintTest : public ControlPaintTest {
  protected:
    void SetUp() override {
        ControlPaintTest::SetUp();
        Grid = new varn::TDBFilterGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, Grid->GetWidth(), 200);
        Grid->SetRowCount(3);
        Grid->SetCells(1, 1, "Name");
        Grid->SetCells(2, 1, "=");
        Grid->SetCells(3, 1, "Smith");
    }
    template <typename T>
    T* Owned() const {
        for (int I = 0; I < Grid->ComponentCount(); ++I)
            if (auto* P = dynamic_cast<T*>(Grid->Components(I)))
                return P;
        return nullptr;
    }
    TPoint CellCentre(int Col, int Row) const {
        TRect R = OnForm(*Grid, Grid->CellRect(Col, Row));
        return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }
    varn::TDBFilterGrid* Grid = nullptr;
};

TEST_F(FilterGridPaintTest, AfterAMouseMoveTheEditorsFrameIsDrawnOverTheCell) {
    TRect Cell = OnForm(*Grid, Grid->CellRect(3, 1));
    QImage Before = Picture("filter-before");
    TPoint Centre = CellCentre(3, 1);
    Input.MouseMove(Centre.X, Centre.Y);
    auto* Editor = Owned<varn::TDBFilterGridComboBox>();
    ASSERT_TRUE(Editor->GetVisible());
    QImage Image = Picture("filter-editor");

    // The editor's box lies on the cell; its sunken frame's inner ring is the dark shadow,
    // where the cell alone showed none; its drop-down button is at the right.
    TRect Box = OnForm(*Editor, {0, 0, Editor->GetWidth(), Editor->GetHeight()});
    EXPECT_TRUE(Cell.Contains({Box.Left, Box.Top}));
    TPoint InnerCorner{Box.Left + 1, Box.Top + 1};
    TColor DarkShadow = ColorToRGB(static_cast<TColor>(0x80000015));
    EXPECT_NE(At(Before, InnerCorner), DarkShadow);
    EXPECT_EQ(At(Image, InnerCorner), DarkShadow);
    EXPECT_EQ(At(Image, {Box.Right - 8, Box.Top + 4}), ColorToRGB(clBtnFace));
    EXPECT_GT(DarkIn(Image, {Box.Left + 2, Box.Top + 2, Box.Left + 40, Box.Bottom - 2}), 0);
}

TEST_F(FilterGridPaintTest, DeleteButtonsGlyphIsDrawnWithItsBackgroundTransparent) {
    TPoint Centre = CellCentre(0, 1);
    Input.MouseMove(Centre.X, Centre.Y);
    auto* Button = Owned<varn::TDBFilterGridSpeedButton>();
    ASSERT_TRUE(Button->GetVisible());
    const TBitmap& Glyph = *Button->GetGlyph();
    ASSERT_FALSE(Glyph.Empty());
    QImage Image = Picture("filter-delete-button");

    TRect Face = OnForm(*Button, {0, 0, Button->GetWidth(), Button->GetHeight()});
    int Left = Face.Left + (Face.Width() - Glyph.GetWidth()) / 2;
    int Top = Face.Top + (Face.Height() - Glyph.GetHeight()) / 2;
    int Opaque = 0, Transparent = 0;
    for (int Y = 0; Y < Glyph.GetHeight(); ++Y)
        for (int X = 0; X < Glyph.GetWidth(); ++X) {
            TPoint P{Left + X, Top + Y};
            if (!Inset(Face, 2).Contains(P))
                continue;  // the face's edge
            if (Glyph.GetPixel(X, Y) == Glyph.TransparentColor()) {
                EXPECT_EQ(At(Image, P), ColorToRGB(clBtnFace)) << X << "," << Y;
                ++Transparent;
            } else {
                EXPECT_EQ(At(Image, P), ColorToRGB(Glyph.GetPixel(X, Y))) << X << "," << Y;
                ++Opaque;
            }
        }
    EXPECT_GT(Opaque, 10);
    EXPECT_GT(Transparent, 10);
}

TEST_F(ControlPaintTest, SpeedButtonShowsItsPressedFaceAndAFaceWithoutAGlyph) {
    auto* Button = new TSpeedButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(20, 20, 24, 24);
    TColor Highlight = ColorToRGB(clWhite);
    EXPECT_EQ(At(Picture("button-up"), {21, 21}), Highlight);  // raised: lit top left
    Input.MouseMove(30, 30);
    Input.MouseDown(30, 30);
    ASSERT_TRUE(Button->GetPressed());
    EXPECT_NE(At(Picture("button-down"), {21, 21}), Highlight);
    Input.MouseUp(30, 30);
    EXPECT_FALSE(Button->GetPressed());
    EXPECT_EQ(At(Picture("button-up-again"), {30, 30}), ColorToRGB(clBtnFace));
}

// ---- The combo box and the edit ----

TEST_F(ControlPaintTest, OpenComboListShowsDropDownCountLinesAndTheHighlightedEntry) {
    struct {
        int Items;
        int DropDownCount;
        int ItemIndex;
        int Lines;
        bool ScrollBar;
    } Cases[] = {
        {20, 5, 7, 5, true},  // more entries than lines: scrolled to the entry, a scroll bar
        {3, 5, 1, 3, false},  // fewer: as many lines as entries
        {8, 8, 0, 8, false},
    };
    for (auto& Case : Cases) {
        auto* Combo = new TComboBox(Form);
        Combo->SetParent(Form);
        Combo->SetBounds(20, 20, 160, 22);
        for (int I = 0; I < Case.Items; ++I)
            Combo->GetItems()->Add("Entry " + std::to_string(I));
        Combo->SetDropDownCount(Case.DropDownCount);
        Combo->SetItemIndex(Case.ItemIndex);
        Input.OpenList(*Combo);
        QImage Image = Picture("combo-open-" + std::to_string(Case.Items));

        TRect List = OnForm(*Combo, Combo->DropDownRect());
        int Line = List.Height() / Case.Lines;
        EXPECT_EQ(List.Height(), Case.Lines * Line + 2);
        // Each line inside the list's frame has text; nothing is drawn below the list.
        int TextRight = List.Right - 1 - (Case.ScrollBar ? ScrollBarWidth : 0);
        int Highlighted = -1;
        for (int L = 0; L < Case.Lines; ++L) {
            TRect Row{List.Left + 1, List.Top + 1 + L * Line, TextRight, List.Top + 1 + (L + 1) * Line};
            if (CountOf(Image, Row, clHighlight) > Row.Width() * Row.Height() / 2) {
                EXPECT_EQ(Highlighted, -1) << "two highlighted lines";
                Highlighted = L;
            } else {
                EXPECT_GT(DarkIn(Image, Row), 0) << "line " << L;
            }
        }
        EXPECT_EQ(Combo->GetTopIndex() + Highlighted, Case.ItemIndex);
        TRect Below{List.Left, List.Bottom, List.Right, List.Bottom + 20};
        EXPECT_EQ(CountOf(Image, Below, clBtnFace), Below.Width() * Below.Height());
        // The scroll bar's buttons are button face beside the lines.
        TRect Bar{TextRight, List.Top + 1, List.Right - 1, List.Bottom - 1};
        EXPECT_EQ(CountOf(Image, Bar, clBtnFace) > 0, Case.ScrollBar);
        // The first line's point is the first entry shown.
        EXPECT_EQ(Combo->ItemAtPoint({5, Combo->DropDownRect().Top + 1 + Line / 2}),
                  Combo->GetTopIndex());
        delete Combo;
    }
}

TEST_F(ControlPaintTest, EditsCaretAndSelectionStandOnWholeUTF8Characters) {
    SetCodePage(cpUTF8);
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(20, 20, 200, 24);
    Edit->SetText("\xC4\x8D" "aj \xC5\xA1" "e\xC4\x87" "er");  // "čaj šećer"
    Edit->SetFocus();
    auto PictureWith = [&](int SelStart, int SelLength) {
        Edit->SetSelStart(SelStart);
        Edit->SetSelLength(SelLength);
        return Picture("edit-" + std::to_string(SelStart) + "-" + std::to_string(SelLength));
    };
    // Byte 1 lies inside "č": the caret stands before the letter, never within it.
    EXPECT_EQ(PictureWith(1, 0), PictureWith(0, 0));
    EXPECT_NE(PictureWith(2, 0), PictureWith(0, 0));
    // A selection from inside "š" to inside "ć" covers "š" whole and leaves "ć" out whole.
    EXPECT_EQ(PictureWith(6, 3), PictureWith(5, 3));
    EXPECT_NE(PictureWith(5, 3), PictureWith(5, 5));
    QImage Selected = PictureWith(5, 5);
    EXPECT_GT(CountOf(Selected, OnForm(*Edit, {0, 0, 200, 24}), clHighlight), 20);
    // Without the focus there is no caret.
    QImage Focused = PictureWith(2, 0);
    Form->SetActiveControl(nullptr);
    ASSERT_FALSE(Edit->Focused());
    EXPECT_NE(PictureWith(2, 0), Focused);
}

// ---- The string grid ----

TEST_F(ControlPaintTest, StringGridClipsTextToItsCellAndShowsTheScrolledRows) {
    auto* Grid = new TStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 330, 130);
    Grid->SetRowCount(20);
    Grid->SetCells(1, 1, "A text far too long for its cell");
    Grid->SetCells(1, 10, "Ten");
    QImage Image = Picture("string-grid");
    TRect Cell = OnForm(*Grid, Grid->CellRect(1, 1));
    TRect Next = OnForm(*Grid, Grid->CellRect(2, 1));
    EXPECT_GT(DarkIn(Image, Cell), 0);
    EXPECT_EQ(DarkIn(Image, Inset(Next, 2)), 0);

    Grid->SetTopRow(10);
    Image = Picture("string-grid-scrolled");
    TRect Ten = OnForm(*Grid, Grid->CellRect(1, 10));
    ASSERT_EQ(Ten.Top, OnForm(*Grid, Grid->CellRect(0, 0)).Bottom + Grid->GetGridLineWidth());
    EXPECT_GT(DarkIn(Image, Ten), 0);
}

// ---- Painting again ----

TEST_F(DataGridPaintTest, ControlsAskToBePaintedAgainWhenWhatTheyShowChanges) {
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    auto* Combo = new TComboBox(Form);
    Combo->SetParent(Form);
    Combo->GetItems()->Add("one");
    Combo->GetItems()->Add("two");
    auto* Strings = new TStringGrid(Form);
    Strings->SetParent(Form);
    Strings->SetRowCount(30);
    std::vector<TObject*> Asked;
    Form->OnInvalidate = [&](TObject* Sender) { Asked.push_back(Sender); };
    struct {
        const char* What;
        std::function<void()> Change;
        TControl* Control;
    } Cases[] = {
        {"edit text", [&] { Edit->SetText("x"); }, Edit},
        {"edit caret", [&] { Edit->SetSelStart(0); }, Edit},
        // The focus moves on from case to case; each asks about one control entered or left.
        {"edit gets the focus", [&] { Edit->SetFocus(); }, Edit},
        {"edit loses the focus", [&] { Combo->SetFocus(); }, Edit},
        {"combo loses the focus", [&] { Strings->SetFocus(); }, Combo},
        {"grid loses the focus", [&] { Edit->SetFocus(); }, Strings},
        {"combo gets the focus", [&] { Combo->SetFocus(); }, Combo},
        {"grid gets the focus", [&] { Strings->SetFocus(); }, Strings},
        {"combo item", [&] { Combo->SetItemIndex(1); }, Combo},
        {"combo drop-down", [&] { Combo->SetDroppedDown(true); }, Combo},
        {"current cell", [&] { Strings->SetRow(3); }, Strings},
        {"scrolling", [&] { Strings->SetTopRow(12); }, Strings},
        {"cell text", [&] { Strings->SetCells(1, 1, "new"); }, Strings},
        {"data change", [&] { Table->Next(); }, Grid},
        {"re-sort", [&] { Table->SetIndexFieldNames(""); }, Grid},
        {"title colour", [&] { Grid->GetColumns()->GetColumn(0)->GetTitle()->SetColor(clRed); }, Grid},
        {"title font",
         [&] { Grid->GetColumns()->GetColumn(1)->GetTitle()->GetFont()->SetColor(clBlue); },
         Grid},
        {"title caption", [&] { Grid->GetColumns()->GetColumn(1)->GetTitle()->SetCaption("N"); }, Grid},
    };
    for (auto& Case : Cases) {
        Asked.clear();
        Case.Change();
        EXPECT_NE(std::find(Asked.begin(), Asked.end(), Case.Control), Asked.end()) << Case.What;
    }
}

}  // namespace
