// A form on screen: its paint and its input through the input layer.
#include "platform/window/FormWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <utility>

#include "platform/core/CodePage.h"
#include "platform/window/Application.h"
#include "platform/window/QtCanvas.h"

namespace platform {

Word VirtualKeyOf(int QtKey) {
    if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
        return static_cast<Word>(QtKey);  // the same codes in both
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F12)
        return static_cast<Word>(VK_F1 + (QtKey - Qt::Key_F1));
    static const struct {
        int Qt;
        Word VK;
    } Keys[] = {
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, 32},          {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Insert, 45},         {Qt::Key_Delete, VK_DELETE},
        // Punctuation: the keys of a US layout, as the input layer's typed text uses them.
        {Qt::Key_Semicolon, 186},     {Qt::Key_Colon, 186},          {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},          {Qt::Key_Comma, 188},          {Qt::Key_Less, 188},
        {Qt::Key_Minus, 189},         {Qt::Key_Underscore, 189},     {Qt::Key_Period, 190},
        {Qt::Key_Greater, 190},       {Qt::Key_Slash, 191},          {Qt::Key_Question, 191},
        {Qt::Key_QuoteLeft, 192},     {Qt::Key_AsciiTilde, 192},     {Qt::Key_BracketLeft, 219},
        {Qt::Key_BraceLeft, 219},     {Qt::Key_Backslash, 220},      {Qt::Key_Bar, 220},
        {Qt::Key_BracketRight, 221},  {Qt::Key_BraceRight, 221},     {Qt::Key_Apostrophe, 222},
        {Qt::Key_QuoteDbl, 222},
    };
    for (const auto& K : Keys)
        if (K.Qt == QtKey)
            return K.VK;
    return 0;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
    TShiftState Shift;
    if (Modifiers & Qt::ShiftModifier)
        Shift.Include(ssShift);
    if (Modifiers & Qt::ControlModifier)
        Shift.Include(ssCtrl);
    if (Modifiers & Qt::AltModifier)
        Shift.Include(ssAlt);
    if (Buttons & Qt::LeftButton)
        Shift.Include(ssLeft);
    if (Buttons & Qt::RightButton)
        Shift.Include(ssRight);
    if (Buttons & Qt::MiddleButton)
        Shift.Include(ssMiddle);
    return Shift;
}

namespace {

TMouseButton ButtonOf(Qt::MouseButton Button) {
    switch (Button) {
        case Qt::RightButton:
            return mbRight;
        case Qt::MiddleButton:
            return mbMiddle;
        default:
            return mbLeft;
    }
}

// The point of a mouse event in the form's client coordinates.
TPoint PointOf(const QSinglePointEvent* Event) {
    const QPoint P = Event->position().toPoint();
    return {P.x(), P.y()};
}

}  // namespace

TFormWindow::TFormWindow(TApplication& Application, TCustomForm& Form)
    : FApplication(Application), FForm(&Form), FInput(std::make_unique<TInput>(Form)) {
    resize(std::max(1, Form.GetWidth()), std::max(1, Form.GetHeight()));
    if (Form.GetLeft() != 0 || Form.GetTop() != 0)
        setPosition(Form.GetLeft(), Form.GetTop());
    UpdateTitle();
    Form.OnInvalidate = [this](TObject*) {
        if (isVisible())
            update();
    };
}

TFormWindow::~TFormWindow() {
    Detach(true);
}

void TFormWindow::Detach(bool FormAlive) {
    if (FForm != nullptr && FormAlive)
        FForm->OnInvalidate = nullptr;
    FForm = nullptr;
}

void TFormWindow::UpdateTitle() {
    if (FForm != nullptr)
        setTitle(QString::fromStdString(CodePageToUTF8(FForm->GetCaption())));
}

template <typename TEvent>
void TFormWindow::Handle(TEvent&& Deliver) {
    TCustomForm* Form = FForm;
    if (Form == nullptr)
        return;
    try {
        Deliver();
    } catch (...) {
        // Whatever an application's handler let out stops here: the application reports
        // it and the window goes on.
        FApplication.HandleException(Form);
    }
    UpdateTitle();
    if (isVisible())
        update();
}

