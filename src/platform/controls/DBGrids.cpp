// The data grid, its columns and their titles.
#include "platform/controls/DBGrids.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

// Width of grid column 0, the indicator column, where CellText puts ">", "I" or "*" on the active
// record's row.
constexpr int IndicatorWidth = 11;

// The width a column gets by default: room for a typical value of the field's type.
int DefaultColumnWidth(const TField* Field) {
    // No field (no dataset, or no field of that name) gets the same 64 pixels as any type not
    // listed below.
    if (Field == nullptr)
        return 64;
    switch (Field->GetDataType()) {
        case ftString:
            return 120;
        case ftBoolean:
            return 40;
        case ftSmallint:
        case ftWord:
            return 48;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            return 80;
        case ftDate:
        case ftTime:
            return 72;
        case ftDateTime:
            return 128;
        default:
            return 64;
    }
}

}  // namespace

// ---- TColumnTitle ----

TColumnTitle::TColumnTitle(TColumn* Column) : FColumn(Column), FFont(std::make_unique<TFont>()) {
    // A change made while copying the grid's title font (FFollowingGrid set by TitleFontChanged)
    // leaves the title following the grid. Any other change marks the font as the title's own, and
    // from then on TitleFontChanged no longer overwrites it.
    FFont->OnChange = [this](TObject*) {
        if (!FFollowingGrid)
            FFontAssigned = true;
        Changed();
    };
    // A column created inside a grid's collection starts with that grid's title font; without a
    // grid the font stays as constructed.
    TitleFontChanged();
}

TColumnTitle::~TColumnTitle() = default;

// Only repaints; a title whose column belongs to no grid has nothing to repaint.
void TColumnTitle::Changed() {
    if (TCustomDBGrid* Grid = FColumn->GetGrid())
        Grid->Invalidate();
}

void TColumnTitle::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

// An assigned caption wins, even an empty one. Otherwise the field's display label is used, or the
// bare field name when the field cannot be found, e.g. "Price" while the dataset is closed.
String TColumnTitle::GetCaption() const {
    if (FCaptionAssigned)
        return FCaption;
    TField* Field = FColumn->GetField();
    return Field != nullptr ? Field->GetDisplayLabel() : FColumn->GetFieldName();
}

void TColumnTitle::SetCaption(const String& Value) {
    FCaption = Value;
    FCaptionAssigned = true;
    Changed();
}

// Copies the grid's title font only while the title has no font of its own. The guard keeps the
// font's OnChange from marking this copy as assigned.
void TColumnTitle::TitleFontChanged() {
    TCustomDBGrid* Grid = FColumn->GetGrid();
    if (FFontAssigned || Grid == nullptr)
        return;
    TFlagGuard Following(FFollowingGrid);
    FFont->Assign(Grid->GetTitleFont());
}

// ---- TColumn ----

TColumn::TColumn(TCollection* Collection)
    : TCollectionItem(Collection), FTitle(std::make_unique<TColumnTitle>(this)) {}

TColumn::~TColumn() = default;

// The collection's Update ignores which item changed, so a new field name makes the grid lay out
// every column again.
void TColumn::SetFieldName(const String& Value) {
    FFieldName = Value;
    Changed(false);
}

// The field is looked up by name on each call, through grid, data source and dataset. The dataset
// is taken from the data source even when the grid's link is not active.
TField* TColumn::GetField() const {
    TCustomDBGrid* Grid = GetGrid();
    TDataSource* Source = Grid != nullptr ? Grid->GetDataSource() : nullptr;
    TDataSet* DataSet = Source != nullptr ? Source->GetDataSet() : nullptr;
    if (DataSet == nullptr || FFieldName.empty())
        return nullptr;
    return DataSet->FindField(FFieldName);
}

// A column held by any collection other than TDBGridColumns has no grid, so it never repaints and
// never finds a field.
TCustomDBGrid* TColumn::GetGrid() const {
    auto* Columns = dynamic_cast<TDBGridColumns*>(GetCollection());
    return Columns != nullptr ? Columns->GetGrid() : nullptr;
}

// A negative FWidth means no width was set, so the width follows the field's type. SetWidth never
// stores a negative value, so once set a width stays fixed; SetWidth(-5) gives 0.
int TColumn::GetWidth() const {
    return FWidth >= 0 ? FWidth : DefaultColumnWidth(GetField());
}

void TColumn::SetWidth(int Value) {
    FWidth = std::max(0, Value);
    Changed(false);
}

