// How labels, edit boxes and combo boxes look, and the drawing pieces the other controls share:
// 3D edges, button faces, arrows and scroll bars.
#include <algorithm>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/controls/Canvas.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/CodePage.h"

namespace platform {

namespace {

constexpr int EditTextIndent = 4;       // from the box's left edge to its text
constexpr int ComboButtonWidth = 17;    // the drop-down button at the right end
constexpr int MinThumbHeight = ScrollBarWidth;

// The system colours of 3D edges.
constexpr TColor EdgeShadow = static_cast<TColor>(0x80000010);     // button shadow
constexpr TColor EdgeHighlight = static_cast<TColor>(0x80000014);  // button highlight
constexpr TColor EdgeDarkShadow = static_cast<TColor>(0x80000015);

TColor CurrentFontColor(const TControl& Control) {
    return Control.GetFont()->GetColor();
}

// Pos moved back to the start of the character it falls in, so a caret or a selection
// edge never splits a UTF-8 sequence.
int CharBoundary(const String& Text, int Pos) {
    int At = std::clamp(Pos, 0, static_cast<int>(Text.size()));
    if (GetCodePage() != cpUTF8)
        return At;
    auto IsContinuation = [&](int I) {
        return I < static_cast<int>(Text.size()) &&
               (static_cast<unsigned char>(Text[static_cast<size_t>(I)]) & 0xC0) == 0x80;
    };
    // A sequence is four bytes at most: a longer run of continuation bytes is stray bytes.
    for (int Back = 0; Back < 3 && At > 0 && IsContinuation(At); ++Back)
        --At;
    return At;
}

// The text of an edit part inside Box: scrolled left so the caret shows, the selection
// [SelFrom, SelTo) on the highlight, and the caret when ShowCaret.
void DrawEditText(TCanvas& Canvas, const TControl& Control, const TRect& Box, const String& Text,
                  int Caret, int SelFrom, int SelTo, bool ShowCaret) {
    Canvas.Font.Assign(Control.GetFont());
    Caret = CharBoundary(Text, Caret);
    SelFrom = CharBoundary(Text, SelFrom);
    SelTo = CharBoundary(Text, SelTo);
    auto WidthTo = [&](int Pos) { return Canvas.TextWidth(Text.substr(0, static_cast<size_t>(Pos))); };

    int Room = Box.Width() - 2 * EditTextIndent;
    int Scroll = std::max(0, WidthTo(Caret) - Room);
    int X = Box.Left + EditTextIndent - Scroll;
    int Y = CenteredTextTop(Canvas, Box);
    TCanvas::TState Saved = Canvas.Save();
    Canvas.Enter(0, 0, Box);

    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(X, Y, Text);
    if (SelTo > SelFrom) {
        TRect Selection{X + WidthTo(SelFrom), Box.Top + 2, X + WidthTo(SelTo), Box.Bottom - 2};
        Canvas.Brush.Style = bsSolid;
        Canvas.Brush.Color = clHighlight;
        Canvas.Font.SetColor(clHighlightText);
        Canvas.TextRect(Selection, X, Y, Text);
    }
    if (ShowCaret) {
        int CaretX = X + WidthTo(Caret);
        Canvas.Pen.Color = CurrentFontColor(Control);
        Canvas.Pen.Width = 1;
        Canvas.MoveTo(CaretX, Box.Top + 3);
        Canvas.LineTo(CaretX, Box.Bottom - 3);
    }
    Canvas.Restore(Saved);
    Canvas.Brush.Style = bsSolid;
}

// The box of an edit part: its colour inside a sunken edge.
void DrawEditBox(TCanvas& Canvas, const TControl& Control, const TRect& Client) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = Control.GetColor();
    Canvas.FillRect(Client);
    DrawEdge3D(Canvas, Client, true);
}

}  // namespace

// ---- Shared pieces ----

void DrawEdge3D(TCanvas& Canvas, const TRect& Rect, bool Sunken) {
    if (Rect.Width() < 4 || Rect.Height() < 4)
        return;
    // Outer and inner rings; each ring's top-left half and bottom-right half.
    TColor OuterLight = Sunken ? EdgeShadow : cl3DLight;
    TColor OuterDark = Sunken ? EdgeHighlight : EdgeDarkShadow;
    TColor InnerLight = Sunken ? EdgeDarkShadow : EdgeHighlight;
    TColor InnerDark = Sunken ? cl3DLight : EdgeShadow;
    auto Ring = [&](const TRect& R, TColor Light, TColor Dark) {
        Canvas.Brush.Color = Light;
        Canvas.FillRect({R.Left, R.Top, R.Right - 1, R.Top + 1});
        Canvas.FillRect({R.Left, R.Top, R.Left + 1, R.Bottom - 1});
        Canvas.Brush.Color = Dark;
        Canvas.FillRect({R.Left, R.Bottom - 1, R.Right, R.Bottom});
        Canvas.FillRect({R.Right - 1, R.Top, R.Right, R.Bottom});
    };
    Canvas.Brush.Style = bsSolid;
    Ring(Rect, OuterLight, OuterDark);
    Ring({Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1}, InnerLight, InnerDark);
}

