// The input layer: the modifier keys of the event being handled, and the delivery of keys
// and mouse events to the controls of a form.
#include "platform/controls/Input.h"

#include <cstdlib>
#include <utility>

#include "platform/core/CodePage.h"

#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"

namespace platform {

namespace {

// The modifier keys of the input event being handled (and, after it, of the last one).
TShiftState CurrentShift;

}  // namespace

int16_t GetKeyState(int VirtualKey) {
    auto Down = [](TShiftStateFlag Flag) -> int16_t {
        return CurrentShift.Contains(Flag) ? static_cast<int16_t>(0x8000) : 0;
    };
    switch (VirtualKey) {
        case VK_SHIFT:
            return Down(ssShift);
        case VK_CONTROL:
            return Down(ssCtrl);
        case VK_MENU:
            return Down(ssAlt);
        default:
            return 0;
    }
}

void TInput::Deliver(TShiftState Shift, const std::function<void()>& Event) {
    CurrentShift = Shift;
    Event();
    TrackMouse();
}

void TInput::TrackMouse() {
    // Unknown until the first move: a fresh input layer leaves the form's record alone.
    if (!FMouseIn)
        return;
    // A leave handler may hide or show controls in turn; a few rounds settle it.
    for (int Round = 0; Round < 4; ++Round) {
        // While a button is held, the control where it went down keeps the mouse.
        TControl* Under = FForm.FPressedControl != nullptr ? FForm.FPressedControl
                                                           : ControlAt(FMouse.X, FMouse.Y);
        if (FForm.FMouseControl == Under)
            return;
        TControl* Left = FForm.FMouseControl;
        FForm.FMouseControl = Under;
        if (Left != nullptr)
            Left->CMMouseLeave();
    }
}

TWinControl* TInput::KeyTarget() const {
    return FForm.FActiveControl != nullptr ? FForm.FActiveControl : &FForm;
}

void TInput::KeyDown(Word Key, TShiftState Shift) {
    Deliver(Shift, [&] {
        TWinControl* Target = KeyTarget();
        Target->KeyDown(Key, Shift);
        // An accelerator (Alt and a letter or digit) that a control of the form takes ends
        // the key.
        if (Key != 0 && IsAcceleratorKey(Key, Shift) && OfferDialogKey(FForm, Key, Shift))
            return;
        // The handler may have destroyed Target: the form forgets a control that goes, so
        // asking the form comes before touching Target again.
        bool StillThere =
            Target == &FForm || (FForm.FActiveControl == Target && GetParentForm(Target) == &FForm);
        if (Key != 0 && StillThere)
            Target->DefaultKeyDown(Key, Shift);
    });
}

bool TInput::IsAcceleratorKey(Word Key, TShiftState Shift) {
    bool LetterOrDigit = (Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9');
    return LetterOrDigit && Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl);
}

bool TInput::OfferDialogKey(TWinControl& Parent, Word Key, TShiftState Shift) {
    // From the top of the z-order down, children before their parent's later siblings.
    for (int I = Parent.ControlCount() - 1; I >= 0; --I) {
        TControl* Child = Parent.Controls(I);
        if (!Child->GetVisible() || !Child->GetEnabled())
            continue;
        if (Child->DialogKey(Key, Shift))
            return true;
        if (auto* Win = dynamic_cast<TWinControl*>(Child))
            if (OfferDialogKey(*Win, Key, Shift))
                return true;
    }
    return false;
}

void TInput::KeyUp(Word Key, TShiftState Shift) {
    Deliver(Shift, [&] { KeyTarget()->KeyUp(Key, Shift); });
}

void TInput::KeyPress(char C, TShiftState Shift) {
    // Alt with a key is a command, never typing (AltGr, which types, is no Alt here).
    if (Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl))
        return;
    Deliver(Shift, [&] {
        TWinControl* Target = KeyTarget();
        char Char = C;
        Target->KeyPress(Char);
        if (Char != 0 && KeyTarget() == Target)
            Target->DefaultKeyPress(Char);
    });
}

