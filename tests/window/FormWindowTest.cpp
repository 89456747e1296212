// Forms in windows: the application's forms and event loop, and Qt's events reaching the
// controls through the input layer (off screen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "platform/controls/Grids.h"
#include "platform/controls/Input.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/CodePage.h"
#include "platform/window/Application.h"
#include "platform/window/FormWindow.h"
#include "platform/window/Pictures.h"

using namespace platform;

namespace {

// A control that paints itself red and records the mouse and the modifiers it saw.
class TProbe : public TEdit {
  public:
    using TEdit::TEdit;
    // Each entry records one event in the order the probe received it; tests compare the whole
    // vector, so an extra or a missing event fails them.
    std::vector<String> Log;

    // Fills the whole client area red so a picture of the form shows where the probe is: at 20,30
    // and 100 by 24, it covers form point 70,40.
    void Paint(TCanvas& Canvas) override {
        Canvas.Brush.Color = clRed;
        Canvas.FillRect({0, 0, GetWidth(), GetHeight()});
    }

  protected:
    // The base runs first so the edit still takes the focus, which the mouse test checks. X and Y
    // are local to the probe: a press at window point 30,40 logs "down 10,10". Ctrl is read from
    // GetKeyState rather than Shift, so the log proves the input layer set the key state from the
    // Qt event's modifiers; a negative state means the key is held.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        TEdit::MouseDown(Button, Shift, X, Y);
        Log.push_back("down " + std::to_string(X) + "," + std::to_string(Y) +
                      (GetKeyState(VK_CONTROL) < 0 ? " ctrl" : "") +
                      (Shift.Contains(ssDouble) ? " double" : ""));
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        TEdit::MouseUp(Button, Shift, X, Y);
        Log.push_back("up");
    }
    // Logged when the window gets a Leave event while the pointer was over the probe.
    void CMMouseLeave() override { Log.push_back("leave"); }
};

class FormWindowTest : public ::testing::Test {
  protected:
    // Qt reads QT_QPA_PLATFORM when its application starts, so it is set before Initialize;
    // offscreen windows need no display.
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        App.Initialize();
        // Being the first form created, it becomes the application's main form.
        Form = App.CreateForm<TForm>();
        Form->SetBounds(0, 0, 320, 200);
        // The form owns the probe and is also its parent, so the probe is inside the form's
        // window.
        Probe = new TProbe(Form);
        Probe->SetParent(Form);
        Probe->SetBounds(20, 30, 100, 24);
    }
    // Showing the form makes its window; a later ShowForm reuses the same window.
    QWindow* ShownWindow() {
        App.ShowForm(*Form);
        return App.WindowOf(*Form);
    }
    // sendEvent delivers the event before it returns, so a test can check the control right after
    // the call without processing messages.
    static void Send(QWindow* Window, QEvent&& Event) {
        QCoreApplication::sendEvent(Window, &Event);
    }
    static void Mouse(QWindow* Window, QEvent::Type Type, QPointF P,
                      Qt::KeyboardModifiers Modifiers = {}) {
        // The left button is the one that acts; on a release no button is still held, and on any
        // other type the left one is.
        const Qt::MouseButtons Held =
            Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        Send(Window, QMouseEvent(Type, P, Window->mapToGlobal(P), Qt::LeftButton, Held, Modifiers));
    }
    // Sends the press and then the release with the same text; Text is what the key types, empty
    // for keys such as PageDown.
    static void Key(QWindow* Window, int QtKey, const QString& Text = {},
                    Qt::KeyboardModifiers Modifiers = {}) {
        Send(Window, QKeyEvent(QEvent::KeyPress, QtKey, Modifiers, Text));
        Send(Window, QKeyEvent(QEvent::KeyRelease, QtKey, Modifiers, Text));
    }

    // Forms made by CreateForm are owned by the application, as the first test checks.
    TApplication App{nullptr};
    TForm* Form = nullptr;
    TProbe* Probe = nullptr;
};

