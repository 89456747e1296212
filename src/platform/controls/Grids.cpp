// Grid layout, the current cell, scrolling, the in-place editor and string cells.
#include "platform/controls/Grids.h"

#include <algorithm>

namespace platform {

namespace {
// The message shared by every index and count check in this file.
const char* OutOfRange = "Grid index out of range";
}

// ---- TInplaceEdit ----

TInplaceEdit::TInplaceEdit(TCustomGrid* Grid) : TCustomEdit(Grid), FGrid(Grid) {
    // The editor starts hidden; ShowEditor sets its bounds and text before showing it.
    SetVisible(false);
    SetParent(Grid);
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The edit handles the key first. Only a key it leaves non-zero goes on to the grid, which may
    // end editing or move.
    TCustomEdit::KeyDown(Key, Shift);
    if (Key != 0)
        FGrid->EditorKeyDown(Key, Shift);
}

void TInplaceEdit::Change() {
    TCustomEdit::Change();
    // Text set by the grid itself runs under FSettingEditorText, so only typing reaches
    // EditorTextChanged.
    if (!FGrid->FSettingEditorText)
        FGrid->EditorTextChanged();
}

// ---- TCustomGrid ----

TCustomGrid::TCustomGrid(TComponent* AOwner) : TWinControl(AOwner) {
    FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    // Five columns and five rows at first. SetColCount and SetRowCount keep one width per column
    // and one height per row.
    FColWidths.assign(5, FDefaultColWidth);
    FRowHeights.assign(5, FDefaultRowHeight);
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() {
    Destroying();
    FInplaceEdit = nullptr;  // a child: freed with the grid's controls
}

void TCustomGrid::SetColCount(int Value) {
    if (Value < 1)
        throw EInvalidGridOperation(OutOfRange);
    int Old = GetColCount();
    if (Value == Old)
        return;
    HideEditor();
    // Fixed columns shrink so that at least one scrolling column remains.
    if (FFixedCols >= Value)
        FFixedCols = Value - 1;
    // New columns get the default width. SizeChanged runs after the resize and is given the old
    // counts.
    FColWidths.resize(static_cast<size_t>(Value), FDefaultColWidth);
    SizeChanged(Old, GetRowCount());
    // The current column and LeftCol are pulled inside the new count without calling SelectCell.
    // With 10 columns, current column 8 and a new count of 5, the current column becomes 4.
    FCurrent.X = std::clamp(FCurrent.X, std::min(FFixedCols, Value - 1), Value - 1);
    FTopLeft.X = std::clamp(FTopLeft.X, std::min(FFixedCols, Value - 1), Value - 1);
    Invalidate();
}

void TCustomGrid::SetRowCount(int Value) {
    if (Value < 1)
        throw EInvalidGridOperation(OutOfRange);
    int Old = GetRowCount();
    if (Value == Old)
        return;
    HideEditor();
    // Fixed rows shrink so that at least one scrolling row remains.
    if (FFixedRows >= Value)
        FFixedRows = Value - 1;
    FRowHeights.resize(static_cast<size_t>(Value), FDefaultRowHeight);
    SizeChanged(GetColCount(), Old);
    // As for columns: the current row and TopRow are clamped into the new count without
    // SelectCell.
    FCurrent.Y = std::clamp(FCurrent.Y, std::min(FFixedRows, Value - 1), Value - 1);
    FTopLeft.Y = std::clamp(FTopLeft.Y, std::min(FFixedRows, Value - 1), Value - 1);
    Invalidate();
}

void TCustomGrid::SetFixedCols(int Value) {
    if (Value < 0 || Value >= GetColCount())
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    // A grid not scrolled across keeps its first scrolling column in view.
    if (FTopLeft.X == FFixedCols)
        FTopLeft.X = Value;
    FFixedCols = Value;
    // The current cell and LeftCol are pushed past the new fixed columns, so neither ever points
    // into a fixed area.
    FCurrent.X = std::max(FCurrent.X, Value);
    FTopLeft.X = std::max(FTopLeft.X, Value);
    Invalidate();
}

void TCustomGrid::SetFixedRows(int Value) {
    if (Value < 0 || Value >= GetRowCount())
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    // A grid not scrolled down keeps its first scrolling row in view.
    if (FTopLeft.Y == FFixedRows)
        FTopLeft.Y = Value;
    FFixedRows = Value;
    FCurrent.Y = std::max(FCurrent.Y, Value);
    FTopLeft.Y = std::max(FTopLeft.Y, Value);
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int Value) {
    FDefaultColWidth = Value;
    // Every column, including ones sized one by one, takes the new default.
    std::fill(FColWidths.begin(), FColWidths.end(), Value);
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int Value) {
    FDefaultRowHeight = Value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), Value);
    Invalidate();
}