// ---- TDBGridColumns ----

TDBGridColumns::TDBGridColumns(TCustomDBGrid* Grid)
    : TCollection(
          [](TCollection* Collection) -> TCollectionItem* { return new TColumn(Collection); }),
      FGrid(Grid) {}

// Adding the first column by hand drops the columns built from the dataset and switches to
// csCustomized. Clear and Add both run inside WithUpdatesHeld.
TColumn* TDBGridColumns::Add() {
    return WithUpdatesHeld(*this, [this] {
        if (FState == csDefault) {
            Clear();
            FState = csCustomized;
        }
        return static_cast<TColumn*>(TCollection::Add());
    });
}

// Going back to csDefault rebuilds the columns from the dataset; csCustomized keeps the current
// columns as they are.
void TDBGridColumns::SetState(TDBGridColumnsState Value) {
    FState = Value;
    if (Value == csDefault)
        RebuildColumns();
}

// Customized columns are never rebuilt from the dataset. With no active dataset the loop adds
// nothing, and LayoutColumns still shows one empty data column.
void TDBGridColumns::RebuildColumns() {
    if (FState != csDefault)
        return;
    TDataSet* DataSet = FGrid != nullptr ? FGrid->ActiveDataSet() : nullptr;
    WithUpdatesHeld(*this, [&] {
        Clear();
        for (int I = 0; DataSet != nullptr && I < DataSet->FieldCount(); ++I) {
            auto* Column = static_cast<TColumn*>(TCollection::Add());
            // The name is written straight to FFieldName, bypassing SetFieldName, so no per-column
            // Changed fires during the rebuild.
            Column->FFieldName = DataSet->Fields(I)->GetFieldName();
        }
    });
}

// The grid re-lays out all columns and re-reads records whatever item changed.
void TDBGridColumns::Update(TCollectionItem*) {
    if (FGrid != nullptr)
        FGrid->ColumnsChanged();
}

// ---- TCustomDBGrid ----

// Passes the dataset's notices on to the grid.
class TCustomDBGrid::TGridDataLink : public TDataLink {
  public:
    explicit TGridDataLink(TCustomDBGrid* Grid) : FGrid(Grid) {}

  protected:
    void ActiveChanged() override { FGrid->LinkActive(); }
    void DataSetChanged() override { FGrid->DataChanged(); }
    void DataSetScrolled(int Distance) override { FGrid->Scrolled(Distance); }
    void LayoutChanged() override { FGrid->LayoutChanged(); }
    void RecordChanged(TField* Field) override { FGrid->FieldChanged(Field); }
    void EditingChanged() override { FGrid->EditingChanged(); }
    void UpdateData() override { FGrid->UpdateData(); }
    // Tells the link how many rows the grid shows below the active one, e.g. 5 for 9 rows with the
    // active record on row index 3.
    int RecordsShownAfter() const override { return FGrid->RowsBelowActive(); }

  private:
    TCustomDBGrid* FGrid;
};

TCustomDBGrid::TCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner),
      FDataLink(std::make_unique<TGridDataLink>(this)),
      FTitleFont(std::make_unique<TFont>()),
      FColumns(std::make_unique<TDBGridColumns>(this)) {
    FTitleFont->OnChange = [this](TObject*) { TitleFontChanged(); };
    // Lays out the empty grid: the indicator column plus one default-width data column.
    ColumnsChanged();
}

TCustomDBGrid::~TCustomDBGrid() {
    // Destroying comes first so the IsDestroying guards in LinkActive, LayoutChanged,
    // ColumnsChanged and ReadRecords ignore notices raised while the link is torn down.
    Destroying();
    // Leaves the data source without hearing anything more.
    FDataLink.reset();
}

TDataSource* TCustomDBGrid::GetDataSource() const {
    return FDataLink->GetDataSource();
}

void TCustomDBGrid::SetDataSource(TDataSource* Value) {
    if (Value == GetDataSource())
        return;
    // Switching from one open dataset to another leaves the link active on both sides, so it sends
    // no ActiveChanged. LinkActive is then called here so the grid starts over on the new source.
    bool WasActive = FDataLink->GetActive();
    FDataLink->SetDataSource(Value);
    // The link tells the grid when it became active or inactive; otherwise the grid
    // starts over with the new source itself.
    if (FDataLink->GetActive() == WasActive)
        LinkActive();
}

TDataSet* TCustomDBGrid::ActiveDataSet() const {
    return FDataLink->GetActive() ? FDataLink->GetDataSet() : nullptr;
}

