// Message dialogs: their results and captions, and the hook that shows them.
#include "platform/controls/Dialogs.h"

#include <utility>

namespace platform {

namespace {

// The hook lives in a function-local static, built on first use whatever the order of static
// initialisation; MessageDlg reads it and SetMessageDlgHook replaces it.
TMessageDlgHook& InstalledHook() {
    static TMessageDlgHook Hook;
    return Hook;
}

}  // namespace

TModalResult ModalResultOf(TMsgDlgBtn Button) {
    switch (Button) {
        case mbYes:
            return mrYes;
        case mbNo:
            return mrNo;
        case mbOK:
            return mrOk;
        case mbCancel:
            return mrCancel;
        case mbAbort:
            return mrAbort;
        case mbRetry:
            return mrRetry;
        case mbIgnore:
            return mrIgnore;
    }
    // Reached only by a value outside the seven buttons, which gets mrNone.
    return mrNone;
}

String MsgDlgCaption(TMsgDlgType DlgType) {
    switch (DlgType) {
        case mtWarning:
            return "Warning";
        case mtError:
            return "Error";
        case mtInformation:
            return "Information";
        case mtConfirmation:
            return "Confirm";
        case mtCustom:
            break;
    }
    // mtCustom, and any value outside the enum, gets the empty caption.
    return "";
}

TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    // Checked before the hook, so a call with no buttons fails even when a hook is set.
    if (Buttons.Empty())
        throw EInvalidOperation("A message dialog needs a button: " + Msg);
    const TMessageDlgHook& Hook = InstalledHook();
    if (!Hook)
        throw EInvalidOperation("No message dialog can be shown without a window system: " + Msg);
    return Hook(Msg, DlgType, Buttons);
}

TMessageDlgHook SetMessageDlgHook(TMessageDlgHook Hook) {
    // Stores the new hook and returns the old one, so a test can put the previous hook back when
    // it ends.
    return std::exchange(InstalledHook(), std::move(Hook));
}

}  // namespace platform