// Uses no fixture, so Initialize is never called: ShowForm must throw an EWindowError that names
// the form and the missing call, and Run must throw as well.
TEST(FormWindow, ShowingOrRunningBeforeInitializeIsAClearError) {
    TApplication App(nullptr);
    TForm* Form = App.CreateForm<TForm>();
    Form->SetName("MainForm");
    try {
        App.ShowForm(*Form);
        FAIL() << "no error";
    } catch (const EWindowError& E) {
        EXPECT_EQ(E.Message(),
                  "Cannot show the form MainForm before the application is initialized "
                  "(Initialize)");
    }
    EXPECT_THROW(App.Run(), EWindowError);
}

TEST_F(FormWindowTest, TheFirstFormIsTheMainOneAndItsWindowHasItsSizeAndCaption) {
    EXPECT_EQ(App.MainForm(), Form);
    // Creating a second form does not replace the main form.
    auto* Second = App.CreateForm<TForm>();
    EXPECT_EQ(App.MainForm(), Form);
    EXPECT_EQ(Second->GetOwner(), &App);

    // The code page is global: the caption's 0x9A is read as Windows-1250, and the window title is
    // the Unicode text it stands for.
    SetCodePage(cpWindows1250);
    Form->SetCaption("Kupci \x9A" "abac");  // š in Windows-1250
    QWindow* Window = ShownWindow();
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->size(), QSize(320, 200));
    EXPECT_EQ(Window->title(), QString::fromUtf8("Kupci \u0161abac"));
    App.ShowForm(*Form);  // again: the same window
    EXPECT_EQ(App.WindowOf(*Form), Window);
    // Goes back to UTF-8 so that later tests do not read text as Windows-1250.
    SetCodePage(cpUTF8);
}

TEST_F(FormWindowTest, MouseEventsReachTheControlUnderThePointWithTheirModifiers) {
    QWindow* Window = ShownWindow();
    // The move comes before the press so the control under the point is known. Window point 30,40
    // is 10,10 in the probe.
    Mouse(Window, QEvent::MouseMove, {30, 40});
    Mouse(Window, QEvent::MouseButtonPress, {30, 40}, Qt::ControlModifier);
    Mouse(Window, QEvent::MouseButtonRelease, {30, 40}, Qt::ControlModifier);
    // A double click is reported as a MouseDown with ssDouble in Shift; it is one pixel off, so
    // the log shows "11,11".
    Mouse(Window, QEvent::MouseButtonDblClick, {31, 41});
    Mouse(Window, QEvent::MouseButtonRelease, {31, 41});
    Send(Window, QEvent(QEvent::Leave));
    EXPECT_EQ(Probe->Log, (std::vector<String>{"down 10,10 ctrl", "up", "down 11,11 double",
                                               "up", "leave"}));
    // The click gave the probe the focus.
    EXPECT_TRUE(Probe->Focused());
}

TEST_F(FormWindowTest, TypedKeysBecomeTheCodePagesBytesInTheFocusedEdit) {
    QWindow* Window = ShownWindow();
    // A click focuses the edit; key events go to the focused control.
    Mouse(Window, QEvent::MouseButtonPress, {30, 40});
    Mouse(Window, QEvent::MouseButtonRelease, {30, 40});
    SetCodePage(cpWindows1250);
    Key(Window, Qt::Key_A, "a");
    Key(Window, Qt::Key_S, QString::fromUtf8("\u0161"));  // š: one byte in 1250
    // A character the code page cannot hold is dropped, not replaced.
    Key(Window, Qt::Key_Z, QString::fromUtf8("\u00F1"));  // ñ: not in 1250, not typed
    // Ctrl+A carries the control character 1 as text but adds nothing to the edit.
    Key(Window, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);  // Ctrl+A types nothing
    Key(Window, Qt::Key_B, "b");
    EXPECT_EQ(Probe->GetText(), "a\x9A" "b");
    // Backspace removes one byte, here the last one typed.
    Key(Window, Qt::Key_Backspace, "\b");
    EXPECT_EQ(Probe->GetText(), "a\x9A");
    SetCodePage(cpUTF8);
}

