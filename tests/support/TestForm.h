// What the control tests share: a form with the input layer that drives it as a user would,
// points on it, and the message of an expected error.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls/Input.h"

namespace testing_support {

// A form for a test's controls and the input layer bound to it. A fixture takes it as a
// second base; FormOwner.reset() destroys the form early, before a database it uses goes.
struct TestForm {
    explicit TestForm(int Width = 640, int Height = 480) { Form->SetBounds(0, 0, Width, Height); }

    // The centre of R, given in Control's client coordinates, as a point of the form.
    static platform::TPoint CentreOf(const platform::TControl& Control, const platform::TRect& R) {
        return Control.ClientToForm({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    }
    void MoveTo(platform::TPoint P) { Input.MouseMove(P.X, P.Y); }
    void ClickAt(platform::TPoint P, platform::TShiftState Shift = {}) {
        Input.Click(P.X, P.Y, Shift);
    }

    platform::TForm* Form = new platform::TForm(nullptr);
    std::unique_ptr<platform::TForm> FormOwner{Form};
    platform::TInput Input{*Form};
};

// The message of the platform::Exception that Action throws; fails the test when none is.
template <typename TAction>
std::string ErrorOf(TAction Action) {
    try {
        Action();
    } catch (const platform::Exception& E) {
        return E.Message();
    }
    ADD_FAILURE() << "no exception was thrown";
    return "";
}

}  // namespace testing_support
