// Starting Qt's GUI application safely, its event loop, and reporting what handlers let out.
#include "platform/window/Application.h"

#include "platform/controls/Canvas.h"
#include "platform/controls/Dialogs.h"
#include "platform/core/CodePage.h"
#include "platform/window/FormWindow.h"
#include "platform/window/QtCanvas.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace platform {

namespace {

String Env(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value == nullptr ? String() : String(Value);
}

bool PlatformPluginExists(const String& Name) {
    String Folder = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms/";
    return std::filesystem::exists(Folder + "libq" + Name + ".so");
}

// True when the local X display ":N" (or ":N.S") accepts connections. Qt stops the whole
// program when it cannot reach its display, so this is asked first.
bool LocalXDisplayAnswers(const String& Display) {
    if (Display.empty() || Display[0] != ':')
        return true;  // a remote display: left to Qt
    String Number = Display.substr(1, Display.find('.') == String::npos
                                          ? String::npos
                                          : Display.find('.') - 1);
    String Path = "/tmp/.X11-unix/X" + Number;
    int Socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (Socket < 0)
        return false;
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::strncpy(Address.sun_path, Path.c_str(), sizeof(Address.sun_path) - 1);
    bool Answers = ::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0;
    ::close(Socket);
    return Answers;
}

// The platform Qt will use; fails with EWindowError when it cannot start.
void CheckPlatform() {
    String Named = Env("QT_QPA_PLATFORM");
    String Platform = Named.substr(0, Named.find(':'));
    if (Platform.empty()) {
        if (!Env("WAYLAND_DISPLAY").empty() && PlatformPluginExists("wayland"))
            return;
        if (Env("DISPLAY").empty())
            throw EWindowError(
                "No display: DISPLAY is not set. Set it to show windows, or set "
                "QT_QPA_PLATFORM=offscreen to draw without a display");
        Platform = "xcb";
    }
    if (!PlatformPluginExists(Platform))
        throw EWindowError("The Qt platform plugin '" + Platform + "' is not installed (" +
                           QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() +
                           "/platforms)");
    if (Platform == "xcb" && !LocalXDisplayAnswers(Env("DISPLAY")))
        throw EWindowError("The display " + Env("DISPLAY") + " does not answer");
}

int QtArgc = 1;
char QtProgramName[] = "varn";
char* QtArgv[] = {QtProgramName, nullptr};

// Calls Report with the exception being handled; a non-standard one comes as an Exception.
// REQUIRES: called in a catch block.
template <typename TReport>
void ReportCurrentException(TReport&& Report) {
    try {
        throw;
    } catch (const std::exception& E) {
        Report(E);
    } catch (...) {
        Report(Exception("Unknown error"));
    }
}

// The message box, one at a time: an error that comes while one is shown (an idle handler
// failing again in the box's own event loop, say) goes to the standard error stream.
void ShowMessageBox(const String& Message) {
    static bool Showing = false;
    if (Showing || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s\n", Message.c_str());
        return;
    }
    TFlagGuard Shown(Showing);
    QMessageBox Box(QMessageBox::Critical, QStringLiteral("Error"),
                    QString::fromStdString(CodePageToUTF8(Message)), QMessageBox::Ok);
    Box.exec();
}

// MessageDlg on screen: a modal message box with the buttons asked for, in their usual
// order; closing it without a button counts as its Cancel (mrCancel).
TModalResult ShowMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    static const struct {
        TMsgDlgBtn Button;
        QMessageBox::StandardButton Standard;
    } Standards[] = {{mbYes, QMessageBox::Yes},     {mbNo, QMessageBox::No},
                     {mbOK, QMessageBox::Ok},       {mbCancel, QMessageBox::Cancel},
                     {mbAbort, QMessageBox::Abort}, {mbRetry, QMessageBox::Retry},
                     {mbIgnore, QMessageBox::Ignore}};
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    switch (DlgType) {
        case mtWarning:
            Icon = QMessageBox::Warning;
            break;
        case mtError:
            Icon = QMessageBox::Critical;
            break;
        case mtInformation:
            Icon = QMessageBox::Information;
            break;
        case mtConfirmation:
            Icon = QMessageBox::Question;
            break;
        case mtCustom:
            break;
    }
    String Caption = DlgType == mtCustom ? String(QtProgramName) : MsgDlgCaption(DlgType);
    QMessageBox Box(Icon, QString::fromStdString(CodePageToUTF8(Caption)),
                    QString::fromStdString(CodePageToUTF8(Msg)));
    for (const auto& S : Standards)
        if (Buttons.Contains(S.Button))
            Box.addButton(S.Standard);
    Box.exec();
    QAbstractButton* Clicked = Box.clickedButton();
    for (const auto& S : Standards)
        if (Clicked != nullptr && Clicked == Box.button(S.Standard))
            return ModalResultOf(S.Button);
    return mrCancel;
}

TShowErrorMessage& ErrorMessageShower() {
    static TShowErrorMessage Show;
    return Show;
}

}  // namespace

void ShowErrorMessage(const String& Message) {
    if (const TShowErrorMessage& Show = ErrorMessageShower())
        Show(Message);
    else
        ShowMessageBox(Message);
}

