// Panels and status bars, and how they look.
#include "platform/controls/ExtCtrls.h"

#include <algorithm>

#include "platform/controls/Canvas.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/CodePage.h"

namespace platform {

namespace {

// PanelRects also uses this gap as a top margin, so every panel starts this far below the top of
// the client area.
constexpr int StatusPanelGap = 2;    // between two panels of a status bar
constexpr int StatusTextIndent = 3;  // from a panel's left edge to its text

// The system colours of a one-pixel bevel.
constexpr TColor BevelShadow = static_cast<TColor>(0x80000010);     // button shadow
constexpr TColor BevelHighlight = static_cast<TColor>(0x80000014);  // button highlight

// A frame one pixel wide just inside Rect: lit from the top left when raised, from the
// bottom right when lowered.
void DrawBevel(TCanvas& Canvas, const TRect& Rect, TBevelCut Cut) {
    // Below two pixels in either direction the edges would overlap, so nothing is drawn, and
    // bvNone never draws.
    if (Cut == bvNone || Rect.Width() < 2 || Rect.Height() < 2)
        return;
    TColor TopLeft = Cut == bvRaised ? BevelHighlight : BevelShadow;
    TColor BottomRight = Cut == bvRaised ? BevelShadow : BevelHighlight;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = TopLeft;
    // The top and left lines stop one pixel short, so the bottom-right colour takes the far
    // corners. For {0,0,10,5} the top line covers x 0 to 8, and the right line covers x 9 over all
    // five rows.
    Canvas.FillRect({Rect.Left, Rect.Top, Rect.Right - 1, Rect.Top + 1});
    Canvas.FillRect({Rect.Left, Rect.Top, Rect.Left + 1, Rect.Bottom - 1});
    Canvas.Brush.Color = BottomRight;
    Canvas.FillRect({Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom});
    Canvas.FillRect({Rect.Right - 1, Rect.Top, Rect.Right, Rect.Bottom});
}

}  // namespace

// Each step measures the whole start plus the ellipsis again. The first start that no longer fits
// ends the search, and the last one that fitted is kept.
String EllipsisText(TCanvas& Canvas, const String& Text, int Width) {
    if (Canvas.TextWidth(Text) <= Width)
        return Text;
    const String Ellipsis = "...";
    // The longest start that fits with the ellipsis, found character by character.
    String Fitting;
    for (size_t At = 0; At < Text.size();) {
        // NextCharStart steps over a whole character, so a character of several bytes is never cut
        // in two.
        size_t Next = NextCharStart(Text, At);
        if (Canvas.TextWidth(Text.substr(0, Next) + Ellipsis) > Width)
            break;
        Fitting = Text.substr(0, Next);
        At = Next;
    }
    // When not even the first character fits, the result is the ellipsis alone, which may itself
    // be wider than Width.
    return Fitting + Ellipsis;
}

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TPanel::SetCaption(const String& Value) {
    SetText(Value);
    // The caption is stored as the control's text, so GetCaption reads it back from there.
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut Value) {
    if (Value == FBevelOuter)
        return;
    FBevelOuter = Value;
    // The bevel changes AlignRect, so children aligned inside the panel are laid out again before
    // the repaint.
    Realign();
    Invalidate();
}

TRect TPanel::AlignRect() const {
    TRect Client = ClientRect();
    if (FBevelOuter == bvNone)
        return Client;
    // One pixel comes off each side for the bevel. std::max keeps the rectangle from turning
    // inside out, so a client of {0,0,1,1} gives {1,1,1,1}.
    return {Client.Left + 1, Client.Top + 1, std::max(Client.Left + 1, Client.Right - 1),
            std::max(Client.Top + 1, Client.Bottom - 1)};
}

void TPanel::Paint(TCanvas& Canvas) {
    TRect Client = ClientRect();
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = GetColor();
    Canvas.FillRect(Client);
    DrawBevel(Canvas, Client, FBevelOuter);
    if (GetCaption().empty())
        return;
    Canvas.Font.Assign(GetFont());
    TRect Inner = AlignRect();
    // Two pixels are kept free beside the caption inside the bevel.
    String Shown = EllipsisText(Canvas, GetCaption(), Inner.Width() - 2);
    Canvas.Brush.Style = bsClear;
    // The caption is centred across the inner rectangle and drawn within it. The clear brush lets
    // the face show behind the text, and the solid style is put back afterwards.
    Canvas.TextRect(Inner, Inner.Left + (Inner.Width() - Canvas.TextWidth(Shown)) / 2,
                    CenteredTextTop(Canvas, Inner), Shown);
    Canvas.Brush.Style = bsSolid;
}

// ---- TStatusPanel, TStatusPanels ----

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::SetText(const String& Value) {
    FText = Value;
    // The change reaches TStatusPanels::Update, which repaints the whole bar.
    Changed(false);
}

void TStatusPanel::SetWidth(int Value) {
    // A negative width is stored as zero, and Paint skips a panel of zero width.
    FWidth = std::max(0, Value);
    Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar& StatusBar)
    : TCollection([](TCollection* Owner) { return new TStatusPanel(Owner); }),
      FStatusBar(StatusBar) {}

void TStatusPanels::Update(TCollectionItem*) {
    // A change to any item repaints the whole bar; the item itself is not looked at.
    FStatusBar.Invalidate();
}

// ---- TStatusBar ----

TStatusBar::TStatusBar(TComponent* AOwner)
    : TWinControl(AOwner), FPanels(std::make_unique<TStatusPanels>(*this)) {
    SetBounds(0, 0, 200, 19);
    SetColor(clBtnFace);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() {
    Destroying();
    // The panels' change notices repaint the bar: they go while it is still whole.
    FPanels.reset();
}

void TStatusBar::SetSimplePanel(bool Value) {
    FSimplePanel = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const String& Value) {
    FSimpleText = Value;
    // While the bar shows its panels, SimpleText is not visible, so no repaint is needed.
    if (FSimplePanel)
        Invalidate();
}

std::vector<TRect> TStatusBar::PanelRects() const {
    TRect Client = ClientRect();
    int Top = Client.Top + StatusPanelGap;
    // SimplePanel fills the full width below the gap, whatever panels exist.
    if (FSimplePanel)
        return {{Client.Left, Top, Client.Right, Client.Bottom}};
    std::vector<TRect> Rects;
    int Left = Client.Left;
    for (int I = 0; I < FPanels->Count(); ++I) {
        bool Last = I == FPanels->Count() - 1;
        // The last panel ignores its own width and reaches the right edge. Others are cut at the
        // edge, and once the bar is full Left stays at Client.Right, so later panels get zero
        // width. Client 0..200 with widths 50, 50 and any gives 0..50, 52..102 and 104..200.
        int Right = Last ? Client.Right : std::min(Client.Right, Left + FPanels->Items(I)->GetWidth());
        Rects.push_back({Left, Top, std::max(Left, Right), Client.Bottom});
        Left = std::min(Client.Right, Right + StatusPanelGap);
    }
    return Rects;
}

void TStatusBar::Paint(TCanvas& Canvas) {
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = GetColor();
    Canvas.FillRect(ClientRect());
    Canvas.Font.Assign(GetFont());
    std::vector<TRect> Rects = PanelRects();
    for (size_t I = 0; I < Rects.size(); ++I) {
        const TRect& R = Rects[I];
        // Panels of zero width draw neither a bevel nor text.
        if (R.Width() <= 0)
            continue;
        DrawBevel(Canvas, R, bvLowered);
        const String& Text =
            FSimplePanel ? FSimpleText : FPanels->Items(static_cast<int>(I))->GetText();
        // Inner lies inside the one-pixel bevel. Text starts StatusTextIndent in, and the ellipsis
        // width leaves the same margin on the right.
        TRect Inner{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
        String Shown = EllipsisText(Canvas, Text, Inner.Width() - 2 * StatusTextIndent);
        Canvas.Brush.Style = bsClear;
        Canvas.TextRect(Inner, Inner.Left + StatusTextIndent, CenteredTextTop(Canvas, Inner),
                        Shown);
        Canvas.Brush.Style = bsSolid;
    }
}

}  // namespace platform