void TCustomDBGrid::LinkActive() {
    if (IsDestroying())
        return;
    // A new dataset, or one opened or closed, starts with the active record on the top data row.
    FActiveRecord = 0;
    UpdateColumns();
}

void TCustomDBGrid::LayoutChanged() {
    if (IsDestroying())
        return;
    UpdateColumns();
}

// Default columns are rebuilt from the dataset's fields; customized ones keep their definitions
// and are only laid out again with their records re-read.
void TCustomDBGrid::UpdateColumns() {
    if (FColumns->GetState() == csDefault)
        FColumns->RebuildColumns();
    else
        ColumnsChanged();
}

void TCustomDBGrid::DataChanged() {
    ReadRecords();
}

// The active record follows the cursor's move; ShowRecords clamps it into the rows shown. E.g. row
// 3 plus 5 with capacity 6 gives 8, clamped to the last row, 5.
void TCustomDBGrid::Scrolled(int Distance) {
    FActiveRecord += Distance;
    ReadRecords();
}

void TCustomDBGrid::ColumnsChanged() {
    if (IsDestroying())
        return;
    LayoutColumns();
    // An opening dataset's notice that its data changed follows at once: the records are
    // read then, once.
    const TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr || !DataSet->IsOpening())
        ReadRecords();
}

// Column 0 is the indicator, and at least one data column always exists: 0 columns gives ColCount
// 2, and 3 columns gives ColCount 4.
void TCustomDBGrid::LayoutColumns() {
    int Count = FColumns->Count();
    SetColCount(1 + std::max(1, Count));
    SetColWidths(0, IndicatorWidth);
    if (Count == 0)
        SetColWidths(1, GetDefaultColWidth());
    for (int I = 0; I < Count; ++I)
        SetColWidths(I + 1, FColumns->GetColumn(I)->GetWidth());
}

int TCustomDBGrid::RecordCapacity() const {
    int TitleBottom = GetRowHeights(0) + GetGridLineWidth();
    int RowPitch = GetDefaultRowHeight() + GetGridLineWidth();
    return std::max(1, (GetHeight() - TitleBottom + GetGridLineWidth()) / RowPitch);
}

int TCustomDBGrid::RowsBelowActive() const {
    int Capacity = RecordCapacity();
    return Capacity - 1 - std::clamp(FActiveRecord, 0, Capacity - 1);
}

// A column whose field is missing gets an empty text, so each record's texts stay aligned with the
// columns.
std::vector<String> TCustomDBGrid::CurrentRecordTexts(const std::vector<TField*>& Fields) const {
    std::vector<String> Texts;
    Texts.reserve(Fields.size());
    for (const TField* Field : Fields)
        Texts.push_back(Field != nullptr ? Field->GetAsString() : String());
    return Texts;
}

// Records are re-read from the dataset, then the editor is shown again when the grid keeps it
// always shown.
void TCustomDBGrid::ReadRecords() {
    if (IsDestroying())
        return;
    // The records change under the editor: what it held was written before the dataset
    // moved or posted, or was cancelled with the record.
    DiscardEditor();
    ShowRecords();
    ShowEditorIfAlways();
}

