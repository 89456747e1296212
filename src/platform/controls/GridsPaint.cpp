// How grids look: fixed cells, grid lines, the current cell and its focus frame, and the
// string grid's texts.
#include <algorithm>

#include "platform/controls/Canvas.h"
#include "platform/controls/Grids.h"

namespace platform {

namespace {

// Pixels between a cell's text and the cell edge it is aligned to, on the left or the right.
constexpr int CellTextIndent = 3;
constexpr TColor GridLineColor = clSilver;
constexpr TColor FixedLineColor = clGray;

}  // namespace

void DrawCellText(TCanvas& Canvas, const TRect& Rect, const String& Text, TAlignment Alignment) {
    int Y = CenteredTextTop(Canvas, Rect);
    int X = Rect.Left + CellTextIndent;
    // Left-justified text needs no width. For Rect 10..74 and a text 20 wide: right-justified
    // gives X = 74 - 3 - 20 = 51, and centred gives X = 10 + (64 - 20) / 2 = 32. TextRect clips to
    // Rect.
    if (Alignment != taLeftJustify) {
        int Width = Canvas.TextWidth(Text);
        X = Alignment == taRightJustify ? Rect.Right - CellTextIndent - Width
                                        : Rect.Left + (Rect.Width() - Width) / 2;
    }
    Canvas.TextRect(Rect, X, Y, Text);
}

// ---- TCustomGrid ----

int TCustomGrid::ColsInView() const {
    int Count = 0;
    // Counting stops at the first column whose left edge lies outside the client area, so a column
    // cut off on the right still counts.
    for (int C = FTopLeft.X; C < GetColCount() && ColLeft(C) >= 0; ++C)
        ++Count;
    return Count;
}

int TCustomGrid::RowsInView() const {
    int Count = 0;
    for (int R = FTopLeft.Y; R < GetRowCount() && RowTop(R) >= 0; ++R)
        ++Count;
    return Count;
}

void TCustomGrid::Paint(TCanvas& Canvas) {
    // The whole client area is filled first, so the space right of and below the last cell shows
    // the control colour.
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = GetColor();
    Canvas.FillRect(ClientRect());

    // The rows and columns in view: the fixed ones, then the scrolled ones.
    std::vector<int> Cols, Rows;
    // Fixed columns and rows come first, and scrolled ones follow from TopRow and LeftCol, so
    // fixed titles always stay in view.
    for (int C = 0; C < FFixedCols; ++C)
        Cols.push_back(C);
    for (int C = FTopLeft.X, N = ColsInView(); N > 0; ++C, --N)
        Cols.push_back(C);
    for (int R = 0; R < FFixedRows; ++R)
        Rows.push_back(R);
    for (int R = FTopLeft.Y, N = RowsInView(); N > 0; ++R, --N)
        Rows.push_back(R);

    bool HasFocus = Focused();
    // While the in-place editor is shown it covers the current cell, so that cell is drawn
    // unselected.
    bool EditorShown = GetEditorMode();
    TRect FocusRect;
    for (int R : Rows) {
        for (int C : Cols) {
            TRect Rect = CellRect(C, R);
            TGridDrawState State;
            bool Fixed = C < FFixedCols || R < FFixedRows;
            // With goRowSelect every scrolled cell of the current row is highlighted, but only the
            // current cell itself gets the focus frame.
            bool Current = !Fixed && (FOptions.Contains(goRowSelect) ? R == FCurrent.Y
                                                                     : FCurrent == TGridCoord{C, R});
            if (Fixed)
                State.Include(gdFixed);
            if (Current && !EditorShown) {
                State.Include(gdSelected);
                if (HasFocus)
                    State.Include(gdFocused);
            }
            // Saving and restoring the canvas keeps a subclass's brush and font changes from
            // leaking into the grid lines or the next cell.
            TCanvas::TState Saved = Canvas.Save();
            DrawCell(Canvas, C, R, Rect, State);
            Canvas.Restore(Saved);
            // Lines are drawn after the cell so its fill cannot cover them. They lie just right of
            // and below Rect.
            DrawGridLines(Canvas, Rect, Fixed);
            if (State.Contains(gdFocused) && FCurrent == TGridCoord{C, R})
                FocusRect = Rect;
        }
    }
    // FocusRect keeps zero width when no cell was focused: the grid has no focus, the editor is
    // shown, or the current cell is out of view.
    if (FocusRect.Width() > 0)
        DrawFocusFrame(Canvas, FocusRect);
}

TColor TCustomGrid::FixedCellColor(int, int) const {
    return clBtnFace;
}

void TCustomGrid::DrawCell(TCanvas& Canvas, int ACol, int ARow, const TRect& Rect,
                           TGridDrawState State) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Font.Assign(GetFont());
    if (State.Contains(gdFixed)) {
        Canvas.Brush.Color = FixedCellColor(ACol, ARow);
    } else if (State.Contains(gdSelected) &&
               (State.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
                FOptions.Contains(goRowSelect))) {
        Canvas.Brush.Color = clHighlight;
        Canvas.Font.SetColor(clHighlightText);
    } else {
        Canvas.Brush.Color = GetColor();
    }
    Canvas.FillRect(Rect);
    if (State.Contains(gdFixed)) {
        // A light edge at the top and left: fixed cells stand out like buttons.
        Canvas.Brush.Color = clWhite;
        Canvas.FillRect({Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1});
        Canvas.FillRect({Rect.Left, Rect.Top, Rect.Left + 1, Rect.Bottom});
    }
    // The text goes over what is drawn.
    Canvas.Brush.Style = bsClear;
}

void TCustomGrid::DrawGridLines(TCanvas& Canvas, const TRect& Rect, bool Fixed) {
    // A zero or negative width draws no lines at all.
    if (FGridLineWidth <= 0)
        return;
    bool Vert = FOptions.Contains(Fixed ? goFixedVertLine : goVertLine);
    bool Horz = FOptions.Contains(Fixed ? goFixedHorzLine : goHorzLine);
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Fixed ? FixedLineColor : GridLineColor;
    if (Vert)
        Canvas.FillRect({Rect.Right, Rect.Top, Rect.Right + FGridLineWidth, Rect.Bottom + FGridLineWidth});
    if (Horz)
        Canvas.FillRect({Rect.Left, Rect.Bottom, Rect.Right + FGridLineWidth, Rect.Bottom + FGridLineWidth});
}

void TCustomGrid::DrawFocusFrame(TCanvas& Canvas, const TRect& Rect) {
    // A dotted frame: every other pixel along the edges.
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWindowText;
    // With a step of 2, a frame 5 pixels wide gets dots at Left, Left+2 and Left+4.
    for (int X = Rect.Left; X < Rect.Right; X += 2) {
        Canvas.FillRect({X, Rect.Top, X + 1, Rect.Top + 1});
        Canvas.FillRect({X, Rect.Bottom - 1, X + 1, Rect.Bottom});
    }
    for (int Y = Rect.Top; Y < Rect.Bottom; Y += 2) {
        Canvas.FillRect({Rect.Left, Y, Rect.Left + 1, Y + 1});
        Canvas.FillRect({Rect.Right - 1, Y, Rect.Right, Y + 1});
    }
}

// ---- TStringGrid ----

void TStringGrid::DrawCell(TCanvas& Canvas, int ACol, int ARow, const TRect& Rect,
                           TGridDrawState State) {
    // The inherited call leaves a clear brush, so the text is written without repainting the
    // cell's background.
    TCustomGrid::DrawCell(Canvas, ACol, ARow, Rect, State);
    DrawCellText(Canvas, Rect, GetCells(ACol, ARow));
}

}  // namespace platform
