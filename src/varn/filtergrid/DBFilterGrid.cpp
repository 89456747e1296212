// The filter grid control: layout, properties, the binding to a dataset, the keys and mouse
// moves that carry the cell editor and the delete button, and the row operations.
#include "varn/filtergrid/DBFilterGrid.h"

#include "platform/design/DesignIntf.h"

namespace varn {

using namespace platform;

namespace {

// An object of libvarnrt.so, whose address tells the library's module.
const char ModuleAnchor = 0;

constexpr int RowHeight = 21;
constexpr int ConditionColWidths[] = {120, 100, 120, 40};

}  // namespace

TModule RuntimeModule() {
    return ModuleOf(&ModuleAnchor);
}

TDBFilterGrid::TDBFilterGrid(TComponent* AOwner)
    : TStringGrid(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    // The form designer gets neither editor nor value query, button or glyph.
    if (!GetComponentState().Contains(csDesigning)) {
        FEditor = new TDBFilterGridComboBox(this);
        FEditor->SetParent(this);
        FEditor->SetParentFont(true);
        FEditor->Hide();
        FValueQuery = new TQuery(this);
        FDeleteButton = new TDBFilterGridSpeedButton(this);
        FDeleteButton->SetParent(this);
        FDeleteButton->Hide();
        FDeleteGlyph = std::make_unique<TBitmap>();
        FDeleteGlyph->LoadFromResourceName(RuntimeModule(), "DELETEFILTERROW");
        FDeleteButton->SetGlyph(FDeleteGlyph.get());
    }
    // The defaults, and the link's notice of the dataset opening or closing.
    SetDefaultRowHeight(RowHeight);
    FFilterMaxDropDownCount = 15;
    FDataLink->OnActiveChange = [this](TObject* Sender) { ActiveChange(Sender); };
    FFilterKind = fkSQL;
    // A fixed column for the delete button, four condition columns, a title row and one
    // data row.
    SetFixedCols(1);
    SetColCount(GetFixedCols() + 4);
    SetRowCount(2);
    SetFixedRows(1);
    // Columns can be resized, and the grid follows the scroll bar's thumb as it moves.
    TGridOptions Options = GetOptions();
    SetOptions(Options.Include(goColSizing).Include(goThumbTracking));
    // A square fixed column for the button.
    SetColWidths(0, GetDefaultRowHeight());
    SetWidth(GetColWidths(0) + 404);
    for (int K = 0; K < 4; ++K)
        SetColWidths(GetFixedCols() + K, ConditionColWidths[K]);
    // English column titles, operators and link words as SQL writes them, "=" by default.
    FColumnNames = fcnEnglish;
    FOperatorNames = fonComputer;
    FBoolNames = fbnComputer;
    FDefaultOperator = foiEqual;
    // The title row.
    for (int K = 0; K < 4; ++K)
        SetCells(GetFixedCols() + K, 0, FColumnNames[static_cast<size_t>(K)]);
    // The user's wildcards * and ?, SQL's % and _, and the default options.
    FIgnoreMouseMove = false;
    FWildcards = "*?";
    FTargetWildcards = "%_";
    FFilterGridOptions = {fgoCorrect, fgoNonTableValueList, fgoStrictOperators};
}

TDBFilterGrid::~TDBFilterGrid() {
    Destroying();
    FDataLink.reset();
    if (FDeleteButton != nullptr)
        FDeleteButton->SetGlyph(nullptr);
    FDeleteGlyph.reset();
    // The owned editor, query and button go now, while the grid is still whole.
    delete FEditor.Get();
    delete FValueQuery.Get();
    delete FDeleteButton.Get();
}

// ---- Properties and binding ----

TDataSource* TDBFilterGrid::GetDataSource() const {
    return FDataLink->GetDataSource();
}

void TDBFilterGrid::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value == nullptr)
        return;
    // A form being read brings the kind and options it was saved with.
    if (GetComponentState().Contains(csLoading))
        return;
    TDataSet* Data = Value->GetDataSet();
    if (dynamic_cast<TTable*>(Data) != nullptr) {
        FFilterKind = fkSimple;
        FFilterGridOptions.Include(fgoCaseSensitive);
    } else if (auto* Query = dynamic_cast<TQuery*>(Data); Query != nullptr && Query->GetLocal()) {
        FFilterKind = fkSimple;
    }
}

void TDBFilterGrid::SetFilterKind(TFilterKind Value) {
    FFilterKind = Value;
}

void TDBFilterGrid::SetFilterMaxDropDownCount(int Value) {
    FFilterMaxDropDownCount = Value;
}

TDataSet* TDBFilterGrid::DataSet() const {
    return FDataLink ? FDataLink->GetDataSet() : nullptr;
}