void DrawButtonFace(TCanvas& Canvas, const TRect& Rect, bool Pressed) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clBtnFace;
    Canvas.FillRect(Rect);
    DrawEdge3D(Canvas, Rect, Pressed);
}

void DrawArrow(TCanvas& Canvas, int X, int Y, TArrowDirection Direction) {
    // Lines of 7, 5, 3 and 1 pixels, the widest at the base.
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clBtnText;
    for (int Step = 0; Step < 4; ++Step) {
        int Half = 3 - Step;
        if (Direction == adRight) {
            int ColX = X - 2 + Step;
            Canvas.FillRect({ColX, Y - Half, ColX + 1, Y + Half + 1});
        } else {
            int RowY = Direction == adDown ? Y - 2 + Step : Y + 1 - Step;
            Canvas.FillRect({X - Half, RowY, X + Half + 1, RowY + 1});
        }
    }
}

void DrawVertScrollBar(TCanvas& Canvas, const TRect& Rect, double Position, double Proportion) {
    int ButtonHeight = std::min(ScrollBarWidth, Rect.Height() / 2);
    TRect Up{Rect.Left, Rect.Top, Rect.Right, Rect.Top + ButtonHeight};
    TRect Down{Rect.Left, Rect.Bottom - ButtonHeight, Rect.Right, Rect.Bottom};
    TRect Track{Rect.Left, Up.Bottom, Rect.Right, Down.Top};

    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = cl3DLight;
    Canvas.FillRect(Track);
    DrawButtonFace(Canvas, Up, false);
    DrawArrow(Canvas, (Up.Left + Up.Right) / 2, (Up.Top + Up.Bottom) / 2, adUp);
    DrawButtonFace(Canvas, Down, false);
    DrawArrow(Canvas, (Down.Left + Down.Right) / 2, (Down.Top + Down.Bottom) / 2, adDown);

    int TrackHeight = Track.Height();
    if (TrackHeight < MinThumbHeight)
        return;
    Position = std::clamp(Position, 0.0, 1.0);
    Proportion = std::clamp(Proportion, 0.0, 1.0);
    int ThumbHeight = std::clamp(static_cast<int>(TrackHeight * Proportion + 0.5), MinThumbHeight,
                                 TrackHeight);
    int ThumbTop = Track.Top + static_cast<int>((TrackHeight - ThumbHeight) * Position + 0.5);
    DrawButtonFace(Canvas, {Track.Left, ThumbTop, Track.Right, ThumbTop + ThumbHeight}, false);
}

int LineHeight(TCanvas& Canvas) {
    // Measuring text on a surface looks the font up each time, which costs more than
    // drawing a grid's cell; a line's height depends only on the kind of surface and the
    // font, so the heights of the fonts met are kept.
    struct TKnownHeight {
        std::type_index Surface;
        String Name;
        int Size;
        TFontStyles Style;
        int Height;
    };
    static thread_local std::vector<TKnownHeight> Known;
    const TFont& Font = Canvas.Font;
    std::type_index Surface(typeid(Canvas));
    for (const TKnownHeight& K : Known)
        if (K.Surface == Surface && K.Size == Font.GetSize() && K.Style == Font.GetStyle() &&
            K.Name == Font.GetName())
            return K.Height;
    int Height = Canvas.TextHeight("Wg");
    if (Known.size() >= 32)  // a bound on the fonts remembered
        Known.clear();
    Known.push_back({Surface, Font.GetName(), Font.GetSize(), Font.GetStyle(), Height});
    return Height;
}

int CenteredTextTop(TCanvas& Canvas, const TRect& Rect) {
    return Rect.Top + (Rect.Height() - LineHeight(Canvas)) / 2;
}

// ---- TCustomEdit ----

void TCustomEdit::Paint(TCanvas& Canvas) {
    TRect Client = ClientRect();
    DrawEditBox(Canvas, *this, Client);
    DrawEditText(Canvas, *this, Client, GetText(), FSelStart, FSelStart, FSelStart + FSelLength,
                 Focused());
}

// ---- TCustomComboBox ----

int TCustomComboBox::ItemHeight() const {
    // The font's pixel height and a little air: known without a canvas, so the list's
    // geometry is the same headless and on screen.
    return (GetFont()->GetSize() * 96 + 36) / 72 + 5;
}

int TCustomComboBox::ListLines() const {
    return std::max(1, std::min(FItems->Count(), std::max(1, FDropDownCount)));
}

