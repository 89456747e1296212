// A canvas that draws with a QPainter: on a window's backing store or on an image.
#pragma once

#include <QPainter>

#include "platform/controls/Canvas.h"

namespace platform {

// The Qt font that shows Font: the family by name (the generic "Sans" and "MS Sans Serif"
// as DejaVu Sans, so pictures are the same on every machine), the size in points at
// 96 dots an inch, and the style.
QFont ToQFont(const TFont& Font);
QColor ToQColor(TColor Color);

class TQtCanvas : public TCanvas {
  public:
    // Draws with Painter on a surface of Width x Height. REQUIRES: Painter is active for as
    // long as the canvas is used.
    TQtCanvas(QPainter& Painter, int Width, int Height);

  protected:
    void SurfaceFill(const TRect& Rect, TColor Color, const TRect& Clip) override;
    void SurfaceLine(TPoint From, TPoint To, TColor Color, int Width, const TRect& Clip) override;
    void SurfaceText(TPoint TopLeft, const String& Text, const TFont& Font,
                     const TRect& Clip) override;
    TSize SurfaceTextExtent(const String& Text, const TFont& Font) override;

  private:
    void ClipTo(const TRect& Clip);
    QPainter& FPainter;
};

}  // namespace platform
