// Drawing surfaces. Controls paint through TCanvas alone: the pen draws lines and frames,
// the brush fills, the font writes. A window backend supplies the surface by implementing
// the few primitives at the bottom of the class.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/controls/Controls.h"
#include "platform/controls/Graphics.h"

namespace platform {

// The colour to show for Color as $00BBGGRR: a system colour resolves to one fixed light
// palette, so pictures are the same on every machine; clNone stays clNone.
TColor ColorToRGB(TColor Color);

class TPen {
  public:
    TColor Color = clBlack;
    int Width = 1;
};

enum TBrushStyle : uint8_t { bsSolid, bsClear };

class TBrush {
  public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TSize {
    int Width = 0;
    int Height = 0;
};

// Measures text in a font where no canvas is at hand (a label sizing itself to its caption).
// The window library puts in the measure of its surfaces when it starts; until then the
// size is estimated from the font's size: a line of its pixel height and a little air, and
// each character three fifths of that height wide.
using TTextMeasure = std::function<TSize(const String& Text, const TFont& Font)>;
TSize MeasureText(const String& Text, const TFont& Font);
// Puts Measure in place of the estimate (null brings the estimate back); gives back what
// it replaces.
TTextMeasure SetTextMeasure(TTextMeasure Measure);

class TCanvas {
  public:
    TCanvas() = default;
    virtual ~TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // Fills Rect (right and bottom edges excluded) with the brush; nothing with bsClear.
    void FillRect(const TRect& Rect);
    // A frame one pixel wide just inside Rect, in the brush's colour.
    void FrameRect(const TRect& Rect);
    // Fills Rect with the brush and frames it with the pen.
    void Rectangle(const TRect& Rect);
    // Lines with the pen from the pen position to (X, Y), which becomes the pen position.
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    TPoint PenPos() const { return FPenPos; }
    // Writes Text with its top-left corner at (X, Y) in the font, on the brush unless the
    // brush is clear.
    void TextOut(int X, int Y, const String& Text);
    // Like TextOut, with both the background and the text clipped to Rect.
    void TextRect(const TRect& Rect, int X, int Y, const String& Text);
    int TextWidth(const String& Text);
    int TextHeight(const String& Text);
    // Draws the bitmap with its top-left corner at (X, Y); pixels of the bitmap's
    // transparent colour (its lower-left pixel's) are left out.
    void Draw(int X, int Y, const TBitmap& Bitmap);

    // Painting a child moves the origin to the child's corner and clips to its bounds;
    // a saved state is given back by Restore.
    struct TState {
        TPoint Origin;
        TRect Clip;
    };
    TState Save() const { return {FOrigin, FClip}; }
    void Restore(const TState& State);
    // Moves the origin by (DX, DY) and narrows the clip to Rect (in the new coordinates).
    void Enter(int DX, int DY, const TRect& Rect);
    // Moves the origin by (DX, DY); the clip stays where it is.
    void Offset(int DX, int DY) {
        FOrigin.X += DX;
        FOrigin.Y += DY;
    }
    // The clip in the present coordinates.
    TRect ClipRect() const;

  protected:
    // The surface's primitives, in surface coordinates, clipped to Clip. Colours are
    // $00BBGGRR with system colours resolved; text is in the platform's code page.
    virtual void SurfaceFill(const TRect& Rect, TColor Color, const TRect& Clip) = 0;
    virtual void SurfaceLine(TPoint From, TPoint To, TColor Color, int Width,
                             const TRect& Clip) = 0;
    virtual void SurfaceText(TPoint TopLeft, const String& Text, const TFont& Font,
                             const TRect& Clip) = 0;
    virtual TSize SurfaceTextExtent(const String& Text, const TFont& Font) = 0;
    // Sets the surface's clip to the whole surface when nothing else is known.
    void SetSurfaceClip(const TRect& Clip) { FClip = Clip; }

  private:
    TPoint ToSurface(int X, int Y) const { return {X + FOrigin.X, Y + FOrigin.Y}; }
    TRect ToSurface(const TRect& R) const;
    void FillBackground(const TRect& SurfaceRect, const TRect& Clip);
    TPoint FPenPos;
    TPoint FOrigin;
    TRect FClip{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};
};

}  // namespace platform