int TCustomGrid::GetColWidths(int Index) const {
    if (Index < 0 || Index >= GetColCount())
        throw EInvalidGridOperation(OutOfRange);
    return FColWidths[static_cast<size_t>(Index)];
}

void TCustomGrid::SetColWidths(int Index, int Value) {
    if (Index < 0 || Index >= GetColCount())
        throw EInvalidGridOperation(OutOfRange);
    // A negative width is stored as zero.
    FColWidths[static_cast<size_t>(Index)] = std::max(0, Value);
    Invalidate();
}

int TCustomGrid::GetRowHeights(int Index) const {
    if (Index < 0 || Index >= GetRowCount())
        throw EInvalidGridOperation(OutOfRange);
    return FRowHeights[static_cast<size_t>(Index)];
}

void TCustomGrid::SetRowHeights(int Index, int Value) {
    if (Index < 0 || Index >= GetRowCount())
        throw EInvalidGridOperation(OutOfRange);
    FRowHeights[static_cast<size_t>(Index)] = std::max(0, Value);
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
    FOptions = Value;
    // Turning goEditing off closes an open editor, which writes its text to its cell first.
    if (!Value.Contains(goEditing))
        HideEditor();
    Invalidate();
}

void TCustomGrid::CheckCoord(int ACol, int ARow) const {
    // Only scrolling cells pass, so a fixed row or column can never become current.
    if (ACol < FFixedCols || ACol >= GetColCount() || ARow < FFixedRows || ARow >= GetRowCount())
        throw EInvalidGridOperation(OutOfRange);
}

void TCustomGrid::SetCol(int Value) {
    CheckCoord(Value, FCurrent.Y);
    MoveCurrent(Value, FCurrent.Y);
}

void TCustomGrid::SetRow(int Value) {
    CheckCoord(FCurrent.X, Value);
    MoveCurrent(FCurrent.X, Value);
}

void TCustomGrid::MoveCurrent(int ACol, int ARow) {
    // An unchanged cell skips SelectCell. When SelectCell refuses the move, the current cell and
    // the editor stay as they were.
    if (ACol == FCurrent.X && ARow == FCurrent.Y)
        return;
    if (!SelectCell(ACol, ARow))
        return;
    // The editor closes, writing its text to the cell it was on, before the current cell changes.
    HideEditor();
    FCurrent = {ACol, ARow};
    ScrollIntoView();
    Invalidate();
}

void TCustomGrid::SetLeftCol(int Value) {
    // std::max keeps the upper bound no lower than the lower one, which std::clamp requires.
    Value = std::clamp(Value, FFixedCols, std::max(FFixedCols, GetColCount() - 1));
    if (Value == FTopLeft.X)
        return;
    FTopLeft.X = Value;
    TopLeftChanged();
}

