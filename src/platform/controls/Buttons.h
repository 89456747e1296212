// Speed buttons: small buttons with a picture that never take the focus.
#pragma once

#include <memory>

#include "platform/controls/Controls.h"

namespace platform {

class TSpeedButton : public TControl {
  public:
    explicit TSpeedButton(TComponent* AOwner);
    // The picture, drawn with its lower-left pixel's colour transparent.
    TBitmap* GetGlyph() const { return FGlyph.get(); }
    // Copies Value's picture; null clears it.
    void SetGlyph(const TBitmap* Value);
    // True while the left button, pressed on the button, is held down over it.
    bool GetPressed() const { return FPressed; }

    // The face, raised or pressed, and the glyph in its middle (moved by a pixel while
    // pressed). A glyph that cannot be drawn is left out; the face is drawn all the same.
    void Paint(TCanvas& Canvas) override;

  protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseLeave() override;

  private:
    void SetPressed(bool Value);
    std::unique_ptr<TBitmap> FGlyph;
    bool FPressed = false;
};

}  // namespace platform
