// Modal message dialogs. The headless platform decides only what a dialog asks and what it
// returns; whatever shows it (the window library, or a test) puts in the hook that does.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/controls/Controls.h"

namespace platform {

// What a modal dialog's button did; mrNone while the dialog is open.
enum TModalResult : uint8_t {
    mrNone,
    mrOk,
    mrCancel,
    mrAbort,
    mrRetry,
    mrIgnore,
    mrYes,
    mrNo,
    mrClose,
    mrHelp,
    mrTryAgain,
    mrContinue,
    mrAll,
    mrNoToAll,
    mrYesToAll
};

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };
using TMsgDlgButtons = TSet<TMsgDlgBtn, uint8_t>;

// The usual sets of buttons.
constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The result that a button gives (mbOK: mrOk, ...).
TModalResult ModalResultOf(TMsgDlgBtn Button);
// The dialog's title for its type: "Warning", "Error", "Information", "Confirm"; empty for
// mtCustom, which takes the application's name.
String MsgDlgCaption(TMsgDlgType DlgType);

// Shows Msg in a modal dialog of the type with the buttons and returns the result of the
// button that closed it, through the hook that is set. Without a hook (no window library
// started, no test's answer) it fails with EInvalidOperation naming the message, rather
// than wait for an answer nobody can give. Fails with EInvalidOperation for no buttons.
TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        int HelpCtx);

// Shows a dialog and returns its result: the window library's modal dialog, or a test's
// answer.
using TMessageDlgHook =
    std::function<TModalResult(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)>;
// Puts Hook in place for MessageDlg; null takes the hook away. Gives back what it replaces.
TMessageDlgHook SetMessageDlgHook(TMessageDlgHook Hook);

}  // namespace platform
