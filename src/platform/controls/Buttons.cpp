// Speed buttons.
#include "platform/controls/Buttons.h"

#include "platform/controls/Canvas.h"
#include "platform/controls/StdCtrls.h"

namespace platform {

// Starts 23 pixels wide and 22 high at the parent's origin, on the button-face system colour,
// which the canvas resolves through ColorToRGB when painting.
TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 23, 22);
    SetColor(clBtnFace);
}

void TSpeedButton::SetGlyph(const TBitmap* Value) {
    FGlyph->Assign(Value);
    Invalidate();
}

void TSpeedButton::SetPressed(bool Value) {
    // Returning on an unchanged value skips a repaint, e.g. a left-button MouseUp after
    // CMMouseLeave has already cleared the pressed state.
    if (Value == FPressed)
        return;
    FPressed = Value;
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Only the left button presses the face, but every button still reaches the base handler.
    if (Button == mbLeft)
        SetPressed(true);
    TControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft)
        SetPressed(false);
    TControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::CMMouseLeave() {
    // Dragging off the button lifts the face, and coming back while the button is still held does
    // not press it again, because only MouseDown sets it.
    SetPressed(false);
    TControl::CMMouseLeave();
}

void TSpeedButton::Paint(TCanvas& Canvas) {
    TRect Client = ClientRect();
    DrawButtonFace(Canvas, Client, FPressed);
    if (FGlyph->Empty())
        return;
    // The glyph is centred with integer division. For example, a 16x16 glyph on a 23x22 client
    // lands at (3, 3), or at (4, 4) while pressed.
    int Shift = FPressed ? 1 : 0;
    Canvas.Draw((Client.Width() - FGlyph->GetWidth()) / 2 + Shift,
                (Client.Height() - FGlyph->GetHeight()) / 2 + Shift, *FGlyph);
}

}  // namespace platform
