// How the data grid looks: titles in their columns' looks, the record indicator, the
// texts of the records shown, and a scroll bar estimated without counting the records.
#include <algorithm>

#include "platform/controls/Canvas.h"
#include "platform/controls/DBGrids.h"

namespace platform {

namespace {

// Numbers line up on their right edge.
TAlignment FieldAlignment(const TField* Field) {
    return Field != nullptr && IsNumericFieldType(Field->GetDataType()) ? taRightJustify
                                                                         : taLeftJustify;
}

// The current record's state in the indicator column: an arrow browsing, an I-beam
// editing, a star inserting.
void DrawIndicator(TCanvas& Canvas, const TRect& Rect, const String& State) {
    const int X = (Rect.Left + Rect.Right) / 2, Y = (Rect.Top + Rect.Bottom) / 2;
    Canvas.Pen.Color = clBtnText;
    Canvas.Pen.Width = 1;
    if (State == ">") {
        DrawArrow(Canvas, X, Y, adRight);
    } else if (State == "I") {
        Canvas.MoveTo(X, Y - 5);
        Canvas.LineTo(X, Y + 5);
        Canvas.MoveTo(X - 2, Y - 5);
        Canvas.LineTo(X + 3, Y - 5);
        Canvas.MoveTo(X - 2, Y + 5);
        Canvas.LineTo(X + 3, Y + 5);
    } else if (State == "*") {
        Canvas.MoveTo(X, Y - 4);
        Canvas.LineTo(X, Y + 5);
        Canvas.MoveTo(X - 4, Y);
        Canvas.LineTo(X + 5, Y);
        Canvas.MoveTo(X - 3, Y - 3);
        Canvas.LineTo(X + 4, Y + 4);
        Canvas.MoveTo(X - 3, Y + 3);
        Canvas.LineTo(X + 4, Y - 4);
    }
}

}  // namespace

double TCustomDBGrid::ScrollPosition() const {
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr || FFirstShown || DataSet->GetBOF())
        return 0;
    if (FLastShown || DataSet->GetEOF())
        return 1;
    return 0.5;
}

double TCustomDBGrid::ScrollProportion() const {
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr || (FFirstShown && FLastShown))
        return 1;
    return 0;  // unknown: the smallest thumb
}

TColor TCustomDBGrid::FixedCellColor(int ACol, int ARow) const {
    if (ARow == 0 && ACol >= 1 && ACol <= FColumns->Count())
        return FColumns->GetColumn(ACol - 1)->GetTitle()->GetColor();
    return TCustomGrid::FixedCellColor(ACol, ARow);
}

void TCustomDBGrid::DrawCell(TCanvas& Canvas, int ACol, int ARow, const TRect& Rect,
                             TGridDrawState State) {
    TCustomGrid::DrawCell(Canvas, ACol, ARow, Rect, State);
    bool IsColumn = ACol >= 1 && ACol <= FColumns->Count();
    if (ARow == 0) {
        if (!IsColumn)
            return;
        TColumnTitle* Title = FColumns->GetColumn(ACol - 1)->GetTitle();
        Canvas.Font.Assign(Title->GetFont());
        DrawCellText(Canvas, Rect, Title->GetCaption());
    } else if (ACol == 0) {
        DrawIndicator(Canvas, Rect, CellText(ACol, ARow));
    } else if (IsColumn) {
        DrawCellText(Canvas, Rect, DisplayText(ACol - 1, ARow - 1),
                     FieldAlignment(FColumns->GetColumn(ACol - 1)->GetField()));
    }
}

void TCustomDBGrid::Paint(TCanvas& Canvas) {
    TCustomGrid::Paint(Canvas);
    if (ActiveDataSet() == nullptr)
        return;
    DrawVertScrollBar(Canvas, {GetWidth() - ScrollBarWidth, 0, GetWidth(), GetHeight()},
                      ScrollPosition(), ScrollProportion());
}

}  // namespace platform
