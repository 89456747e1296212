// Controls. They work headless: they keep position, size, visibility, parent, z-order,
// focus and text, and take keys and mouse events from the input layer (Input.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/controls/Graphics.h"

namespace platform {

// Virtual-key codes.
using Word = uint16_t;
constexpr Word VK_BACK = 8;
constexpr Word VK_TAB = 9;
constexpr Word VK_RETURN = 13;
constexpr Word VK_SHIFT = 16;
constexpr Word VK_CONTROL = 17;
constexpr Word VK_MENU = 18;
constexpr Word VK_ESCAPE = 27;
constexpr Word VK_PRIOR = 33;
constexpr Word VK_NEXT = 34;
constexpr Word VK_END = 35;
constexpr Word VK_HOME = 36;
constexpr Word VK_LEFT = 37;
constexpr Word VK_UP = 38;
constexpr Word VK_RIGHT = 39;
constexpr Word VK_DOWN = 40;
constexpr Word VK_INSERT = 45;
constexpr Word VK_DELETE = 46;
// The function keys F1 to F12 follow each other from VK_F1 on.
constexpr Word VK_F1 = 112;
constexpr Word VK_F2 = 113;
constexpr Word VK_F5 = 116;
constexpr Word VK_F9 = 120;

enum TShiftStateFlag : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag, uint8_t>;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(TPoint P) const {
        return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom;
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Fails when an operation is not possible in the control's present state.
class EInvalidOperation : public Exception {
  public:
    using Exception::Exception;
};

enum TControlStyleFlag : uint8_t { csClickEvents, csCaptureMouse };
using TControlStyle = TSet<TControlStyleFlag, uint8_t>;

// Where a control stands in its parent's client area: alNone keeps its bounds (and follows
// its anchors); the others are laid out by the parent, top ones stacked from the top,
// bottom ones from the bottom, then left and right ones, and alClient fills what remains.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The parent's edges a control keeps its distance to when the parent is resized. With
// both akLeft and akRight the control stretches; with neither it keeps its place relative
// to the parent's middle. Likewise akTop and akBottom.
enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind, uint8_t>;

// Where text stands in the width it is given.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TWinControl;
class TCustomForm;
class TInput;
class TCanvas;
class TDataSet;

// A control: a component with a place on its parent. Left and Top are in the parent's
// client coordinates; the client area starts at (0, 0).
class TControl : public TComponent {
  public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* GetParent() const { return FParent; }
    // Moves the control into Value's children, on top of them.
    virtual void SetParent(TWinControl* Value);

    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Sets position and size; the parent lays out its aligned children again when an
    // aligned child's size changes, and a control of alNone takes its anchor distances
    // anew (unless the parent's layout placed it).
    virtual void SetBounds(int Left, int Top, int Width, int Height);
    TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    // The client area in client coordinates: (0, 0) to (Width, Height).
    TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
    // The client point P as a point of the form (the control tree's root), and back.
    TPoint ClientToForm(TPoint P) const;
    TPoint FormToClient(TPoint P) const;

    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors GetAnchors() const { return FAnchors; }
    // Takes the control's distances to its parent's edges as they are now.
    void SetAnchors(TAnchors Value);

    bool GetVisible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all its parents.
    bool IsShowing() const;
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }

    virtual String GetText() const { return FText; }
    virtual void SetText(const String& Value);

    TFont* GetFont() const { return FFont.get(); }
    // Follows the parent's font while ParentFont is set; changing Font clears it.
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

    TControlStyle ControlStyle;

    // Brings the control to the top of its siblings, or sends it to the bottom.
    void BringToFront();
    void SendToBack();
    // Asks for the control to be painted again: its form hears of it (OnInvalidate), and
    // the window showing the form repaints. Headless, nothing more happens.
    void Invalidate();
    // Redraws the control: asks for a repaint, as Invalidate.
    virtual void Refresh() { Invalidate(); }

    // Paints the control on Canvas in its own client coordinates, (0, 0) being its
    // top-left corner, clipped to its bounds. The inherited one paints nothing. A paint
    // reads only the state the control shows.
    virtual void Paint(TCanvas& Canvas);
    // Paints what the control shows outside its bounds above every other control (an
    // open drop-down list), after the whole form; in the control's client coordinates,
    // clipped to the form. The inherited one paints nothing.
    virtual void PaintOverlay(TCanvas& Canvas);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

  protected:
    friend class TInput;
    friend class TWinControl;
    // Handlers the input layer calls; the inherited ones fire the events.
    virtual void Click();
    // The second press of a double click, before its release.
    virtual void DblClick();
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // The mouse left the control.
    virtual void CMMouseLeave() {}
    virtual void ParentFontChanged();
    // Paint the visible children (a control has none), each in its own coordinates and
    // clipped to its bounds; and then their overlays.
    virtual void PaintChildren(TCanvas& Canvas);
    virtual void PaintChildOverlays(TCanvas& Canvas);
    // The font changed: a control with children lets those that follow it know.
    virtual void PassFontToChildren() {}
    // The font changed (its own, or the parent's it follows): the inherited one does
    // nothing; a control that sizes itself to its text measures again.
    virtual void FontChanged() {}
    // Alt with Key (a letter or digit's code) was pressed in the form: a control whose
    // accelerator it is acts on it and returns true, which ends the key. The input layer
    // offers it to every showing control, the topmost first. The inherited one returns
    // false.
    virtual bool DialogKey(Word Key, TShiftState Shift);

