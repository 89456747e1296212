// The application: the one Qt GUI application of the program and its event loop.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>

#include "platform/controls/Controls.h"
#include "platform/core/Classes.h"

class QGuiApplication;
class QWindow;

namespace platform {
class TFormWindow;
}

namespace platform {

// Starting the windowing system failed, or a window was asked for before it started.
class EWindowError : public Exception {
  public:
    using Exception::Exception;
};

// An error that an application's handler let out of a window's event. A non-standard
// exception comes as an Exception saying "Unknown error".
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class TApplication : public TComponent {
  public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Starts the windowing system: the platform Qt names in QT_QPA_PLATFORM ("offscreen"
    // draws without a display), or the display of DISPLAY or WAYLAND_DISPLAY. Fails with
    // EWindowError naming what is missing instead of stopping the program. Calling it again
    // does nothing. From then on MessageDlg (Dialogs.h) shows a modal message box, unless
    // a hook of the program's was set before, and text is measured (MeasureText) as the
    // windows draw it.
    void Initialize();
    bool Initialized() const { return FQtApp != nullptr; }
    // A new form of class T owned by the application; the first one made is the main form
    // (unless one was set), which Run shows.
    template <typename T>
    T* CreateForm() {
        T* Form = new T(this);
        FormAdded(Form);
        return Form;
    }
    // The main form, or null.
    TCustomForm* MainForm() const { return FMainForm; }
    // Makes Form (made elsewhere: a form file's, say) the main form without owning it; the
    // application forgets it when it goes.
    void SetMainForm(TCustomForm* Form);

    // Shows Form as a top-level window of its size with its Caption as the title, painting
    // it through its PaintForm and repainting when it asks (OnInvalidate); the window's mouse
    // and keys go through an input layer (TInput) to the form's controls. Showing it again
    // raises the same window. Closing the window asks the form's CloseQuery, which posts
    // its pending changes; when that says no or fails (the error reported as
    // HandleException reports it), the window stays open. Else the form hides (and, for the
    // main form, Run ends, once every other form shown has agreed to close too); destroying
    // the form closes its window. Fails with EWindowError before Initialize.
    void ShowForm(TCustomForm& Form);
    // The window showing Form, or null.
    QWindow* WindowOf(const TCustomForm& Form) const;
    // The window of Form closes, as if the user closed it.
    void CloseForm(TCustomForm& Form);

    // Shows the main form and handles events until its window closes or Terminate is
    // called (at once when Terminate came before). Fails with EWindowError before
    // Initialize or without a main form.
    void Run();
    // Handles the events that are waiting, then returns.
    void ProcessMessages();
    // Ends Run at the next chance.
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Reports the exception being handled, which an application's handler let out of an
    // event of Sender (a form whose window had the event, or the application): to
    // OnException when assigned, else in a message box (ShowErrorMessage); an error of
    // OnException itself is shown in the message box. The application goes on.
    // REQUIRES: called in a catch block.
    void HandleException(TObject* Sender);

    // Runs each time the event loop has handled what was waiting and is about to wait for
    // more: the place for work that follows what the user did.
    TNotifyEvent OnIdle;
    // Hears the errors that the application's handlers let out of window events, in place
    // of the message box.
    TExceptionEvent OnException;

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    void FormAdded(TCustomForm* Form);
    // Whether Form's window may close: the form's CloseQuery, and for the main form, whose
    // closing ends Run, first that of every other form shown in a window.
    bool FormMayClose(TCustomForm& Form);
    void FormWindowClosed(TCustomForm* Form);
    // Deletes the window of Form, if any; FormAlive tells whether the form may be touched.
    void ForgetWindow(const TComponent* Form, bool FormAlive);
    friend class TFormWindow;
    std::unique_ptr<QGuiApplication> FQtApp;
    TCustomForm* FMainForm = nullptr;  // owned, or watched; cleared when it goes
    std::map<const TComponent*, TFormWindow*> FWindows;  // each deleted when forgotten
    bool FTerminated = false;
};

// The program's application object, made on first use; it lives until the process ends.
TApplication* Application();

// Shows an error's text to the user and returns when they have closed it: a modal message
// box, or a line on the standard error stream when no application runs or another error is
// being shown already.
void ShowErrorMessage(const String& Message);
// Puts Show in place of the message box for ShowErrorMessage (a test, or a program without
// a user, may); null brings the message box back. Gives back what it replaces (null for
// the message box).
using TShowErrorMessage = std::function<void(const String& Message)>;
TShowErrorMessage SetShowErrorMessage(TShowErrorMessage Show);

}  // namespace platform
