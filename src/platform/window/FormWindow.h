// The top-level window that shows one form: paints it and feeds it the window's input.
#pragma once

#include <QRasterWindow>

#include <exception>
#include <memory>

#include "platform/controls/Input.h"

namespace platform {

class TApplication;

// The Qt key code as the platform's virtual key (VK_...), or 0 for a key it has no code for.
Word VirtualKeyOf(int QtKey);
// The Qt keyboard modifiers and mouse buttons as a shift state.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = {});

class TFormWindow : public QRasterWindow {
  public:
    // A window of Form's size and Caption. Form's OnInvalidate asks it to repaint for as long
    // as the window shows it. REQUIRES: the Qt application runs; Form outlives the window
    // or Detach is called when it goes.
    TFormWindow(TApplication& Application, TCustomForm& Form);
    ~TFormWindow() override;

    // The form shown, or null once detached.
    TCustomForm* Form() const { return FForm; }
    // The window stops touching the form and passes it no more events; when FormAlive, it
    // first takes back the form's OnInvalidate. Detach(false) is for a form being destroyed,
    // whose members are gone. (A form must not be destroyed by a handler of its own window's
    // event.)
    void Detach(bool FormAlive);
    // The caption may have changed: the title follows it.
    void UpdateTitle();

  protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool event(QEvent* Event) override;

  private:
    // Runs one input event, then repaints: an event may change what any control shows. An
    // error that the application's handlers let out ends the event, not the program: the
    // application reports it (HandleException).
    template <typename TEvent>
    void Handle(TEvent&& Deliver);
    // Reports Error as Handle reports an error, once the event loop is back from this
    // event (unless the window was detached meanwhile).
    void ReportLater(std::exception_ptr Error);
    TApplication& FApplication;
    TCustomForm* FForm;
    std::unique_ptr<TInput> FInput;
    int FWheelRest = 0;  // wheel turn short of a whole notch, kept for the next event
    bool FPaintFailed = false;  // the last paint failed, and that was reported
};

}  // namespace platform