  private:
    // Where the control stood in its parent when its anchor distances were taken.
    struct TAnchorOrigin {
        TRect Bounds;
        int ParentWidth = 0;
        int ParentHeight = 0;
    };
    void FontChangeNotice();
    // Remembers the present bounds and parent size as the anchors' origin.
    void TakeAnchorOrigin();
    // The bounds the anchors give in a parent of ParentWidth x ParentHeight.
    TRect AnchoredBounds(int ParentWidth, int ParentHeight) const;
    // Asks the parent to lay out its children again (when it is not doing so already).
    void RequestParentLayout();
    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    String FText;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    bool FSettingParentFont = false;
    TColor FColor = clWindow;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    TAnchorOrigin FAnchorOrigin;
};

// A control that holds other controls and can have the focus.
class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    // Children from the bottom of the z-order to the top.
    TControl* Controls(int Index) const;

    // The control has the focus of its form.
    bool Focused() const;
    // The control and its parents are visible and enabled.
    bool CanFocus() const;
    // Fails with EInvalidOperation for a control that cannot take the focus.
    virtual void SetFocus();

    void SetBounds(int Left, int Top, int Width, int Height) override;
    // Lays out the children: the aligned ones in the client area (AlignRect), and those of
    // alNone by their anchors. Runs by itself when the control's size or an aligned
    // child's changes; held back while the control is loading, and run by Loaded.
    void Realign();
    // The part of the client area that aligned children share; the inherited one is the
    // whole client area, a control with a border leaves it out.
    virtual TRect AlignRect() const { return ClientRect(); }

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

  protected:
    friend class TInput;
    friend class TCustomForm;
    // Key handlers: the inherited ones fire the events, where the application may change
    // or cancel (zero) the key. Whatever key is left then gets the control's own default
    // handling (DefaultKeyDown, DefaultKeyPress).
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    virtual void DefaultKeyDown(Word& Key, TShiftState Shift);
    virtual void DefaultKeyPress(char& Key);
    // The control got or lost the focus; the inherited ones fire OnEnter and OnExit, then
    // ask for the control to be painted again.
    virtual void DoEnter();
    virtual void DoExit();
    void ParentFontChanged() override;
    void PassFontToChildren() override;
    void PaintChildren(TCanvas& Canvas) override;
    void PaintChildOverlays(TCanvas& Canvas) override;
    void Loaded() override;

  private:
    friend class TControl;
    std::vector<TControl*> FControls;
    bool FAligning = false;  // Realign is placing the children
};

// A top-level window: the root of a control tree, which keeps the focused control.
class TCustomForm : public TWinControl {
  public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // The control that has the focus, or null when the form itself has it.
    TWinControl* GetActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);

    // The form's title, as a window shows it.
    String GetCaption() const { return GetText(); }
    void SetCaption(const String& Value) { SetText(Value); }
    // Paints the form's background, then each visible control from the bottom of the
    // z-order to the top, then the controls' overlays.
    void PaintForm(TCanvas& Canvas);
    void Paint(TCanvas& Canvas) override;

    // A control of the form asked to be painted again (Invalidate). Set by whatever shows
    // the form.
    TNotifyEvent OnInvalidate;

    // Whether the form may close now; the window asks before it closes. The inherited one
    // asks OnCloseQuery, which may say no (to keep unsaved changes, say); when it says yes,
    // the pending changes are posted (PostPendingChanges), and a post that fails passes its
    // error on: the form stays, and the person's values with it.
    virtual bool CloseQuery();
    TCloseQueryEvent OnCloseQuery;

    // The datasets the form answers for: those it owns, then those its controls show
    // through their data sources (any published property that refers to a TDataSource);
    // each once.
    std::vector<TDataSet*> FormDataSets() const;
    // Posts the pending change of each open dataset of FormDataSets in turn, the controls'
    // pending text taken into the record first (CheckBrowseMode); a new record nobody
    // changed is dropped. Fails with the first post's error, that dataset left editing with
    // the person's values (those before it stay posted).
    void PostPendingChanges();

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    friend class TControl;
    friend class TInput;
    void ControlGone(TControl* Control);
    void ControlHidden(TControl* Control);
    TWinControl* FActiveControl = nullptr;
    TControl* FMouseControl = nullptr;    // the control under the mouse
    TControl* FPressedControl = nullptr;  // where the mouse button went down
};

class TForm : public TCustomForm {
  public:
    using TCustomForm::TCustomForm;
};

// The form that holds Control, or null.
TCustomForm* GetParentForm(const TControl* Control);

}  // namespace platform
