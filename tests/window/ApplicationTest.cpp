// Starting the windowing system: a clear error, never a stopped program, when it cannot.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/Application.h"

using namespace platform;

namespace {

// Gives the message of the EWindowError that Initialize raised, or an empty string when it
// succeeded; other exceptions pass through.
String MessageOfInitialize() {
    try {
        TApplication App(nullptr);
        App.Initialize();
    } catch (const EWindowError& E) {
        return E.Message();
    }
    return "";
}

// With all three variables cleared, nothing picks a platform or a display; each later step sets
// one more of them.
TEST(Application, WithoutDisplayOrPlatformInitializeSaysWhatIsMissing) {
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DISPLAY");
    EXPECT_NE(MessageOfInitialize().find("No display: DISPLAY is not set"), String::npos);

    ::setenv("DISPLAY", ":97", 1);  // no such display here
    EXPECT_EQ(MessageOfInitialize(), "The display :97 does not answer");

    ::setenv("QT_QPA_PLATFORM", "nosuchplatform", 1);
    // Once a platform is named, the error is about its plugin and no longer about the display.
    EXPECT_NE(MessageOfInitialize().find("The Qt platform plugin 'nosuchplatform' is not installed"),
              String::npos);
}

TEST(Application, OffscreenStartsOnceAndAgainDoesNothing) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication App(nullptr);
    App.Initialize();
    EXPECT_TRUE(App.Initialized());
    // A second Initialize does nothing, and ProcessMessages still runs afterwards.
    App.Initialize();
    App.ProcessMessages();
}

}  // namespace
