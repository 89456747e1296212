// Drawing off screen into an image and writing it as a PNG file.
#pragma once

#include <functional>

#include <QImage>

#include "platform/controls/Canvas.h"

namespace platform {

// An image of Width x Height, white, on which Paint has drawn through a canvas.
// REQUIRES: the application is initialized (TApplication::Initialize).
QImage PaintToImage(int Width, int Height, const std::function<void(TCanvas&)>& Paint);
// Writes Image to Path as PNG; fails with EInOutError naming the file.
void SavePicture(const QImage& Image, const String& Path);

// A file could not be read or written.
class EInOutError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace platform