TShowErrorMessage SetShowErrorMessage(TShowErrorMessage Show) {
    return std::exchange(ErrorMessageShower(), std::move(Show));
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
    // The forms and their windows go before the Qt application they live in.
    Destroying();
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    while (!FWindows.empty()) {
        const TComponent* Form = FWindows.begin()->first;
        const_cast<TComponent*>(Form)->RemoveFreeNotification(this);
        ForgetWindow(Form, true);
    }
    if (FQtApp != nullptr)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::FormAdded(TCustomForm* Form) {
    if (FMainForm == nullptr)
        SetMainForm(Form);
}

void TApplication::SetMainForm(TCustomForm* Form) {
    FMainForm = Form;
    if (Form != nullptr)
        Form->FreeNotification(this);
}

void TApplication::ShowForm(TCustomForm& Form) {
    if (FQtApp == nullptr)
        throw EWindowError("Cannot show the form " + Form.GetName() +
                           " before the application is initialized (Initialize)");
    auto Found = FWindows.find(&Form);
    TFormWindow* Window = Found != FWindows.end() ? Found->second : nullptr;
    if (Window == nullptr) {
        Window = new TFormWindow(*this, Form);
        FWindows[&Form] = Window;
        Form.FreeNotification(this);
    }
    Form.Show();
    Window->show();
    Window->requestActivate();
}

QWindow* TApplication::WindowOf(const TCustomForm& Form) const {
    auto Found = FWindows.find(&Form);
    return Found != FWindows.end() ? Found->second : nullptr;
}

void TApplication::CloseForm(TCustomForm& Form) {
    if (QWindow* Window = WindowOf(Form))
        Window->close();
}

bool TApplication::FormMayClose(TCustomForm& Form) {
    if (&Form == FMainForm) {
        // Run ends with the main form: no other form may go with a change pending. A handler
        // may close or free forms meanwhile, so each is looked up again before it is asked.
        std::vector<const TComponent*> Others;
        for (const auto& [Shown, Window] : FWindows)
            if (Shown != &Form)
                Others.push_back(Shown);
        for (const TComponent* Other : Others) {
            auto Found = FWindows.find(Other);
            if (Found != FWindows.end() && Found->second->Form() != nullptr &&
                !Found->second->Form()->CloseQuery())
                return false;
        }
    }
    return Form.CloseQuery();
}

void TApplication::FormWindowClosed(TCustomForm* Form) {
    ForgetWindow(Form, true);
    // Run ends even when a handler fails while the form hides.
    if (Form == FMainForm)
        Terminate();
    Form->Hide();
}

void TApplication::ForgetWindow(const TComponent* Form, bool FormAlive) {
    auto Found = FWindows.find(Form);
    if (Found == FWindows.end())
        return;
    TFormWindow* Window = Found->second;
    FWindows.erase(Found);
    // From now on the window leaves the form alone, also while it waits to be deleted.
    Window->Detach(FormAlive);
    // Later: this may run inside the window's own event.
    Window->deleteLater();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // The form is being destroyed: its members are no longer to be touched.
    ForgetWindow(AComponent, false);
    if (AComponent == FMainForm)
        FMainForm = nullptr;
}

void TApplication::HandleException(TObject* Sender) {
    try {
        ReportCurrentException([&](const std::exception& E) {
            if (OnException)
                OnException(Sender, E);
            else
                ShowErrorMessage(E.what());
        });
    } catch (...) {
        ReportCurrentException([](const std::exception& E) { ShowErrorMessage(E.what()); });
    }
}

void TApplication::Run() {
    if (FQtApp == nullptr)
        throw EWindowError("Run needs the application initialized first (Initialize)");
    if (FMainForm == nullptr)
        throw EWindowError("Run needs a main form (CreateForm or SetMainForm)");
    ShowForm(*FMainForm);
    if (!FTerminated)
        QCoreApplication::exec();
}

void TApplication::Initialize() {
    if (FQtApp != nullptr)
        return;
    if (QGuiApplication::instance() != nullptr)
        throw EWindowError("Another Qt application is already running");
    CheckPlatform();
    FQtApp = std::make_unique<QApplication>(QtArgc, QtArgv);
    // Run ends when the main form's window closes, not when the last window does.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Text measured without a canvas (a label sizing itself) is measured as windows draw it.
    SetTextMeasure([](const String& Text, const TFont& Font) {
        QFontMetrics Metrics(ToQFont(Font));
        String Utf8 = CodePageToUTF8(Text);
        return TSize{Metrics.horizontalAdvance(QString::fromUtf8(Utf8.data(),
                                                                 static_cast<qsizetype>(Utf8.size()))),
                     Metrics.height()};
    });
    // MessageDlg shows the message box, unless a hook (a test's answers) is there already.
    TMessageDlgHook Present = SetMessageDlgHook(nullptr);
    SetMessageDlgHook(Present ? std::move(Present) : TMessageDlgHook(ShowMessageDialog));
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     FQtApp.get(), [this] {
                         if (!OnIdle)
                             return;
                         try {
                             OnIdle(this);
                         } catch (...) {
                             HandleException(this);
                         }
                     });
}

void TApplication::ProcessMessages() {
    if (FQtApp != nullptr)
        QCoreApplication::processEvents();
}

void TApplication::Terminate() {
    FTerminated = true;
    // exit, not quit: quit would first close every window, and with them their forms.
    if (FQtApp != nullptr)
        QCoreApplication::exit(0);
}

TApplication* Application() {
    // Lives until the process ends: Qt's own globals are gone by the time static objects
    // are destroyed, and the Qt application must not outlive them.
    static TApplication* Instance = new TApplication(nullptr);
    return Instance;
}

}  // namespace platform