void TFormWindow::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    if (FForm == nullptr)
        return;
    TQtCanvas Canvas(Painter, width(), height());
    try {
        FForm->PaintForm(Canvas);
        FPaintFailed = false;
    } catch (...) {
        // Reported once until a paint succeeds again (the next paint would most likely fail
        // the same way), and after this paint: the report may open a message box, whose
        // event loop must not run inside a paint.
        if (!std::exchange(FPaintFailed, true))
            ReportLater(std::current_exception());
    }
}

void TFormWindow::ReportLater(std::exception_ptr Error) {
    QMetaObject::invokeMethod(
        this,
        [this, Error] {
            if (FForm == nullptr)
                return;
            try {
                std::rethrow_exception(Error);
            } catch (...) {
                FApplication.HandleException(FForm);
            }
        },
        Qt::QueuedConnection);
}

void TFormWindow::mousePressEvent(QMouseEvent* Event) {
    const TPoint P = PointOf(Event);
    const TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
    Handle([&] { FInput->MouseDown(P.X, P.Y, ButtonOf(Event->button()), Shift); });
}

void TFormWindow::mouseReleaseEvent(QMouseEvent* Event) {
    const TPoint P = PointOf(Event);
    const TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
    Handle([&] { FInput->MouseUp(P.X, P.Y, ButtonOf(Event->button()), Shift); });
}

void TFormWindow::mouseDoubleClickEvent(QMouseEvent* Event) {
    // Qt reports the second press of a double click this way; its release follows as usual.
    TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
    Shift.Include(ssDouble);
    const TPoint P = PointOf(Event);
    Handle([&] { FInput->MouseDown(P.X, P.Y, ButtonOf(Event->button()), Shift); });
}

void TFormWindow::mouseMoveEvent(QMouseEvent* Event) {
    const TPoint P = PointOf(Event);
    const TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
    Handle([&] { FInput->MouseMove(P.X, P.Y, Shift); });
}

void TFormWindow::wheelEvent(QWheelEvent* Event) {
    // A notch is 120; a fine-grained wheel sends less at a time.
    FWheelRest += Event->angleDelta().y();
    const int Notches = FWheelRest / 120;
    FWheelRest %= 120;
    const TPoint P = PointOf(Event);
    const TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
    Handle([&] { FInput->MouseWheel(P.X, P.Y, Notches, Shift); });
}

void TFormWindow::keyPressEvent(QKeyEvent* Event) {
    const Word Key = VirtualKeyOf(Event->key());
    const TShiftState Shift = ShiftStateOf(Event->modifiers());
    const QString Text = Event->text();
    Handle([&] {
        // A typed character (never a control character: Ctrl+letter types nothing).
        if (!Text.isEmpty() && Text.at(0).unicode() >= 0x20 && Text.at(0).unicode() != 0x7F) {
            const auto CodePoints = Text.toUcs4();
            for (char32_t Char : CodePoints)
                FInput->TypeUnicode(Key, Char, Shift);
            return;
        }
        // Any other key goes down and up; the input layer knows which of them type a
        // character of their own (backspace, enter, escape).
        if (Key != 0)
            FInput->Press(Key, Shift);
    });
}

void TFormWindow::focusOutEvent(QFocusEvent*) {
    Handle([&] { FInput->FocusLost(); });
}

void TFormWindow::resizeEvent(QResizeEvent*) {
    if (FForm == nullptr || (width() == FForm->GetWidth() && height() == FForm->GetHeight()))
        return;
    Handle([&] { FInput->Resize(width(), height()); });
}

bool TFormWindow::event(QEvent* Event) {
    switch (Event->type()) {
        case QEvent::Leave:
            Handle([&] { FInput->MouseLeaveForm(); });
            break;
        case QEvent::Close: {
            // The form may keep its window open; so does an error while it is asked.
            bool CanClose = FForm == nullptr;
            Handle([&] { CanClose = FApplication.FormMayClose(*FForm); });
            if (!CanClose) {
                Event->ignore();
                return true;
            }
            // Hiding the form may run its handlers (the focused control's OnExit).
            Handle([&] { FApplication.FormWindowClosed(FForm); });
            break;
        }
        default:
            break;
    }
    return QRasterWindow::event(Event);
}

}  // namespace platform