TEST_F(FormWindowTest, TheWheelAndPageKeysScrollTheGrid) {
    // The grid covers y 60 to 200, so point 50,120 is over it.
    auto* Grid = new TStringGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 60, 320, 140);
    Grid->SetRowCount(100);
    QWindow* Window = ShownWindow();
    const int Start = Grid->GetRow();
    const QPointF Over(50, 120);
    // Qt counts 120 for each wheel notch, so -240 is two notches towards the user; the grid moves
    // down one row for each.
    Send(Window, QWheelEvent(Over, Window->mapToGlobal(Over), {}, {0, -240}, Qt::NoButton, {},
                             Qt::NoScrollPhase, false));
    EXPECT_EQ(Grid->GetRow(), Start + 2);
    // The click focuses the grid so PageDown reaches it; the click may also move the row, which is
    // why Before is read after it.
    Mouse(Window, QEvent::MouseButtonPress, Over);
    Mouse(Window, QEvent::MouseButtonRelease, Over);
    const int Before = Grid->GetRow();
    Key(Window, Qt::Key_PageDown);
    EXPECT_GT(Grid->GetRow(), Before + 1);
}

TEST_F(FormWindowTest, ResizingTheWindowResizesTheForm) {
    QWindow* Window = ShownWindow();
    Window->resize(400, 300);
    // The resize reaches the form only after the event loop handles it.
    App.ProcessMessages();
    EXPECT_EQ(Form->GetWidth(), 400);
    EXPECT_EQ(Form->GetHeight(), 300);
}

TEST_F(FormWindowTest, ClosingTheMainWindowHidesTheFormAndEndsRun) {
    // The timer fires once Run's loop has started; closing the main form there is what lets Run
    // return.
    QTimer::singleShot(0, [&] { App.CloseForm(*Form); });
    App.Run();
    EXPECT_TRUE(App.Terminated());
    EXPECT_FALSE(Form->GetVisible());
    // A closed form's window is released.
    EXPECT_EQ(App.WindowOf(*Form), nullptr);
}

TEST_F(FormWindowTest, TheFormsCloseQueryCanKeepItsWindowOpen) {
    int Asked = 0;
    bool Allow = false;
    // Called on every CloseForm; leaving CanClose false must keep the form, its window and the
    // application as they were.
    Form->OnCloseQuery = [&](TObject* Sender, bool& CanClose) {
        EXPECT_EQ(Sender, Form);
        ++Asked;
        CanClose = Allow;
    };
    QWindow* Window = ShownWindow();
    App.CloseForm(*Form);
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(Form->GetVisible());
    EXPECT_EQ(App.WindowOf(*Form), Window);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_FALSE(App.Terminated());
    Allow = true;
    // Closing is allowed now, and since this is the main form the application is terminated.
    App.CloseForm(*Form);
    EXPECT_EQ(Asked, 2);
    EXPECT_FALSE(Form->GetVisible());
    EXPECT_TRUE(App.Terminated());
}

TEST_F(FormWindowTest, TerminateEndsRunAndAFormThatGoesTakesItsWindow) {
    auto* Other = App.CreateForm<TForm>();
    App.ShowForm(*Other);
    QTimer::singleShot(0, [&] {
        // Deleting the form removes it from the application's components, so one component is
        // left.
        delete Other;  // its window goes with it
        App.Terminate();
    });
    App.Run();
    EXPECT_EQ(App.ComponentCount(), 1);
    // Terminate ends Run without hiding the main form.
    EXPECT_TRUE(Form->GetVisible());
}

TEST_F(FormWindowTest, AFormDestroyedRightAfterItsWindowClosedIsNotTouchedAgain) {
    auto* Other = App.CreateForm<TForm>();
    App.ShowForm(*Other);
    // The form is hidden at once, and the window is deleted by the event loop afterwards.
    App.CloseForm(*Other);  // the window is deleted later, by the event loop
    EXPECT_FALSE(Other->GetVisible());
    EXPECT_FALSE(App.Terminated());  // not the main form
    // The form goes before the loop runs, so the loop must not touch it when it deletes the
    // window.
    delete Other;
    App.ProcessMessages();
    // The main form was never shown here, so it has no window.
    EXPECT_EQ(App.WindowOf(*Form), nullptr);
}

