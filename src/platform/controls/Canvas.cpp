// The drawing operations of a canvas, in terms of its surface's primitives.
#include "platform/controls/Canvas.h"

#include <algorithm>
#include <utility>

#include "platform/core/CodePage.h"

namespace platform {

namespace {

// Overlap of two rectangles. When they do not meet, the result is clamped to zero width or height
// rather than negative. For example, {0,0,10,10} and {20,0,30,10} give {20,0,20,10}.
TRect Intersect(const TRect& A, const TRect& B) {
    TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
    if (R.Right < R.Left)
        R.Right = R.Left;
    if (R.Bottom < R.Top)
        R.Bottom = R.Top;
    return R;
}

// A function-local static holding an empty std::function until SetTextMeasure fills it, so
// MeasureText falls back to the estimate.
TTextMeasure& InstalledTextMeasure() {
    static TTextMeasure Measure;
    return Measure;
}

}  // namespace

TSize MeasureText(const String& Text, const TFont& Font) {
    // An empty std::function converts to false, which selects the estimate below.
    if (const TTextMeasure& Measure = InstalledTextMeasure())
        return Measure(Text, Font);
    // Points to pixels at 96 per 72, with 36 added to round to nearest. For example, size 10 gives
    // (960 + 36) / 72 = 13.
    int PixelHeight = (Font.GetSize() * 96 + 36) / 72;
    size_t Characters = 0;
    // Steps from one character start to the next with NextCharStart instead of byte by byte, so
    // the count is of characters.
    for (size_t At = 0; At < Text.size(); At = NextCharStart(Text, At))
        ++Characters;
    // Continuing size 10 with five characters: width 5 * 13 * 3 / 5 = 39 and height 13 + 3 = 16.
    return {static_cast<int>(Characters) * PixelHeight * 3 / 5, PixelHeight + 3};
}

TTextMeasure SetTextMeasure(TTextMeasure Measure) {
    // std::exchange installs the new measure and returns the old one, so a caller can put it back
    // later.
    return std::exchange(InstalledTextMeasure(), std::move(Measure));
}

TColor ColorToRGB(TColor Color) {
    // Non-negative values are already RGB. System colours are negative and are told apart by their
    // low byte alone.
    if (Color >= 0 || Color == clNone)
        return Color;
    // One light palette for the system colours.
    switch (static_cast<uint32_t>(Color) & 0xFF) {
        case 0x05:  // clWindow
            return clWhite;
        case 0x08:  // clWindowText
        case 0x12:  // clBtnText
            return clBlack;
        case 0x0D:  // clHighlight
            return 0xD77800;
        case 0x0E:  // clHighlightText
            return clWhite;
        case 0x0F:  // clBtnFace
            return 0xF0F0F0;
        case 0x10:  // clBtnShadow
            return 0xA0A0A0;
        case 0x11:  // clGrayText
            return 0x9A9A9A;
        case 0x14:  // clBtnHighlight
            return clWhite;
        case 0x16:  // cl3DLight
            return 0xE3E3E3;
        case 0x15:  // cl3DDkShadow
            return 0x696969;
        // Any other system colour falls back to one fixed value.
        default:
            return 0x808080;
    }
}

// Adds the origin, turning canvas coordinates into surface coordinates. ClipRect performs the
// inverse subtraction.
TRect TCanvas::ToSurface(const TRect& R) const {
    return {R.Left + FOrigin.X, R.Top + FOrigin.Y, R.Right + FOrigin.X, R.Bottom + FOrigin.Y};
}

TRect TCanvas::ClipRect() const {
    return {FClip.Left - FOrigin.X, FClip.Top - FOrigin.Y, FClip.Right - FOrigin.X,
            FClip.Bottom - FOrigin.Y};
}

// Only origin and clip come back. The pen position, pen, brush and font are not part of the state.
void TCanvas::Restore(const TState& State) {
    FOrigin = State.Origin;
    FClip = State.Clip;
}

// The origin moves first, so Rect is converted with the new origin. Intersecting means the clip
// can only shrink until Restore.
void TCanvas::Enter(int DX, int DY, const TRect& Rect) {
    FOrigin.X += DX;
    FOrigin.Y += DY;
    FClip = Intersect(FClip, ToSurface(Rect));
}

void TCanvas::FillBackground(const TRect& SurfaceRect, const TRect& Clip) {
    if (Brush.Style == bsClear)
        return;
    SurfaceFill(SurfaceRect, ColorToRGB(Brush.Color), Clip);
}

void TCanvas::FillRect(const TRect& Rect) {
    FillBackground(ToSurface(Rect), FClip);
}

void TCanvas::FrameRect(const TRect& Rect) {
    // Draws four one-pixel strips in the brush colour, not the pen colour. Corners are filled
    // twice, and a rectangle with no area draws nothing.
    TRect R = ToSurface(Rect);
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    TColor C = ColorToRGB(Brush.Color);
    SurfaceFill({R.Left, R.Top, R.Right, R.Top + 1}, C, FClip);
    SurfaceFill({R.Left, R.Bottom - 1, R.Right, R.Bottom}, C, FClip);
    SurfaceFill({R.Left, R.Top, R.Left + 1, R.Bottom}, C, FClip);
    SurfaceFill({R.Right - 1, R.Top, R.Right, R.Bottom}, C, FClip);
}

void TCanvas::Rectangle(const TRect& Rect) {
    // The brush fill comes first so the pen border lies on top of it. A pen width of 0 or less
    // still draws one pixel. A width over half the rectangle makes the strips overlap.
    FillRect(Rect);
    TRect R = ToSurface(Rect);
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    TColor C = ColorToRGB(Pen.Color);
    int W = std::max(1, Pen.Width);
    SurfaceFill({R.Left, R.Top, R.Right, R.Top + W}, C, FClip);
    SurfaceFill({R.Left, R.Bottom - W, R.Right, R.Bottom}, C, FClip);
    SurfaceFill({R.Left, R.Top, R.Left + W, R.Bottom}, C, FClip);
    SurfaceFill({R.Right - W, R.Top, R.Right, R.Bottom}, C, FClip);
}

void TCanvas::MoveTo(int X, int Y) {
    FPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
    // Both ends are converted when drawing, so an Offset or Enter between MoveTo and LineTo moves
    // the start too. The stored pen position stays in canvas coordinates.
    SurfaceLine(ToSurface(FPenPos.X, FPenPos.Y), ToSurface(X, Y), ColorToRGB(Pen.Color),
                std::max(1, Pen.Width), FClip);
    FPenPos = {X, Y};
}

void TCanvas::TextOut(int X, int Y, const String& Text) {
    // The background is sized from the surface's own measure of the text and painted before the
    // text, so glyphs sit on it.
    TSize Extent = SurfaceTextExtent(Text, Font);
    TPoint At = ToSurface(X, Y);
    FillBackground({At.X, At.Y, At.X + Extent.Width, At.Y + Extent.Height}, FClip);
    SurfaceText(At, Text, Font, FClip);
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const String& Text) {
    // Unlike TextOut, the background covers all of Rect, not just the text's extent. (X, Y) may
    // lie outside Rect, and the clip then hides the part beyond it.
    TRect Clip = Intersect(FClip, ToSurface(Rect));
    FillBackground(ToSurface(Rect), Clip);
    SurfaceText(ToSurface(X, Y), Text, Font, Clip);
}

int TCanvas::TextWidth(const String& Text) {
    return SurfaceTextExtent(Text, Font).Width;
}

int TCanvas::TextHeight(const String& Text) {
    return SurfaceTextExtent(Text, Font).Height;
}

void TCanvas::Draw(int X, int Y, const TBitmap& Bitmap) {
    if (Bitmap.Empty())
        return;
    TColor Transparent = Bitmap.TransparentColor();
    TPoint At = ToSurface(X, Y);
    // Runs of equal opaque pixels along each row make one fill each.
    for (int Row = 0; Row < Bitmap.GetHeight(); ++Row) {
        int Col = 0;
        while (Col < Bitmap.GetWidth()) {
            TColor C = Bitmap.GetPixel(Col, Row);
            // Extends the run while pixels match. For example, a row T T R R R B with T
            // transparent gives a skipped run [0,2), one fill for [2,5), and one for [5,6).
            int End = Col + 1;
            while (End < Bitmap.GetWidth() && Bitmap.GetPixel(End, Row) == C)
                ++End;
            if (C != Transparent)
                SurfaceFill({At.X + Col, At.Y + Row, At.X + End, At.Y + Row + 1}, ColorToRGB(C),
                            FClip);
            Col = End;
        }
    }
}

}  // namespace platform