void TCustomDBGrid::ShowRecords() {
    FRecordTexts.clear();
    TDataSet* DataSet = ActiveDataSet();
    Invalidate();
    // A record being inserted shows beside the record the cursor stands on: before it
    // (Insert) or after it (Append), or alone in an empty dataset.
    const bool Inserting = DataSet != nullptr && DataSet->GetState() == dsInsert;
    const bool CursorEmpty = DataSet == nullptr || DataSet->IsEmpty();
    // No dataset, or an empty one not inserting: one blank data row (RowCount 2) with both ends
    // reached and no texts.
    if (DataSet == nullptr || (CursorEmpty && !Inserting)) {
        FActiveRecord = 0;
        FFirstShown = FLastShown = true;
        SetRowCount(2);
        ShowActiveRow();
        return;
    }
    std::vector<TField*> Fields;
    for (int I = 0; I < FColumns->Count(); ++I)
        Fields.push_back(FColumns->GetColumn(I)->GetField());
    int Capacity = RecordCapacity();
    // A shrunken grid may leave the remembered row below the rows that now fit.
    FActiveRecord = std::clamp(FActiveRecord, 0, Capacity - 1);

    // The current record keeps its row where it can: the records before it up to that
    // row, then those after it; near the end of the records, more of those before it.
    // Fewer records than asked for on a side means that side's end is shown.
    std::vector<std::vector<String>> Before, After;
    // When the dataset inserts after the current record, the record the cursor stood on lies just
    // above the new one, so it is taken first on the before side; otherwise first on the after
    // side. Its slot counts in that side's Count.
    const bool CursorRecordBefore = Inserting && !CursorEmpty && DataSet->InsertsAfterCurrent();
    const bool CursorRecordAfter = Inserting && !CursorEmpty && !CursorRecordBefore;
    // Up to Count records on one side of the current one, nearest first.
    auto Peek = [&](int Count, bool Forward, bool CursorRecordFirst,
                    std::vector<std::vector<String>>& Into) {
        Into.clear();
        auto Keep = [&] { Into.push_back(CurrentRecordTexts(Fields)); };
        if (Count > 0 && CursorRecordFirst) {
            DataSet->PeekCursorRecord(Keep);
            --Count;
        }
        // A negative count peeks backwards from the current record.
        DataSet->PeekRecords(Forward ? Count : -Count, Keep);
    };
    auto ReadBefore = [&](int Count) {
        Peek(Count, false, CursorRecordBefore, Before);
        FFirstShown = static_cast<int>(Before.size()) < Count;
    };
    // As many records above as the active row's position allows, then the rest of the rows below.
    ReadBefore(FActiveRecord);
    int AfterCount = Capacity - 1 - static_cast<int>(Before.size());
    Peek(AfterCount, true, CursorRecordAfter, After);
    FLastShown = static_cast<int>(After.size()) < AfterCount;
    int Shown = static_cast<int>(Before.size() + After.size()) + 1;
    // Near the end of the data the after side runs short; if the before side got all it asked for,
    // it is asked to fill the gap. E.g. capacity 9, row 6: after asked for 2 gives 1, shown 8, so
    // before is asked for 7 and the active row becomes 7.
    if (Shown < Capacity && static_cast<int>(Before.size()) == FActiveRecord)
        ReadBefore(Capacity - 1 - static_cast<int>(After.size()));

    // Before is nearest first, so it is reversed to run top to bottom.
    FRecordTexts.assign(std::make_move_iterator(Before.rbegin()),
                        std::make_move_iterator(Before.rend()));
    FRecordTexts.push_back(CurrentRecordTexts(Fields));
    FRecordTexts.insert(FRecordTexts.end(), std::make_move_iterator(After.begin()),
                        std::make_move_iterator(After.end()));
    // Fewer records above than asked (the start of the data) moves the active row up to match.
    FActiveRecord = static_cast<int>(Before.size());
    SetRowCount(1 + static_cast<int>(FRecordTexts.size()));
    ShowActiveRow();
}

void TCustomDBGrid::ShowActiveRow() {
    // FFollowingDataSet makes SelectCell accept the row change without moving the dataset back;
    // row 0 is the titles, hence the 1 added.
    TFlagGuard Following(FFollowingDataSet);
    if (GetRow() != 1 + FActiveRecord)
        SetRow(1 + FActiveRecord);
}

String TCustomDBGrid::DisplayText(int DataCol, int VisibleRow) const {
    if (VisibleRow < 0 || VisibleRow >= VisibleRecordCount())
        return "";
    const std::vector<String>& Texts = FRecordTexts[static_cast<size_t>(VisibleRow)];
    if (DataCol < 0 || DataCol >= static_cast<int>(Texts.size()))
        return "";
    return Texts[static_cast<size_t>(DataCol)];
}

String TCustomDBGrid::CellText(int ACol, int ARow) const {
    if (ARow == 0)
        return ACol >= 1 && ACol <= FColumns->Count()
                   ? FColumns->GetColumn(ACol - 1)->GetTitle()->GetCaption()
                   : String();
    // The indicator shows only on the active record's row: "I" while editing, "*" while inserting,
    // ">" otherwise.
    if (ACol == 0) {
        if (VisibleRecordCount() == 0 || ARow - 1 != FActiveRecord)
            return "";
        TDataSet* DataSet = ActiveDataSet();
        TDataSetState State = DataSet != nullptr ? DataSet->GetState() : dsBrowse;
        return State == dsEdit ? "I" : State == dsInsert ? "*" : ">";
    }
    return DisplayText(ACol - 1, ARow - 1);
}