// What an application's handler throws, in any type, reaches OnException with the form as
// the sender and a message; the window goes on with the next event.
TEST_F(FormWindowTest, AnErrorOfAHandlerReachesOnExceptionAndTheWindowGoesOn) {
    std::vector<String> Reported;
    App.OnException = [&](TObject* Sender, const std::exception& E) {
        Reported.push_back((Sender == Form ? "form: " : "other: ") + String(E.what()));
    };
    QWindow* Window = ShownWindow();
    const QPointF OnProbe(30, 40);
    struct Case {
        const char* Thrown;
        std::function<void()> Throw;
        // The first case is a click, which also focuses the probe; the key press in the second
        // case reaches the probe only because of that focus, so the order of the cases matters.
        bool ByKey;  // a key press, else a click on the probe
    } Cases[] = {
        {"a standard error", [] { throw std::runtime_error("No such customer"); }, false},
        {"a platform error", [] { throw Exception("The table is locked"); }, true},
        {"anything else", [] { throw 42; }, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Thrown);
        Probe->OnClick = [&](TObject*) { C.Throw(); };
        Probe->OnKeyDown = [&](TObject*, Word&, TShiftState) { C.Throw(); };
        if (C.ByKey) {
            Key(Window, Qt::Key_F5);
        } else {
            Mouse(Window, QEvent::MouseButtonPress, OnProbe);
            Mouse(Window, QEvent::MouseButtonRelease, OnProbe);
        }
    }
    EXPECT_EQ(Reported, (std::vector<String>{"form: No such customer", "form: The table is locked",
                                             "form: Unknown error"}));

    // Without a handler and with an empty log, the next click must log only its own down and up;
    // no " ctrl" shows that the key state was not left held.
    Probe->OnClick = nullptr;
    Probe->Log.clear();
    Mouse(Window, QEvent::MouseButtonPress, OnProbe);
    Mouse(Window, QEvent::MouseButtonRelease, OnProbe);
    EXPECT_EQ(Probe->Log, (std::vector<String>{"down 10,10", "up"}));
    EXPECT_TRUE(Window->isVisible());
}

// Without OnException, or when OnException fails in turn, the error's message is shown
// (ShowErrorMessage: a message box unless something else is put in its place).
TEST_F(FormWindowTest, WithoutOnExceptionTheErrorIsShownAndTheWindowGoesOn) {
    std::vector<String> Shown;
    // Instead of the message box, the messages are recorded.
    SetShowErrorMessage([&](const String& Message) { Shown.push_back(Message); });
    QWindow* Window = ShownWindow();
    // The probe takes the focus without a click, so F5 goes to its OnKeyDown.
    Probe->SetFocus();
    Probe->OnKeyDown = [](TObject*, Word&, TShiftState) { throw std::out_of_range("Row 7"); };
    Key(Window, Qt::Key_F5);
    // When the exception handler throws too, its own message is shown.
    App.OnException = [](TObject*, const std::exception& E) {
        throw std::runtime_error(String("Cannot log: ") + E.what());
    };
    Key(Window, Qt::Key_F5);
    // Removed before the checks, because the recorder refers to Shown, a local of this test.
    SetShowErrorMessage(nullptr);
    EXPECT_EQ(Shown, (std::vector<String>{"Row 7", "Cannot log: Row 7"}));

    Probe->OnKeyDown = nullptr;
    Key(Window, Qt::Key_A, "a");
    EXPECT_EQ(Probe->GetText(), "a");
}

// The message box itself: modal, with the error's text; closing it lets the window go on.
TEST_F(FormWindowTest, TheDefaultShowsTheErrorInAMessageBox) {
    QWindow* Window = ShownWindow();
    Probe->SetFocus();
    Probe->OnKeyDown = [](TObject*, Word&, TShiftState) { throw std::runtime_error("Disk full"); };
    QString BoxText;
    QTimer Closer;
    // The box runs its own modal loop inside Key, which keeps the timers running, so this timer
    // reads and accepts the box while Key is still waiting.
    QObject::connect(&Closer, &QTimer::timeout, [&] {
        if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            BoxText = Box->text();
            Box->accept();
        }
    });
    Closer.start(10);
    // Returns only after the timer has closed the box.
    Key(Window, Qt::Key_F5);
    Closer.stop();
    EXPECT_EQ(BoxText, QString("Disk full"));
    Probe->OnKeyDown = nullptr;
    Key(Window, Qt::Key_B, "b");
    EXPECT_EQ(Probe->GetText(), "b");
}