void TCustomGrid::SetTopRow(int Value) {
    Value = std::clamp(Value, FFixedRows, std::max(FFixedRows, GetRowCount() - 1));
    if (Value == FTopLeft.Y)
        return;
    FTopLeft.Y = Value;
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
    Invalidate();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

int TCustomGrid::VisibleRowCount() const {
    // Counts the whole scrolling rows from TopRow that fit below the fixed rows. A row must end
    // within the height, but the line after it need not. With height 100, one fixed row of 24,
    // lines of 1 and rows of 24, the fixed row takes 25 and the next rows end at 49, 74 and 99, so
    // the count is 3.
    int Y = 0;
    for (int R = 0; R < FFixedRows; ++R)
        Y += FRowHeights[static_cast<size_t>(R)] + FGridLineWidth;
    int Count = 0;
    for (int R = FTopLeft.Y; R < GetRowCount(); ++R) {
        Y += FRowHeights[static_cast<size_t>(R)];
        if (Y > GetHeight())
            break;
        Y += FGridLineWidth;
        ++Count;
    }
    return Count;
}

int TCustomGrid::VisibleColCount() const {
    // The same count across: whole scrolling columns from LeftCol that end within the width.
    int X = 0;
    for (int C = 0; C < FFixedCols; ++C)
        X += FColWidths[static_cast<size_t>(C)] + FGridLineWidth;
    int Count = 0;
    for (int C = FTopLeft.X; C < GetColCount(); ++C) {
        X += FColWidths[static_cast<size_t>(C)];
        if (X > GetWidth())
            break;
        X += FGridLineWidth;
        ++Count;
    }
    return Count;
}

void TCustomGrid::ScrollIntoView() {
    TGridCoord Old = FTopLeft;
    // Only a scrolling current row moves TopRow.
    if (FCurrent.Y >= FFixedRows) {
        if (FCurrent.Y < FTopLeft.Y)
            FTopLeft.Y = FCurrent.Y;
        // TopRow steps down one row at a time, counting visible rows again on each step since
        // heights differ. std::max(1, ...) treats a row taller than the grid as visible, so the
        // loop stops with it at the top.
        while (FTopLeft.Y < FCurrent.Y && FCurrent.Y >= FTopLeft.Y + std::max(1, VisibleRowCount()))
            ++FTopLeft.Y;
    }
    if (FCurrent.X >= FFixedCols) {
        if (FCurrent.X < FTopLeft.X)
            FTopLeft.X = FCurrent.X;
        while (FTopLeft.X < FCurrent.X && FCurrent.X >= FTopLeft.X + std::max(1, VisibleColCount()))
            ++FTopLeft.X;
    }
    // OnTopLeftChanged fires only when something actually scrolled.
    if (!(Old == FTopLeft))
        TopLeftChanged();
}

// -1 means not on screen: out of range, a scrolling column left of LeftCol, or one starting at or
// past the right edge. Fixed columns are measured from 0, and scrolling ones from the end of the
// fixed ones, skipping those scrolled out.
int TCustomGrid::ColLeft(int ACol) const {
    if (ACol < 0 || ACol >= GetColCount())
        return -1;
    int X = 0;
    if (ACol < FFixedCols) {
        for (int C = 0; C < ACol; ++C)
            X += FColWidths[static_cast<size_t>(C)] + FGridLineWidth;
        return X;
    }
    if (ACol < FTopLeft.X)
        return -1;
    for (int C = 0; C < FFixedCols; ++C)
        X += FColWidths[static_cast<size_t>(C)] + FGridLineWidth;
    for (int C = FTopLeft.X; C < ACol; ++C)
        X += FColWidths[static_cast<size_t>(C)] + FGridLineWidth;
    // With no fixed columns, widths of 64, lines of 1 and LeftCol 0, column 2 starts at 130.
    return X < GetWidth() ? X : -1;
}

// Same rules as ColLeft, measured down from the top.
int TCustomGrid::RowTop(int ARow) const {
    if (ARow < 0 || ARow >= GetRowCount())
        return -1;
    int Y = 0;
    if (ARow < FFixedRows) {
        for (int R = 0; R < ARow; ++R)
            Y += FRowHeights[static_cast<size_t>(R)] + FGridLineWidth;
        return Y;
    }
    if (ARow < FTopLeft.Y)
        return -1;
    for (int R = 0; R < FFixedRows; ++R)
        Y += FRowHeights[static_cast<size_t>(R)] + FGridLineWidth;
    for (int R = FTopLeft.Y; R < ARow; ++R)
        Y += FRowHeights[static_cast<size_t>(R)] + FGridLineWidth;
    return Y < GetHeight() ? Y : -1;
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const {
    int X = ColLeft(ACol);
    int Y = RowTop(ARow);
    // A cell that is off screen either way gives an empty rectangle.
    if (X < 0 || Y < 0)
        return {};
    return {X, Y, X + FColWidths[static_cast<size_t>(ACol)],
            Y + FRowHeights[static_cast<size_t>(ARow)]};
}

int TCustomGrid::ColumnAt(int X) const {
    for (int C = 0; C < GetColCount(); ++C) {
        // At the first scrolling column the loop jumps to LeftCol, so scrolled-out columns are
        // never tested. Each column's band includes its grid line, so a click on a line belongs to
        // the column before it.
        if (C == FFixedCols)
            C = std::max(C, FTopLeft.X);
        int Left = ColLeft(C);
        if (Left < 0)
            continue;
        if (X >= Left && X < Left + FColWidths[static_cast<size_t>(C)] + FGridLineWidth)
            return C;
    }
    return -1;
}

int TCustomGrid::RowAt(int Y) const {
    for (int R = 0; R < GetRowCount(); ++R) {
        // Same jump to TopRow as in ColumnAt; a click on a line belongs to the row above it.
        if (R == FFixedRows)
            R = std::max(R, FTopLeft.Y);
        int Top = RowTop(R);
        if (Top < 0)
            continue;
        if (Y >= Top && Y < Top + FRowHeights[static_cast<size_t>(R)] + FGridLineWidth)
            return R;
    }
    return -1;
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
    // A point outside the control, or one in no cell, gives {-1,-1}.
    if (X < 0 || Y < 0 || X >= GetWidth() || Y >= GetHeight())
        return {-1, -1};
    TGridCoord Coord{ColumnAt(X), RowAt(Y)};
    if (Coord.X < 0 || Coord.Y < 0)
        return {-1, -1};
    return Coord;
}

bool TCustomGrid::GetEditorMode() const {
    return FInplaceEdit != nullptr && FInplaceEdit->GetVisible();
}

void TCustomGrid::SetEditorMode(bool Value) {
    if (Value)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor() {
    // Fixed cells and cells that CanEditCell refuses get no editor. An editor already open on the
    // current cell is left as it is.
    if (FCurrent.X < FFixedCols || FCurrent.Y < FFixedRows || !CanEditCell(FCurrent.X, FCurrent.Y))
        return;
    if (GetEditorMode() && FEditCell == FCurrent)
        return;
    // An editor on another cell writes its text back first. Scrolling then keeps CellRect from
    // coming out empty.
    HideEditor();
    ScrollIntoView();
    // The editor is made on first use as a child of the grid and is kept for later edits.
    if (FInplaceEdit == nullptr)
        FInplaceEdit = new TInplaceEdit(this);
    TRect R = CellRect(FCurrent.X, FCurrent.Y);
    FInplaceEdit->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    FEditCell = FCurrent;
    {
        // This load is not reported to EditorTextChanged as if it were typed.
        TFlagGuard Setting(FSettingEditorText);
        FInplaceEdit->SetText(GetEditText(FCurrent.X, FCurrent.Y));
    }
    FInplaceEdit->Show();
    // Focus moves to the editor only when the grid can take focus and sits on a form.
    if (CanFocus() && GetParentForm(this) != nullptr)
        FInplaceEdit->SetFocus();
}

void TCustomGrid::HideEditor() {
    // A call made while SetEditText is running returns at once, so the text is written only once.
    if (!GetEditorMode() || FWritingEditorText)
        return;
    // The text goes into its cell while the editor still shows it, so that a cell that
    // refuses it leaves the editor as it was.
    TGridCoord Cell = FEditCell;
    // FEditCell is checked against the current counts before its cell is written.
    if (Cell.X >= 0 && Cell.X < GetColCount() && Cell.Y >= 0 && Cell.Y < GetRowCount()) {
        TFlagGuard Writing(FWritingEditorText);
        SetEditText(Cell.X, Cell.Y, FInplaceEdit->GetText());
    }
    DiscardEditor();
}

void TCustomGrid::DiscardEditor() {
    if (!GetEditorMode())
        return;
    // Focus is read before the editor hides; if the editor had it, the grid takes it back.
    bool HadFocus = FInplaceEdit->Focused();
    FEditCell = {-1, -1};
    FInplaceEdit->Hide();
    if (HadFocus && CanFocus())
        SetFocus();
}

bool TCustomGrid::CanEditCell(int, int) const {
    // The base allows every cell while goEditing is set; a subclass may decide cell by cell.
    return FOptions.Contains(goEditing);
}

void TCustomGrid::EditorKeyDown(Word& Key, TShiftState Shift) {
    // Return and Escape end editing; the arrows up and down leave the cell.
    if (Key == VK_ESCAPE) {
        {
            // Putting the stored text back into the editor means the HideEditor below writes the
            // old value, so the edit is dropped.
            TFlagGuard Setting(FSettingEditorText);
            FInplaceEdit->SetText(GetEditText(FEditCell.X, FEditCell.Y));
        }
        HideEditor();
        Key = 0;
    } else if (Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
        // Up and Down then go to the grid's own KeyDown and move the current cell; Return is used
        // up.
        HideEditor();
        if (Key == VK_RETURN)
            Key = 0;
        else
            KeyDown(Key, Shift);
    }
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex) {
    if (FromIndex < 0 || FromIndex >= GetRowCount() || ToIndex < 0 || ToIndex >= GetRowCount())
        throw EInvalidGridOperation(OutOfRange);
    if (FromIndex == ToIndex)
        return;
    HideEditor();
    // Only heights move here; RowMoved lets a subclass move its row data the same way. Erase then
    // insert: moving 1 to 3 in A B C D gives A C D B.
    int Height = FRowHeights[static_cast<size_t>(FromIndex)];
    FRowHeights.erase(FRowHeights.begin() + FromIndex);
    FRowHeights.insert(FRowHeights.begin() + ToIndex, Height);
    RowMoved(FromIndex, ToIndex);
    Invalidate();
}

void TCustomGrid::DeleteRow(int ARow) {
    if (ARow < 0 || ARow >= GetRowCount())
        throw EInvalidGridOperation(OutOfRange);
    // The row goes to the end and the last row is dropped, so rows below it shift up by one. A
    // grid of one row cannot lose it, because SetRowCount(0) throws.
    MoveRow(ARow, GetRowCount() - 1);
    SetRowCount(GetRowCount() - 1);
}

String TCustomGrid::GetEditText(int, int) const {
    // With no cell data, the base gives no text, ignores writes and lets every cell be selected.
    return "";
}

void TCustomGrid::SetEditText(int, int, const String&) {}

bool TCustomGrid::SelectCell(int, int) {
    return true;
}

void TCustomGrid::SizeChanged(int, int) {}

void TCustomGrid::RowMoved(int, int) {}

void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
    // The application's OnKeyDown may free the grid: then the key ends there.
    TDestroyWatch Self(this);
    TWinControl::KeyDown(Key, Shift);
    if (Self.Gone())
        return;
    int Col = FCurrent.X;
    int Row = FCurrent.Y;
    // A page is the number of whole visible rows, at least 1.
    int Page = std::max(1, VisibleRowCount());
    switch (Key) {
        case VK_UP:
            --Row;
            break;
        case VK_DOWN:
            ++Row;
            break;
        case VK_LEFT:
            --Col;
            break;
        case VK_RIGHT:
            ++Col;
            break;
        case VK_PRIOR:
            Row -= Page;
            break;
        case VK_NEXT:
            Row += Page;
            break;
        case VK_HOME:
            // Ctrl+Home goes to the first scrolling row, and Home alone to the first scrolling
            // column; End does the same for the last.
            Shift.Contains(ssCtrl) ? Row = FFixedRows : Col = FFixedCols;
            break;
        case VK_END:
            Shift.Contains(ssCtrl) ? Row = GetRowCount() - 1 : Col = GetColCount() - 1;
            break;
        case VK_TAB:
            // Without goTabs, Tab is not handled here.
            if (!FOptions.Contains(goTabs))
                return;
            Col += Shift.Contains(ssShift) ? -1 : 1;
            break;
        case VK_F2:
        case VK_RETURN:
            // F2 and Return open the editor on the current cell instead of moving.
            ShowEditor();
            return;
        default:
            return;
    }
    // Moves past an edge stop at the edge: PageDown from row 8 of 10 with a page of 5 ends at row
    // 9.
    Col = std::clamp(Col, FFixedCols, GetColCount() - 1);
    Row = std::clamp(Row, FFixedRows, GetRowCount() - 1);
    if (Col >= FFixedCols && Row >= FFixedRows)
        MoveCurrent(Col, Row);
}

void TCustomGrid::KeyPress(char& Key) {
    TWinControl::KeyPress(Key);
    // Typing into a grid that may be edited starts the editor with that character.
    if (Key == 0 || static_cast<unsigned char>(Key) < 32 ||
        !CanEditCell(FCurrent.X, FCurrent.Y))
        return;
    ShowEditor();
    if (GetEditorMode()) {
        {
            TFlagGuard Setting(FSettingEditorText);
            // The editor is emptied first, so the typed character replaces the cell's text instead
            // of adding to it.
            FInplaceEdit->SetText("");
        }
        char Typed = Key;
        FInplaceEdit->DefaultKeyPress(Typed);
        // The character has gone to the editor, so the grid uses up the key.
        Key = 0;
    }
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The application's OnMouseDown may free the grid: then the press ends there.
    TDestroyWatch Self(this);
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (Self.Gone() || Button != mbLeft)
        return;
    TGridCoord Cell = MouseCoord(X, Y);
    // Clicks on fixed cells, or outside every cell, do not move the current cell.
    if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows)
        MoveCurrent(Cell.X, Cell.Y);
}

// ---- TStringGrid ----

int TStringGridRow::Count() const {
    // A row view holds no strings of its own: it reads and writes the grid's cells, one per
    // column.
    return FGrid->GetColCount();
}

String TStringGridRow::Get(int Index) const {
    return FGrid->GetCells(Index, FRow);
}

void TStringGridRow::Put(int Index, const String& S) {
    FGrid->SetCells(Index, FRow, S);
}

void TStringGridRow::Insert(int, const String&) {
    // A row's length follows the column count, so inserting and deleting are refused.
    throw EInvalidGridOperation("A grid row has one string per column");
}

void TStringGridRow::Delete(int) {
    throw EInvalidGridOperation("A grid row has one string per column");
}

void TStringGridRow::Clear() {
    for (int C = 0; C < FGrid->GetColCount(); ++C)
        FGrid->SetCells(C, FRow, "");
    Changed();
}

TStringGrid::TStringGrid(TComponent* AOwner) : TCustomGrid(AOwner) {
    // Cells are kept as FCells[row][column], sized here to the starting counts.
    FCells.assign(static_cast<size_t>(GetRowCount()),
                  std::vector<String>(static_cast<size_t>(GetColCount())));
}

TStringGrid::~TStringGrid() {
    Destroying();
}

const String& TStringGrid::GetCells(int ACol, int ARow) const {
    if (ACol < 0 || ACol >= GetColCount() || ARow < 0 || ARow >= GetRowCount())
        throw EInvalidGridOperation(OutOfRange);
    return FCells[static_cast<size_t>(ARow)][static_cast<size_t>(ACol)];
}

void TStringGrid::SetCells(int ACol, int ARow, const String& Value) {
    if (ACol < 0 || ACol >= GetColCount() || ARow < 0 || ARow >= GetRowCount())
        throw EInvalidGridOperation(OutOfRange);
    String& Cell = FCells[static_cast<size_t>(ARow)][static_cast<size_t>(ACol)];
    // An unchanged value skips the repaint.
    if (Cell == Value)
        return;
    Cell = Value;
    Invalidate();
}

TStrings* TStringGrid::Rows(int ARow) {
    if (ARow < 0 || ARow >= GetRowCount())
        throw EInvalidGridOperation(OutOfRange);
    // Views are made on first request and kept by row index; a view holds its row number, not the
    // strings.
    auto& View = FRowViews[ARow];
    if (!View)
        View = std::make_unique<TStringGridRow>(this, ARow);
    return View.get();
}

String TStringGrid::GetEditText(int ACol, int ARow) const {
    return GetCells(ACol, ARow);
}

void TStringGrid::SetEditText(int ACol, int ARow, const String& Value) {
    SetCells(ACol, ARow, Value);
}

void TStringGrid::SizeChanged(int, int) {
    // New cells are empty, and cells beyond the new counts are lost.
    FCells.resize(static_cast<size_t>(GetRowCount()));
    for (auto& Row : FCells)
        Row.resize(static_cast<size_t>(GetColCount()));
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex) {
    // The row's strings move the same way MoveRow moves its height: erase, then insert at ToIndex.
    std::vector<String> Row = std::move(FCells[static_cast<size_t>(FromIndex)]);
    FCells.erase(FCells.begin() + FromIndex);
    FCells.insert(FCells.begin() + ToIndex, std::move(Row));
}

}  // namespace platform