void TCustomDBGrid::SetBounds(int Left, int Top, int Width, int Height) {
    // Another height shows another number of records; typing in the editor stays there.
    const bool Editing = GetEditorMode();
    const String Typed = Editing ? InplaceEditor()->GetText() : String();
    // The editor is discarded before the resize and ShowRecords, then reopened with the typed text
    // only if the grid can show it again.
    DiscardEditor();
    TCustomGrid::SetBounds(Left, Top, Width, Height);
    ShowRecords();
    if (Editing) {
        ShowEditor();
        if (GetEditorMode())
            InplaceEditor()->SetText(Typed);
    }
}

bool TCustomDBGrid::SelectCell(int, int ARow) {
    if (FFollowingDataSet)
        return true;
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr)
        return true;
    // Another row is another record: the dataset moves, and the grid follows it.
    // Leaving the record posts it, whose handlers may free the grid: then no cell is chosen.
    int Distance = ARow - 1 - FActiveRecord;
    if (Distance != 0) {
        TDestroyWatch Self(this);
        DataSet->MoveBy(Distance);
        if (Self.Gone())
            return false;
    }
    return ARow - 1 == FActiveRecord;
}

void TCustomDBGrid::KeyDown(Word& Key, TShiftState Shift) {
    bool RecordKey = Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT ||
                     ((Key == VK_HOME || Key == VK_END) && Shift.Contains(ssCtrl));
    bool EditKey = Key == VK_ESCAPE || Key == VK_INSERT || Key == VK_DELETE || Key == VK_TAB ||
                   Key == VK_F5;
    // Other keys, and every key with no active dataset, get the grid's own cell handling.
    if ((!RecordKey && !EditKey) || ActiveDataSet() == nullptr) {
        TCustomGrid::KeyDown(Key, Shift);
        return;
    }
    // The application's OnKeyDown first; it may free the grid, which ends the key there.
    TDestroyWatch Self(this);
    // TWinControl's KeyDown runs the application's handler without the grid moving between cells.
    // A Key set to 0 there means the key is handled.
    TWinControl::KeyDown(Key, Shift);
    if (Self.Gone() || Key == 0 || ActiveDataSet() == nullptr)
        return;
    if (!EditingKeyDown(Key, Shift) && RecordKey)
        MoveByKey(Key, Shift);
}

void TCustomDBGrid::MoveByKey(Word Key, TShiftState Shift) {
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr)
        return;
    // PageUp and PageDown move by as many records as fit in the grid.
    int Page = RecordCapacity();
    switch (Key) {
        case VK_UP:
            DataSet->MoveBy(-1);
            break;
        case VK_DOWN:
            DataSet->MoveBy(1);
            break;
        case VK_PRIOR:
            DataSet->MoveBy(-Page);
            break;
        case VK_NEXT:
            DataSet->MoveBy(Page);
            break;
        case VK_HOME:
            if (Shift.Contains(ssCtrl))
                DataSet->First();
            break;
        case VK_END:
            if (Shift.Contains(ssCtrl))
                DataSet->Last();
            break;
        default:
            break;
    }
}

void TCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGridCoord Cell = MouseCoord(X, Y);
    bool OnTitle = Button == mbLeft && Cell.Y == 0 && Cell.X >= 1 && Cell.X <= FColumns->Count();
    // The title pressed is remembered before the base handling so MouseUp can tell a click from a
    // drag across titles.
    FPressedTitle = OnTitle ? Cell.X : -1;
    TCustomGrid::MouseDown(Button, Shift, X, Y);
}

void TCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The application's OnMouseUp may free the grid: then the release ends there.
    TDestroyWatch Self(this);
    TCustomGrid::MouseUp(Button, Shift, X, Y);
    if (Self.Gone())
        return;
    int Pressed = FPressedTitle;
    FPressedTitle = -1;
    TGridCoord Cell = MouseCoord(X, Y);
    // A title click needs press and release on the same title column. Count is checked again
    // because the columns may have changed between the two events.
    if (Button == mbLeft && Pressed >= 1 && Cell.Y == 0 && Cell.X == Pressed &&
        Pressed <= FColumns->Count())
        TitleClick(FColumns->GetColumn(Pressed - 1));
}

void TCustomDBGrid::TitleClick(TColumn* Column) {
    if (OnTitleClick)
        OnTitleClick(Column);
}

// Each title without a font of its own takes on the new title font, and then the grid repaints.
void TCustomDBGrid::TitleFontChanged() {
    for (int I = 0; I < FColumns->Count(); ++I)
        FColumns->GetColumn(I)->GetTitle()->TitleFontChanged();
    Invalidate();
}

}  // namespace platform
