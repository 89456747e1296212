// Drawing off screen into an image and writing it as a PNG file.
#pragma once

#include <functional>

#include <QImage>

#include "platform/controls/Canvas.h"
#include "platform/controls/Controls.h"

namespace platform {

// An image of Width x Height, white, on which Paint has drawn through a canvas.
// REQUIRES: the application is initialized (TApplication::Initialize).
QImage PaintToImage(int Width, int Height, const std::function<void(TCanvas&)>& Paint);
// The form as its window shows it: an image of the form's size on which PaintForm drew.
// REQUIRES: the application is initialized.
QImage PaintFormToImage(TCustomForm& Form);
// Writes Image to Path as PNG; fails with EInOutError naming the file.
void SavePicture(const QImage& Image, const String& Path);

// A file could not be read or written.
class EInOutError : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace platform
