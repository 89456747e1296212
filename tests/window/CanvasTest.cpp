// The canvas drawn off screen: where its operations put pixels, and text in each code page.
#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "platform/window/Application.h"
#include "platform/window/Pictures.h"
#include "platform/window/QtCanvas.h"

using namespace platform;

namespace {

class CanvasTest : public ::testing::Test {
  protected:
    void SetUp() override { Application()->Initialize(); }

    static TColor At(const QImage& Image, int X, int Y) {
        QRgb P = Image.pixel(X, Y);
        return static_cast<TColor>(qRed(P) | (qGreen(P) << 8) | (qBlue(P) << 16));
    }
    // The number of pixels of Rect that are not white.
    static int Inked(const QImage& Image, const QRect& Rect) {
        int Count = 0;
        for (int Y = Rect.top(); Y <= Rect.bottom(); ++Y)
            for (int X = Rect.left(); X <= Rect.right(); ++X)
                if (Image.pixel(X, Y) != qRgb(255, 255, 255))
                    ++Count;
        return Count;
    }
};

TEST_F(CanvasTest, FillFrameAndLinesPutPixelsWhereTheyBelong) {
    QImage Image = PaintToImage(40, 40, [](TCanvas& C) {
        C.Brush.Color = clBtnFace;
        C.FillRect({2, 2, 10, 10});
        C.Brush.Color = clRed;
        C.FrameRect({20, 20, 30, 30});
        C.Pen.Color = clBlue;
        C.MoveTo(0, 35);
        C.LineTo(10, 35);
    });
    EXPECT_EQ(At(Image, 2, 2), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(Image, 9, 9), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(Image, 10, 10), clWhite);  // right and bottom edges are left out
    EXPECT_EQ(At(Image, 20, 25), clRed);
    EXPECT_EQ(At(Image, 29, 25), clRed);
    EXPECT_EQ(At(Image, 25, 25), clWhite);  // a frame, not a fill
    EXPECT_EQ(At(Image, 0, 35), clBlue);
    EXPECT_EQ(At(Image, 9, 35), clBlue);
    EXPECT_EQ(At(Image, 10, 35), clWhite);  // the end point is not drawn
}

TEST_F(CanvasTest, SystemColoursResolveToTheFixedPalette) {
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_NE(ColorToRGB(clHighlight), ColorToRGB(clWindow));
    EXPECT_GE(ColorToRGB(clBtnFace), 0);
}

TEST_F(CanvasTest, TextRectKeepsTextAndBackgroundInsideItsRectangle) {
    QImage Image = PaintToImage(200, 40, [](TCanvas& C) {
        C.Brush.Style = bsClear;
        C.TextRect({10, 5, 40, 30}, 12, 8, "A long text that cannot fit");
    });
    EXPECT_GT(Inked(Image, QRect(10, 5, 30, 25)), 0);
    EXPECT_EQ(Inked(Image, QRect(40, 0, 160, 40)), 0);
}

TEST_F(CanvasTest, DrawLeavesOutTheLowerLeftPixelsColour) {
    TBitmap Glyph;
    Glyph.SetSize(4, 4);  // white, with a black middle and a lime background
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 4; ++X)
            Glyph.SetPixel(X, Y, (X == 1 || X == 2) && (Y == 1 || Y == 2) ? clBlack : clLime);
    QImage Image = PaintToImage(10, 10, [&](TCanvas& C) {
        C.Brush.Color = clRed;
        C.FillRect({0, 0, 10, 10});
        C.Draw(3, 3, Glyph);
    });
    EXPECT_EQ(At(Image, 3, 3), clRed);  // transparent: the background shows
    EXPECT_EQ(At(Image, 4, 4), clBlack);
    EXPECT_EQ(At(Image, 5, 5), clBlack);
}

TEST_F(CanvasTest, EnteringAChildMovesTheOriginAndClipsToIt) {
    QImage Image = PaintToImage(40, 40, [](TCanvas& C) {
        TCanvas::TState Saved = C.Save();
        C.Enter(10, 10, {0, 0, 5, 5});
        C.Brush.Color = clBlack;
        C.FillRect({0, 0, 20, 20});
        C.Restore(Saved);
    });
    EXPECT_EQ(Inked(Image, QRect(10, 10, 5, 5)), 25);
    EXPECT_EQ(Inked(Image, QRect(0, 0, 40, 40)), 25);
}

// Text in a single-byte code page is drawn as the letters it stands for: the same pixels
// as Qt drawing the Unicode string itself.
TEST_F(CanvasTest, Windows1250TextIsDrawnAsItsUnicodeLetters) {
    const String Serbian = "Po\xE8inje sa \x9A\x9E\xE6";  // "Počinje sa šžć" in Windows-1250
    SetCodePage(cpWindows1250);
    QImage Ours = PaintToImage(200, 30, [&](TCanvas& C) { C.TextOut(2, 2, Serbian); });
    SetCodePage(cpUTF8);
    TFont Font;
    QImage Theirs(200, 30, QImage::Format_RGB32);
    Theirs.fill(Qt::white);
    {
        QPainter P(&Theirs);
        QFont F = ToQFont(Font);
        P.setFont(F);
        P.setPen(Qt::black);
        P.drawText(2, 2 + QFontMetrics(F).ascent(), QString::fromUtf8("Počinje sa šžć"));
    }
    EXPECT_EQ(Ours, Theirs);
    EXPECT_GT(Inked(Ours, QRect(0, 0, 200, 30)), 0);
}

}  // namespace

namespace {

// Fills more than its bounds, and an overlay below itself.
class TSpillingControl : public TWinControl {
  public:
    using TWinControl::TWinControl;
    void Paint(TCanvas& Canvas) override {
        Canvas.Brush.Color = clBlack;
        Canvas.FillRect({-50, -50, 500, 500});
    }
    void PaintOverlay(TCanvas& Canvas) override {
        Canvas.Brush.Color = clRed;
        Canvas.FillRect({0, GetHeight(), GetWidth(), GetHeight() + 10});
    }
};

TEST_F(CanvasTest, AFormPaintsItsControlsClippedAndTheirOverlaysAboveEverything) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 100, 100);
    auto* Child = new TSpillingControl(&Form);
    Child->SetParent(&Form);
    Child->SetBounds(10, 10, 20, 20);
    auto* Below = new TSpillingControl(&Form);  // painted over by the first's overlay
    Below->SetParent(&Form);
    Below->SetBounds(10, 30, 20, 20);
    Below->SendToBack();
    QImage Image = PaintToImage(100, 100, [&](TCanvas& C) { Form.PaintForm(C); });
    EXPECT_EQ(At(Image, 5, 5), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(Image, 10, 10), clBlack);
    EXPECT_EQ(At(Image, 29, 29), clBlack);
    EXPECT_EQ(At(Image, 30, 20), ColorToRGB(clBtnFace));  // clipped to the child
    EXPECT_EQ(At(Image, 15, 35), clRed);                   // the overlay over the other
    EXPECT_EQ(At(Image, 15, 45), clBlack);
}

TEST_F(CanvasTest, InvalidateReachesTheForm) {
    TForm Form(nullptr);
    auto* Child = new TSpillingControl(&Form);
    Child->SetParent(&Form);
    std::vector<TObject*> Asked;
    Form.OnInvalidate = [&](TObject* Sender) { Asked.push_back(Sender); };
    Child->Invalidate();
    EXPECT_EQ(Asked, std::vector<TObject*>{Child});
}

}  // namespace
