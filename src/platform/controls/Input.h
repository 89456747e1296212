// The input layer: what a user does with keys and mouse, delivered to the controls of a
// form as the window system would. A test drives it directly; a window backend feeds it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/controls/Controls.h"

namespace platform {

class TCustomComboBox;

// The state of a key as it was when the input event being handled was made: negative
// (high bit set) when it was down. Knows Shift, Ctrl and Alt (VK_SHIFT, VK_CONTROL,
// VK_MENU).
int16_t GetKeyState(int VirtualKey);

// Delivers keys to the focused control and mouse events to the control under the point.
// Points are in the form's client coordinates. Alt with a letter or digit that the focused
// control's key handlers leave is an accelerator: the first showing control that takes it
// (a label moving the focus to its FocusControl) ends the key. Keys with Alt (and not Ctrl)
// type no characters.
class TInput {
  public:
    explicit TInput(TCustomForm& Form) : FForm(Form) {}

    void KeyDown(Word Key, TShiftState Shift = {});
    void KeyUp(Word Key, TShiftState Shift = {});
    // Key down, the character, key up: what typing one character does.
    void TypeChar(char C, TShiftState Shift = {});
    void TypeText(const String& Text);
    // Down, up and (where the control takes clicks) Click.
    void Press(Word Key, TShiftState Shift = {});
    // A key that typed the Unicode character Char, as a window reports it: key down, the
    // character's bytes in the platform's code page, key up. A character the code page
    // lacks is not typed (the key still goes down and up). Returns whether it was typed.
    bool TypeUnicode(Word Key, char32_t Char, TShiftState Shift = {});

    void MouseMove(int X, int Y, TShiftState Shift = {});
    void MouseDown(int X, int Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
    void MouseUp(int X, int Y, TMouseButton Button = mbLeft, TShiftState Shift = {});
    // Moves there, presses and releases the button.
    void Click(int X, int Y, TShiftState Shift = {});
    // The second press of a double click, with its release: the control pressed hears
    // DblClick between them, and the release is a second click.
    void DoubleClick(int X, int Y, TShiftState Shift = {});
    // The wheel turned by Notches (positive: away from the user) with the mouse at (X, Y):
    // the grid under the mouse scrolls one row a notch, as its arrow keys do.
    void MouseWheel(int X, int Y, int Notches, TShiftState Shift = {});
    // The mouse left the form: the control it was over hears that it left.
    void MouseLeaveForm();
    // The form's window lost the focus: a held button and the modifiers are forgotten.
    void FocusLost();
    // The form's window was resized to Width x Height.
    void Resize(int Width, int Height);
    // Moves the mouse to the centre of a control.
    void MoveTo(const TControl& Control, TShiftState Shift = {});
    void ClickOn(const TControl& Control, TShiftState Shift = {});
    // The topmost showing control at a point of the form (the form itself if none).
    TControl* ControlAt(int X, int Y) const;
    // The combo box of the form whose list is open, or null.
    TCustomComboBox* OpenListBox() const;

    // A combo box's list: opening it (the box's DropDown, then the list shows), and
    // picking an entry with the mouse (the list closes, then Click).
    void OpenList(TCustomComboBox& ComboBox);
    void PickListItem(TCustomComboBox& ComboBox, int Index);

  private:
    // Makes Shift the modifier state that GetKeyState reads, then runs Event.
    void Deliver(TShiftState Shift, const std::function<void()>& Event);
    // The character C to the focused control, then its default handling if it kept it.
    void KeyPress(char C, TShiftState Shift);
    TWinControl* KeyTarget() const;
    static bool IsAcceleratorKey(Word Key, TShiftState Shift);
    // Offers an accelerator to Parent's showing, enabled controls, topmost first, and to
    // theirs; true when one took it.
    static bool OfferDialogKey(TWinControl& Parent, Word Key, TShiftState Shift);
    // Makes the control under the mouse the one the form knows as under it, telling the
    // one before that the mouse left it. Runs after every event, since an event can show,
    // hide or move controls under a mouse that stands still.
    void TrackMouse();
    TCustomForm& FForm;
    TPoint FMouse{0, 0};      // where the mouse was last seen, in form coordinates
    bool FMouseIn = false;    // the mouse is over the form
};

}  // namespace platform
