// Canvas primitives on a QPainter; text leaves the platform's code page here.
#include "platform/window/QtCanvas.h"

#include <QFontMetrics>

#include "platform/core/CodePage.h"

namespace platform {

namespace {

QString ToQString(const String& Text) {
    // Code-page text becomes UTF-8 first; the explicit length keeps any embedded zero bytes.
    String Utf8 = CodePageToUTF8(Text);
    return QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size()));
}

QRect ToQRect(const TRect& R) {
    // QRect takes an origin and a size, hence Width and Height rather than Right and Bottom.
    return QRect(R.Left, R.Top, R.Width(), R.Height());
}

}  // namespace

QColor ToQColor(TColor Color) {
    // ColorToRGB gives plain RGB with red in the low byte, then green, then blue: 0x00FF8000
    // becomes red 0x00, green 0x80, blue 0xFF.
    TColor C = ColorToRGB(Color);
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

QFont ToQFont(const TFont& Font) {
    String Name = Font.GetName();
    if (Name.empty() || SameText(Name, "Sans") || SameText(Name, "MS Sans Serif"))
        Name = "DejaVu Sans";
    QFont Result(QString::fromStdString(Name));
    // Points to pixels at 96 per inch, rounded by adding half of 72: size 8 gives (768 + 36) / 72
    // = 11, size 10 gives 13; a zero or negative size still gives 1.
    Result.setPixelSize(std::max(1, (Font.GetSize() * 96 + 36) / 72));
    Result.setBold(Font.GetStyle().Contains(fsBold));
    Result.setItalic(Font.GetStyle().Contains(fsItalic));
    Result.setUnderline(Font.GetStyle().Contains(fsUnderline));
    Result.setStrikeOut(Font.GetStyle().Contains(fsStrikeOut));
    // Pictures must not depend on the machine's font smoothing settings.
    Result.setHintingPreference(QFont::PreferFullHinting);
    return Result;
}

TQtCanvas::TQtCanvas(QPainter& Painter, int Width, int Height) : FPainter(Painter) {
    // The surface clip starts as the whole surface.
    SetSurfaceClip({0, 0, Width, Height});
}

void TQtCanvas::ClipTo(const TRect& Clip) {
    FPainter.setClipRect(ToQRect(Clip));
}

void TQtCanvas::SurfaceFill(const TRect& Rect, TColor Color, const TRect& Clip) {
    // An empty rectangle or clNone draws nothing and leaves the painter's clip as it was.
    if (Rect.Width() <= 0 || Rect.Height() <= 0 || Color == clNone)
        return;
    ClipTo(Clip);
    FPainter.fillRect(ToQRect(Rect), ToQColor(Color));
}

void TQtCanvas::SurfaceLine(TPoint From, TPoint To, TColor Color, int Width, const TRect& Clip) {
    if (Color == clNone)
        return;
    ClipTo(Clip);
    // The end point is not drawn, so that joined lines meet without overlapping.
    QPen Pen(ToQColor(Color));
    Pen.setWidth(Width);
    Pen.setCapStyle(Qt::FlatCap);
    FPainter.setPen(Pen);
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    // Level and upright lines are filled rectangles Width thick, centred by Width / 2 and |dx| or
    // |dy| long, so only the To pixel is left out: X 10 to 20 covers 10..19, X 20 to 10 covers
    // 11..20; other slopes use the flat-capped pen.
    if (From.Y == To.Y)
        FPainter.fillRect(QRect(std::min(From.X, To.X) + (To.X < From.X ? 1 : 0), From.Y - Width / 2,
                                std::abs(To.X - From.X), Width),
                          ToQColor(Color));
    else if (From.X == To.X)
        FPainter.fillRect(QRect(From.X - Width / 2, std::min(From.Y, To.Y) + (To.Y < From.Y ? 1 : 0),
                                Width, std::abs(To.Y - From.Y)),
                          ToQColor(Color));
    else
        FPainter.drawLine(From.X, From.Y, To.X, To.Y);
}

void TQtCanvas::SurfaceText(TPoint TopLeft, const String& Text, const TFont& Font,
                            const TRect& Clip) {
    if (Text.empty())
        return;
    ClipTo(Clip);
    QFont QtFont = ToQFont(Font);
    FPainter.setFont(QtFont);
    FPainter.setPen(ToQColor(Font.GetColor()));
    QFontMetrics Metrics(QtFont);
    // drawText takes the baseline, so the ascent moves TopLeft down onto it.
    FPainter.drawText(TopLeft.X, TopLeft.Y + Metrics.ascent(), ToQString(Text));
}

TSize TQtCanvas::SurfaceTextExtent(const String& Text, const TFont& Font) {
    // The same font conversion as SurfaceText: the width is the text's advance, the height the
    // font's line height.
    QFontMetrics Metrics(ToQFont(Font));
    return {Metrics.horizontalAdvance(ToQString(Text)), Metrics.height()};
}

}  // namespace platform
