// The application: the one Qt GUI application of the program and its event loop.
#pragma once

#include <memory>

#include "platform/core/Classes.h"

class QGuiApplication;

namespace platform {

// Starting the windowing system failed, or a window was asked for before it started.
class EWindowError : public Exception {
  public:
    using Exception::Exception;
};

class TApplication : public TComponent {
  public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Starts the windowing system: the platform Qt names in QT_QPA_PLATFORM ("offscreen"
    // draws without a display), or the display of DISPLAY or WAYLAND_DISPLAY. Fails with
    // EWindowError naming what is missing instead of stopping the program. Calling it again
    // does nothing.
    void Initialize();
    bool Initialized() const { return FQtApp != nullptr; }
    // Handles the events that are waiting, then returns.
    void ProcessMessages();
    // Ends Run at the next chance.
    void Terminate();
    bool Terminated() const { return FTerminated; }

  private:
    std::unique_ptr<QGuiApplication> FQtApp;
    bool FTerminated = false;
};

// The program's application object, made on first use; it lives until the process ends.
TApplication* Application();

}  // namespace platform