// A handler that fails while the main window closes (the focused control's OnExit) is
// reported, and the window still closes and ends Run.
TEST_F(FormWindowTest, AnErrorWhileTheMainWindowClosesIsReportedAndRunStillEnds) {
    std::vector<String> Reported;
    App.OnException = [&](TObject*, const std::exception& E) { Reported.push_back(E.what()); };
    // OnExit runs when the focused probe loses the focus while its form closes.
    Probe->OnExit = [](TObject*) { throw std::runtime_error("Unsaved changes"); };
    QTimer::singleShot(0, [&] {
        // The focus is set inside the running loop, just before the close takes it away.
        Probe->SetFocus();
        App.CloseForm(*Form);
    });
    App.Run();
    EXPECT_EQ(Reported, (std::vector<String>{"Unsaved changes"}));
    EXPECT_TRUE(App.Terminated());
    EXPECT_FALSE(Form->GetVisible());
}

// A control whose paint fails (a handler it calls to learn its text, say): the error reaches
// the application as a handler's does, once while the paints keep failing, and the window
// goes on; a paint that fails again after one that succeeded is reported again.
TEST_F(FormWindowTest, AnErrorWhilePaintingReachesOnExceptionAndTheWindowGoesOn) {
    class TFailingPaint : public TControl {
      public:
        using TControl::TControl;
        bool Fails = true;
        // Counts every paint, failed or not, so a test can wait for the next paint.
        int Painted = 0;
        void Paint(TCanvas&) override {
            ++Painted;
            if (Fails)
                throw Exception("Cannot read the customer's city");
        }
    };
    auto* Failing = new TFailingPaint(Form);
    Failing->SetParent(Form);
    Failing->SetBounds(150, 30, 50, 50);
    std::vector<String> Reported;
    App.OnException = [&](TObject* Sender, const std::exception& E) {
        Reported.push_back((Sender == Form ? "form: " : "other: ") + String(E.what()));
    };
    auto PaintAgain = [&] {
        const int Before = Failing->Painted;
        // Invalidate only asks for a paint; the loop waits up to 200 rounds of 5 ms, about a
        // second, for it to happen.
        Failing->Invalidate();
        // The window repaints at its next update request, a few milliseconds on.
        for (int I = 0; I < 200 && Failing->Painted == Before; ++I) {
            App.ProcessMessages();
            QThread::msleep(5);
        }
        App.ProcessMessages();  // the report follows the paint
        EXPECT_GT(Failing->Painted, Before);
    };
    QWindow* Window = ShownWindow();
    // Two failing paints in a row give one report.
    PaintAgain();
    PaintAgain();
    EXPECT_EQ(Reported, std::vector<String>{"form: Cannot read the customer's city"});
    EXPECT_TRUE(Window->isVisible());
    Failing->Fails = false;
    // A paint that succeeds resets this, so the next failure is reported again and there are two
    // reports.
    PaintAgain();
    Failing->Fails = true;
    PaintAgain();
    EXPECT_EQ(Reported.size(), 2u);
    // After the failed paints, the window still takes keys.
    Probe->SetFocus();
    Key(Window, Qt::Key_A, "a");
    EXPECT_EQ(Probe->GetText(), "a");
}

TEST_F(FormWindowTest, AFormPaintsToAnImageOfItsSize) {
    // The form is painted without being shown, at the size its bounds give.
    QImage Image = PaintFormToImage(*Form);
    EXPECT_EQ(Image.size(), QSize(320, 200));
    // 70,40 is inside the red probe, and 200,150 is on the form itself.
    EXPECT_EQ(Image.pixel(70, 40), qRgb(255, 0, 0));   // the probe
    EXPECT_NE(Image.pixel(200, 150), qRgb(255, 0, 0));  // the form's face
}

TEST(FormWindowKeys, QtKeysMapToVirtualKeys) {
    // Letters and digits map to their own character code, Return and Enter both map to VK_RETURN,
    // and a key with no mapping maps to 0.
    const std::pair<int, Word> Cases[] = {
        {Qt::Key_A, 'A'},           {Qt::Key_7, '7'},           {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_F2, VK_F2},        {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Comma, 188},       {Qt::Key_Eacute, 0},
    };
    for (const auto& [QtKey, VK] : Cases)
        EXPECT_EQ(VirtualKeyOf(QtKey), VK) << QtKey;
}

}  // namespace
