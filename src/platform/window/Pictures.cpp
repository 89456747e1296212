// Off-screen pictures.
#include "platform/window/Pictures.h"

#include "platform/window/QtCanvas.h"

namespace platform {

QImage PaintToImage(int Width, int Height, const std::function<void(TCanvas&)>& Paint) {
    // The image is at least 1 x 1 even for a zero or negative size, but the canvas gets the size
    // as asked, so its surface clip stays Width x Height.
    QImage Image(std::max(1, Width), std::max(1, Height), QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    TQtCanvas Canvas(Painter, Width, Height);
    Paint(Canvas);
    // Ending the painter before returning makes sure every drawing step has reached the image.
    Painter.end();
    return Image;
}

QImage PaintFormToImage(TCustomForm& Form) {
    return PaintToImage(Form.GetWidth(), Form.GetHeight(),
                        [&Form](TCanvas& Canvas) { Form.PaintForm(Canvas); });
}

void SavePicture(const QImage& Image, const String& Path) {
    // The PNG format is forced whatever Path's extension is; a false result from save becomes
    // EInOutError.
    if (!Image.save(QString::fromStdString(Path), "PNG"))
        throw EInOutError("Cannot write the picture " + Path);
}

}  // namespace platform