namespace {

// The key that types a character on a US keyboard layout, and whether Shift is held for
// it: letters and digits are their own keys; punctuation has keys of its own, never one
// of the navigation keys that share its byte value.
std::pair<Word, bool> KeyOfChar(char C) {
    if (C >= 'a' && C <= 'z')
        return {static_cast<Word>(C - 'a' + 'A'), false};
    if ((C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == ' ')
        return {static_cast<Word>(C), C >= 'A' && C <= 'Z'};
    static const char Shifted[] = ")!@#$%^&*(";
    for (int Digit = 0; Digit < 10; ++Digit)
        if (C == Shifted[Digit])
            return {static_cast<Word>('0' + Digit), true};
    static const struct {
        char Plain, Shifted;
        Word Key;
    } Punctuation[] = {{';', ':', 186},  {'=', '+', 187}, {',', '<', 188}, {'-', '_', 189},
                       {'.', '>', 190},  {'/', '?', 191}, {'`', '~', 192}, {'[', '{', 219},
                       {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222}};
    for (const auto& P : Punctuation) {
        if (C == P.Plain)
            return {P.Key, false};
        if (C == P.Shifted)
            return {P.Key, true};
    }
    return {223, false};  // any other byte: a key of its own
}

}  // namespace

void TInput::TypeChar(char C, TShiftState Shift) {
    auto [Key, NeedsShift] = KeyOfChar(C);
    if (NeedsShift)
        Shift.Include(ssShift);
    KeyDown(Key, Shift);
    KeyPress(C, Shift);
    KeyUp(Key, Shift);
}

bool TInput::TypeUnicode(Word Key, char32_t Char, TShiftState Shift) {
    const String Bytes = CharToCodePage(Char);
    KeyDown(Key, Shift);
    for (char C : Bytes)
        KeyPress(C, Shift);
    KeyUp(Key, Shift);
    return !Bytes.empty();
}

void TInput::TypeText(const String& Text) {
    for (char C : Text)
        TypeChar(C);
}

void TInput::Press(Word Key, TShiftState Shift) {
    KeyDown(Key, Shift);
    // These keys type a character of their own as well.
    if (Key == VK_BACK || Key == VK_RETURN || Key == VK_ESCAPE)
        KeyPress(static_cast<char>(Key), Shift);
    KeyUp(Key, Shift);
}

TControl* TInput::ControlAt(int X, int Y) const {
    // Depth first from the top of the z-order: the last child drawn is hit first.
    std::function<TControl*(TWinControl*, TPoint)> Find = [&](TWinControl* Parent,
                                                              TPoint P) -> TControl* {
        for (int I = Parent->ControlCount() - 1; I >= 0; --I) {
            TControl* Child = Parent->Controls(I);
            if (!Child->GetVisible() || !Child->BoundsRect().Contains(P))
                continue;
            TPoint Inner{P.X - Child->GetLeft(), P.Y - Child->GetTop()};
            if (auto* Win = dynamic_cast<TWinControl*>(Child))
                if (TControl* Deeper = Find(Win, Inner))
                    return Deeper;
            return Child;
        }
        return nullptr;
    };
    TControl* Hit = Find(&FForm, {X, Y});
    return Hit != nullptr ? Hit : &FForm;
}

void TInput::MouseMove(int X, int Y, TShiftState Shift) {
    Deliver(Shift, [&] {
        FMouse = {X, Y};
        FMouseIn = true;
        TrackMouse();
        TControl* Target = FForm.FMouseControl;
        if (Target == nullptr)
            return;
        TPoint Local = Target->FormToClient({X, Y});
        Target->MouseMove(Shift, Local.X, Local.Y);
    });
}

TCustomComboBox* TInput::OpenListBox() const {
    std::function<TCustomComboBox*(TWinControl*)> Find = [&](TWinControl* Parent) {
        for (int I = Parent->ControlCount() - 1; I >= 0; --I) {
            TControl* Child = Parent->Controls(I);
            if (!Child->GetVisible())
                continue;
            if (auto* Box = dynamic_cast<TCustomComboBox*>(Child); Box && Box->GetDroppedDown())
                return Box;
            if (auto* Win = dynamic_cast<TWinControl*>(Child))
                if (TCustomComboBox* Deeper = Find(Win))
                    return Deeper;
        }
        return static_cast<TCustomComboBox*>(nullptr);
    };
    return Find(&FForm);
}

void TInput::MouseDown(int X, int Y, TMouseButton Button, TShiftState Shift) {
    MouseMove(X, Y, Shift);
    // An open list lies above every control: a press on one of its entries picks it, a
    // press elsewhere but on its box closes it and goes no further.
    if (TCustomComboBox* Box = OpenListBox()) {
        TPoint Local = Box->FormToClient({X, Y});
        if (Box->DropDownRect().Contains(Local)) {
            int Index = Box->ItemAtPoint(Local);
            if (Button == mbLeft && Index >= 0)
                PickListItem(*Box, Index);
            return;
        }
        if (!Box->ClientRect().Contains(Local)) {
            Deliver(Shift, [&] { Box->SetDroppedDown(false); });
            return;
        }
    }
    Deliver(Shift, [&] {
        TControl* Target = ControlAt(X, Y);
        if (auto* Win = dynamic_cast<TWinControl*>(Target))
            if (Win != &FForm && Win->CanFocus()) {
                Win->SetFocus();
                // Exit and enter handlers may have destroyed or moved the target.
                if (ControlAt(X, Y) != Target)
                    return;
            }
        if (GetParentForm(Target) != &FForm && Target != &FForm)
            return;
        FForm.FPressedControl = Target;
        TPoint Local = Target->FormToClient({X, Y});
        Target->MouseDown(Button, Shift, Local.X, Local.Y);
    });
}

void TInput::MouseUp(int X, int Y, TMouseButton Button, TShiftState Shift) {
    Deliver(Shift, [&] {
        TControl* Target = FForm.FPressedControl;
        FForm.FPressedControl = nullptr;
        if (Target == nullptr)
            return;
        TPoint Local = Target->FormToClient({X, Y});
        Target->MouseUp(Button, Shift, Local.X, Local.Y);
        // A click is a press and release on the same control.
        if (FForm.FMouseControl == Target && Button == mbLeft &&
            Target->ControlStyle.Contains(csClickEvents) && Target->ClientRect().Contains(Local))
            Target->Click();
    });
}

void TInput::Click(int X, int Y, TShiftState Shift) {
    MouseDown(X, Y, mbLeft, Shift);
    MouseUp(X, Y, mbLeft, Shift);
}

void TInput::DoubleClick(int X, int Y, TShiftState Shift) {
    MouseDown(X, Y, mbLeft, Shift);
    // The control pressed hears of the double click (the form forgets a pressed control
    // that a handler destroyed).
    Deliver(Shift, [&] {
        if (TControl* Target = FForm.FPressedControl)
            Target->DblClick();
    });
    MouseUp(X, Y, mbLeft, Shift);
}

void TInput::MouseWheel(int X, int Y, int Notches, TShiftState Shift) {
    MouseMove(X, Y, Shift);
    if (Notches == 0)
        return;
    Deliver(Shift, [&] {
        TControl* Under = ControlAt(X, Y);
        TCustomGrid* Grid = nullptr;
        for (TControl* C = Under; C != nullptr && Grid == nullptr; C = C->GetParent())
            Grid = dynamic_cast<TCustomGrid*>(C);
        if (Grid == nullptr || !Grid->GetEnabled())
            return;
        // A handler may destroy the grid: the reference forgets it then, so it is asked
        // before the grid is touched again.
        TComponentRef<TCustomGrid> Scrolled(nullptr);
        Scrolled = Grid;
        const Word Step = Notches > 0 ? VK_UP : VK_DOWN;
        for (int I = 0; I < std::abs(Notches); ++I) {
            Word Key = Step;
            static_cast<TWinControl*>(Scrolled.Get())->KeyDown(Key, Shift);
            if (Scrolled.Get() == nullptr || GetParentForm(Scrolled) != &FForm)
                return;  // the handler took the grid away
        }
    });
}

void TInput::MouseLeaveForm() {
    Deliver({}, [&] {
        FMouseIn = false;
        if (FForm.FPressedControl != nullptr)
            return;  // a held button keeps the mouse
        TControl* Left = std::exchange(FForm.FMouseControl, nullptr);
        if (Left != nullptr)
            Left->CMMouseLeave();
    });
}

void TInput::FocusLost() {
    FForm.FPressedControl = nullptr;
    CurrentShift = {};
    TrackMouse();
}

void TInput::Resize(int Width, int Height) {
    Deliver(CurrentShift, [&] { FForm.SetBounds(FForm.GetLeft(), FForm.GetTop(), Width, Height); });
}

namespace {

// The centre of a control, in form coordinates.
TPoint CentreOf(const TControl& Control) {
    return Control.ClientToForm({Control.GetWidth() / 2, Control.GetHeight() / 2});
}

}  // namespace

void TInput::MoveTo(const TControl& Control, TShiftState Shift) {
    TPoint Centre = CentreOf(Control);
    MouseMove(Centre.X, Centre.Y, Shift);
}

void TInput::ClickOn(const TControl& Control, TShiftState Shift) {
    TPoint Centre = CentreOf(Control);
    Click(Centre.X, Centre.Y, Shift);
}

// ---- A combo box's list ----

void TInput::OpenList(TCustomComboBox& ComboBox) {
    Deliver({}, [&] { ComboBox.SetDroppedDown(true); });
}

void TInput::PickListItem(TCustomComboBox& ComboBox, int Index) {
    Deliver({}, [&] {
        if (!ComboBox.GetDroppedDown())
            throw EInvalidOperation("The list of " + ComboBox.GetName() + " is not open");
        if (Index < 0 || Index >= ComboBox.GetItems()->Count())
            throw ListIndexError(Index);
        ComboBox.FDroppedDown = false;
        ComboBox.SelectByUser(Index);
    });
}

}  // namespace platform
