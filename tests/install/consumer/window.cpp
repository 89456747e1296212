// A program outside the tree that draws with the installed window library, off screen.
#include <cstdio>

#include "platform/window/Application.h"
#include "platform/window/Pictures.h"

int main() {
    platform::Application()->Initialize();
    QImage Image = platform::PaintToImage(20, 10, [](platform::TCanvas& Canvas) {
        Canvas.Brush.Color = platform::clRed;
        Canvas.FillRect({0, 0, 20, 10});
    });
    std::printf("%d\n", Image.pixel(5, 5) == qRgb(255, 0, 0));
    return Image.pixel(5, 5) == qRgb(255, 0, 0) ? 0 : 1;
}