void TCustomComboBox::ShowItemIndex() {
    int Lines = ListLines();
    int LastTop = std::max(0, FItems->Count() - Lines);
    if (FItemIndex >= 0 && FItemIndex < FTopIndex)
        FTopIndex = FItemIndex;
    else if (FItemIndex >= FTopIndex + Lines)
        FTopIndex = FItemIndex - Lines + 1;
    FTopIndex = std::clamp(FTopIndex, 0, LastTop);
}

TRect TCustomComboBox::DropDownRect() const {
    return {0, GetHeight(), GetWidth(), GetHeight() + ListLines() * ItemHeight() + 2};
}

int TCustomComboBox::ItemAtPoint(TPoint P) const {
    TRect List = DropDownRect();
    int Right = List.Right - 1 - (FItems->Count() > ListLines() ? ScrollBarWidth : 0);
    if (P.X <= List.Left || P.X >= Right || P.Y <= List.Top || P.Y >= List.Bottom - 1)
        return -1;
    int Index = FTopIndex + (P.Y - List.Top - 1) / ItemHeight();
    return Index < FItems->Count() ? Index : -1;
}

void TCustomComboBox::Paint(TCanvas& Canvas) {
    TRect Client = ClientRect();
    DrawEditBox(Canvas, *this, Client);
    TRect Button{Client.Right - 2 - ComboButtonWidth, 2, Client.Right - 2, Client.Bottom - 2};
    DrawButtonFace(Canvas, Button, FDroppedDown);
    DrawArrow(Canvas, (Button.Left + Button.Right) / 2 + (FDroppedDown ? 1 : 0),
              (Button.Top + Button.Bottom) / 2 + (FDroppedDown ? 1 : 0), adDown);
    TRect EditPart{0, 0, Button.Left, Client.Bottom};
    DrawEditText(Canvas, *this, EditPart, GetText(), FSelStart, 0, 0,
                 Focused() && !FDroppedDown);
}

void TCustomComboBox::PaintOverlay(TCanvas& Canvas) {
    if (!FDroppedDown)
        return;
    TRect List = DropDownRect();
    int Lines = ListLines();
    bool Scrolls = FItems->Count() > Lines;
    TRect Inner{List.Left + 1, List.Top + 1, List.Right - 1 - (Scrolls ? ScrollBarWidth : 0),
                List.Bottom - 1};

    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = clWindow;
    Canvas.FillRect(List);
    Canvas.Brush.Color = clWindowText;
    Canvas.FrameRect(List);

    Canvas.Font.Assign(GetFont());
    int Height = ItemHeight();
    for (int Line = 0; Line < Lines && FTopIndex + Line < FItems->Count(); ++Line) {
        int Index = FTopIndex + Line;
        TRect Row{Inner.Left, Inner.Top + Line * Height, Inner.Right, Inner.Top + (Line + 1) * Height};
        bool Highlighted = Index == FItemIndex;
        Canvas.Brush.Color = Highlighted ? clHighlight : clWindow;
        Canvas.Font.SetColor(Highlighted ? clHighlightText : CurrentFontColor(*this));
        Canvas.TextRect(Row, Row.Left + 2, CenteredTextTop(Canvas, Row), FItems->Get(Index));
    }
    if (Scrolls) {
        int Hidden = FItems->Count() - Lines;
        DrawVertScrollBar(Canvas, {Inner.Right, Inner.Top, List.Right - 1, Inner.Bottom},
                          static_cast<double>(FTopIndex) / Hidden,
                          static_cast<double>(Lines) / FItems->Count());
    }
}

// ---- TLabel ----

void TLabel::Paint(TCanvas& Canvas) {
    TAcceleratedText Shown = ParseAccelerator(GetText());
    Canvas.Font.Assign(GetFont());
    if (!GetEnabled())
        Canvas.Font.SetColor(EdgeShadow);
    int TextWidth = Canvas.TextWidth(Shown.Text);
    int X = 0;
    if (FAlignment == taRightJustify)
        X = GetWidth() - TextWidth;
    else if (FAlignment == taCenter)
        X = (GetWidth() - TextWidth) / 2;
    Canvas.Brush.Style = bsClear;
    Canvas.TextOut(X, 0, Shown.Text);
    Canvas.Brush.Style = bsSolid;
    if (Shown.Underlined < 0)
        return;
    // The accelerator's underline, a pixel below the text's baseline.
    auto Offset = static_cast<size_t>(Shown.Underlined);
    String Before = Shown.Text.substr(0, Offset);
    String Letter = Shown.Text.substr(Offset, NextCharStart(Shown.Text, Offset) - Offset);
    int UnderlineX = X + Canvas.TextWidth(Before);
    int UnderlineY = LineHeight(Canvas) * 4 / 5 + 1;
    Canvas.Brush.Color = Canvas.Font.GetColor();
    Canvas.FillRect({UnderlineX, UnderlineY, UnderlineX + Canvas.TextWidth(Letter), UnderlineY + 1});
}

}  // namespace platform