void TDBFilterGrid::ActiveChange(TObject*) {
    if (FValueQuery == nullptr)
        return;
    // The query is closed first: its database can only change while it is closed.
    FValueQuery->Close();
    auto* Table = dynamic_cast<TTable*>(DataSet());
    if (Table != nullptr && Table->GetActive())
        FValueQuery->SetDatabaseName(Table->GetDatabaseName());
}

void TDBFilterGrid::SetParent(TWinControl* AParent) {
    TStringGrid::SetParent(AParent);
    if (!GetComponentState().Contains(csDestroying) && FEditor != nullptr)
        FEditor->SetParent(AParent);
}

// ---- Keys and mouse ----

void TDBFilterGrid::HideCellEditor() {
    if (FEditor != nullptr)
        FEditor->Hide();
}

void TDBFilterGrid::KeyDown(Word& Key, TShiftState Shift) {
    // Any key hides the floating editor.
    HideCellEditor();
    // The Down arrow on a last row that holds text adds a row, which the grid's own handling
    // below moves into.
    // (The grid always has a data row: it keeps more rows than fixed ones.)
    if (Key == VK_DOWN && GetRow() == GetRowCount() - 1 && !UnexistinqOrEmptyRow(GetRow()))
        SetRowCount(GetRowCount() + 1);
    // An arrow key hides the editor, and the next mouse move does not show it again.
    if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) {
        FIgnoreMouseMove = true;
        HideCellEditor();
    }
    // The grid's own handling: the application's OnKeyDown, then the current cell moves.
    // OnKeyDown may free the grid: then the key ends there.
    TDestroyWatch Self(this);
    TStringGrid::KeyDown(Key, Shift);
    if (Self.Gone())
        return;
    // Return opens the editor on the current cell; Ctrl+Delete deletes or clears the row.
    if (Key == VK_RETURN && FEditor != nullptr) {
        HideEditor();
        FEditor->ShowPositioned({GetCol(), GetRow()});
        FEditor->SetFocus();
    } else if (Key == VK_DELETE && Shift.Contains(ssCtrl)) {
        DeleteOrClearRow(GetRow());
    }
}

void TDBFilterGrid::MouseMove(TShiftState Shift, int X, int Y) {
    TStringGrid::MouseMove(Shift, X, Y);
    // Nothing to show without an editor, or while the user types into it.
    if (FEditor == nullptr || FEditor->Focused())
        return;
    // The first move after an arrow key is ignored.
    if (FIgnoreMouseMove) {
        FIgnoreMouseMove = false;
        return;
    }
    // Over a condition cell the editor shows there.
    TGridCoord C = MouseCoord(X, Y);
    if (FEditor->ShowPositioned(C))
        return;
    // Elsewhere it hides; over the fixed cell of a data row the delete button shows.
    FEditor->Hide();
    if (FDeleteButton != nullptr && C.X == GetFixedCols() - 1 && C.Y >= GetFixedRows())
        ShowDeleteButton(C);
}

void TDBFilterGrid::ShowDeleteButton(TGridCoord C) {
    FDeleteButton->FRow = C.Y;
    TRect R = CellRect(C.X, C.Y);
    FDeleteButton->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    FDeleteButton->Show();
}

// ---- Rows and cells ----

bool TDBFilterGrid::ValidCellCoordinates(TGridCoord C) const {
    return C.X >= GetFixedCols() && C.Y >= GetFixedRows();
}

TGridCoord TDBFilterGrid::CurrentComboCell() const {
    if (FEditor == nullptr)
        return {-1, -1};
    return MouseCoord(FEditor->GetLeft() - GetLeft(), FEditor->GetTop() - GetTop());
}

bool TDBFilterGrid::UnexistinqOrEmptyRow(int R) const {
    if (R < GetFixedRows() || R >= GetRowCount())
        return true;
    for (int Col = GetFixedCols(); Col < GetColCount(); ++Col)
        if (!GetCells(Col, R).empty())
            return false;
    return true;
}

bool TDBFilterGrid::DeleteOrClearRow(int R) {
    if (R < GetFixedRows() || R >= GetRowCount())
        return false;
    // The editor's text goes into its cell before the rows below move up.
    HideCellEditor();
    Rows(R)->Clear();
    if (GetRowCount() - GetFixedRows() <= 1)
        return false;
    DeleteRow(R);
    return true;
}

void TDBFilterGrid::Clear() {
    for (int R = GetRowCount() - 1; R >= GetFixedRows(); --R)
        DeleteOrClearRow(R);
}

// ---- Registration ----

void DBFilterGrid::Register() {
    RegisterComponents("Varn", {FindClassInfo("TDBFilterGrid")});
}

}  // namespace varn
