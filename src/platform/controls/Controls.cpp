// Controls, focus, z-order and parent fonts.
#include "platform/controls/Controls.h"

#include "platform/controls/Canvas.h"

#include <algorithm>
#include <utility>

namespace platform {

// Walks up to the root and returns it only when the root is a form. A null Control, or a root that
// is some other control, gives null. A form placed inside another control does not count: the
// search goes on to the outermost root.
TCustomForm* GetParentForm(const TControl* Control) {
    while (Control != nullptr && Control->GetParent() != nullptr)
        Control = Control->GetParent();
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(Control));
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    ControlStyle = {csClickEvents, csCaptureMouse};
    // Every change to the font goes through FontChangeNotice, whoever makes it; this is how a
    // direct change clears ParentFont.
    FFont->OnChange = [this](TObject*) { FontChangeNotice(); };
}

TControl::~TControl() {
    Destroying();
    // The form is told while FParent still leads to it. Once the parent link is cleared below,
    // GetParentForm could no longer find the form.
    if (TCustomForm* Form = GetParentForm(this))
        Form->ControlGone(this);
    if (FParent != nullptr) {
        auto& Siblings = FParent->FControls;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
        TWinControl* Parent = std::exchange(FParent, nullptr);
        // The siblings close the gap an aligned control leaves, unless they go too.
        if (FAlign != alNone && FVisible &&
            !Parent->GetComponentState().Contains(csDestroying))
            Parent->Realign();
    }
    // FFont, a member, is destroyed only after this body. With the handler gone, no change to it
    // can reach FontChangeNotice on a half-destroyed control.
    FFont->OnChange = nullptr;
}

void TControl::SetParent(TWinControl* Value) {
    if (Value == FParent)
        return;
    // Value may be neither this control nor one of its descendants. Example: with button B inside
    // panel P, P->SetParent(B) walks B, then P, and throws, since the parent walks would never
    // end.
    for (TWinControl* P = Value; P != nullptr; P = P->GetParent())
        if (P == this)
            throw EInvalidOperation("A control cannot be its own parent");
    TWinControl* Old = FParent;
    if (Old != nullptr) {
        // The form drops any focus, hover or press on this control or inside it, even when the new
        // parent is in the same form.
        if (TCustomForm* Form = GetParentForm(this))
            Form->ControlGone(this);
        auto& Siblings = Old->FControls;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    }
    FParent = Value;
    if (Value != nullptr) {
        // Appended, so the control goes on top of its new siblings' z-order and is placed last
        // among aligned siblings of its kind.
        Value->FControls.push_back(this);
        if (FParentFont)
            ParentFontChanged();
    }
    if (FAlign != alNone && Old != nullptr)
        Old->Realign();
    TakeAnchorOrigin();
    RequestParentLayout();
}

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
    // Negative sizes become zero before Resized is worked out. SetBounds(0, 0, -5, 20) on a
    // control already 0 x 20 changes nothing and asks for no layout.
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    bool Resized = Width != FWidth || Height != FHeight;
    FLeft = Left;
    FTop = Top;
    FWidth = Width;
    FHeight = Height;
    Invalidate();
    // Keeping the origin matters when a stretched control shrinks to nothing. Width 30 in a parent
    // shrunk by 50 becomes 0; when the parent grows back by 50, the kept origin gives 30 again,
    // where an origin taken at width 0 would give 50.
    if (FParent != nullptr && FParent->FAligning)
        return;  // the parent's layout placed it: its anchors keep their origin
    TakeAnchorOrigin();
    // Only an aligned child's size matters to the parent; RequestParentLayout ignores controls of
    // alNone.
    if (Resized)
        RequestParentLayout();
}

// ---- Align and anchors ----

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign)
        return;
    FAlign = Value;
    // Also a control that leaves the layout: the others close its gap. It keeps the bounds
    // it was given there.
    if (FParent != nullptr && !FParent->FAligning)
        FParent->Realign();
    // The origin is taken after the parent's layout, so it holds the bounds the layout gave.
    TakeAnchorOrigin();
}

// Setting the same anchors again still takes a fresh origin from the present bounds.
void TControl::SetAnchors(TAnchors Value) {
    FAnchors = Value;
    TakeAnchorOrigin();
}

void TControl::TakeAnchorOrigin() {
    FAnchorOrigin.Bounds = BoundsRect();
    if (FParent != nullptr) {
        FAnchorOrigin.ParentWidth = FParent->GetWidth();
        FAnchorOrigin.ParentHeight = FParent->GetHeight();
    }
}

TRect TControl::AnchoredBounds(int ParentWidth, int ParentHeight) const {
    // One axis: where the control starts and how long it is, given the growth of the parent.
    auto Follow = [](int Start, int Length, int Growth, bool Near, bool Far) {
        // Example: origin Left 10, Width 30, parent grown from 100 to 140 (Growth 40). Both
        // anchors give Left 10, Width 70; Far only gives Left 50; neither gives Left 30; Near only
        // keeps Left 10. Shrinking to 50 with both anchors gives width max(0, -20) = 0.
        if (Near && Far)
            return std::pair{Start, std::max(0, Length + Growth)};
        if (Far)
            return std::pair{Start + Growth, Length};
        // Growth / 2 truncates toward zero: 3 moves the control by 1, and -3 by -1. Growth is
        // always measured from the origin, so the rounding does not pile up over many resizes.
        if (!Near)
            return std::pair{Start + Growth / 2, Length};
        return std::pair{Start, Length};
    };
    const TRect& B = FAnchorOrigin.Bounds;
    auto [Left, Width] = Follow(B.Left, B.Width(), ParentWidth - FAnchorOrigin.ParentWidth,
                                FAnchors.Contains(akLeft), FAnchors.Contains(akRight));
    auto [Top, Height] = Follow(B.Top, B.Height(), ParentHeight - FAnchorOrigin.ParentHeight,
                                FAnchors.Contains(akTop), FAnchors.Contains(akBottom));
    return {Left, Top, Left + Width, Top + Height};
}

// Skipped while the parent's Realign runs, since Realign itself calls SetBounds on each child;
// otherwise each placement would start the layout again.
void TControl::RequestParentLayout() {
    if (FParent != nullptr && FAlign != alNone && !FParent->FAligning)
        FParent->Realign();
}

bool TControl::DialogKey(Word, TShiftState) {
    return false;
}

// The loop stops at the control with no parent, so the root's own Left and Top are not added.
// Example: a button at (5, 5) in a panel at (10, 20) on the form maps (1, 1) to (16, 26).
TPoint TControl::ClientToForm(TPoint P) const {
    for (const TControl* C = this; C != nullptr && C->FParent != nullptr; C = C->FParent) {
        P.X += C->FLeft;
        P.Y += C->FTop;
    }
    return P;
}

TPoint TControl::FormToClient(TPoint P) const {
    TPoint Origin = ClientToForm({0, 0});
    return {P.X - Origin.X, P.Y - Origin.Y};
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    Invalidate();
    // Only hiding tells the form. Showing the control again does not give it back the focus.
    if (!Value)
        if (TCustomForm* Form = GetParentForm(this))
            Form->ControlHidden(this);
    // An invisible control takes no room among the aligned ones.
    RequestParentLayout();
}

// Each control up to the root is checked, the root too; the tree need not end in a form.
bool TControl::IsShowing() const {
    for (const TControl* C = this; C != nullptr; C = C->FParent)
        if (!C->FVisible)
            return false;
    return true;
}

void TControl::SetText(const String& Value) {
    FText = Value;
}

// Clearing it keeps the present font as the control's own; setting it copies the parent's font at
// once.
void TControl::SetParentFont(bool Value) {
    FParentFont = Value;
    if (Value)
        ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || FParent == nullptr)
        return;
    // The guard covers the Assign, so the font change it causes does not clear FParentFont in
    // FontChangeNotice.
    TFlagGuard Setting(FSettingParentFont);
    FFont->Assign(FParent->GetFont());
}

void TControl::FontChangeNotice() {
    if (!FSettingParentFont)
        FParentFont = false;
    PassFontToChildren();
    FontChanged();
}

// The end of FControls is the top. Example: with alTop panels A then B, A sits at the top edge and
// B under it. A->BringToFront() puts B at the top edge and A under it.
void TControl::BringToFront() {
    if (FParent == nullptr)
        return;
    auto& Siblings = FParent->FControls;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    Siblings.push_back(this);
    RequestParentLayout();  // aligned controls stack in z-order
}

// The front of FControls is the bottom: this control is painted first and, among aligned siblings
// of its kind, placed first, nearest its edge.
void TControl::SendToBack() {
    if (FParent == nullptr)
        return;
    auto& Siblings = FParent->FControls;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    Siblings.insert(Siblings.begin(), this);
    RequestParentLayout();
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Each delete runs ~TControl, which erases the child from FControls, so the loop ends once the
// last child is gone.
TWinControl::~TWinControl() {
    Destroying();
    // Children go with their parent; each leaves its owner's list as it goes.
    while (!FControls.empty())
        delete FControls.back();
}

// Index 0 is the bottom of the z-order.
TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw ListIndexError(Index);
    return FControls[static_cast<size_t>(Index)];
}

bool TWinControl::Focused() const {
    TCustomForm* Form = GetParentForm(this);
    return Form != nullptr && Form->GetActiveControl() == this;
}

// A control outside a form can never take the focus.
bool TWinControl::CanFocus() const {
    for (const TControl* C = this; C != nullptr; C = C->GetParent())
        if (!C->GetVisible() || !C->GetEnabled())
            return false;
    return GetParentForm(this) != nullptr;
}

void TWinControl::SetFocus() {
    TCustomForm* Form = GetParentForm(this);
    if (Form == this) {
        Form->SetActiveControl(nullptr);
        return;
    }
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    Form->SetActiveControl(this);
}

void TWinControl::SetBounds(int Left, int Top, int Width, int Height) {
    // Resized is worked out before the base call overwrites the size, clamped the same way. The
    // base call asks the parent for layout; this one then lays out the children in the new size.
    bool Resized = std::max(0, Width) != GetWidth() || std::max(0, Height) != GetHeight();
    TControl::SetBounds(Left, Top, Width, Height);
    if (Resized)
        Realign();
}

void TWinControl::Realign() {
    TComponentState State = GetComponentState();
    if (FAligning || State.Contains(csLoading) || State.Contains(csDestroying))
        return;
    TFlagGuard Aligning(FAligning);
    TRect Rest = AlignRect();
    // A child's handler may take a sibling away while the children are placed: each is
    // looked for among the children before it is touched.
    const std::vector<TControl*> Children = FControls;
    auto StillChild = [&](TControl* Child) { return IndexOfItem(FControls, Child) >= 0; };
    // Each kind of alignment in turn takes its strip off the rest, in z-order.
    for (TAlign Kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* Child : Children) {
            if (!StillChild(Child) || Child->FAlign != Kind || !Child->FVisible)
                continue;
            // The child keeps its own extent across its strip; an alTop child keeps its height and
            // takes the rest's width.
            int Width = Child->FWidth;
            int Height = Child->FHeight;
            switch (Kind) {
                case alTop:
                    Child->SetBounds(Rest.Left, Rest.Top, Rest.Width(), Height);
                    // The rest never turns inside out. With 30 left and an alTop child 50 high,
                    // the child still gets 50, Rest.Top stops at Rest.Bottom, and later aligned
                    // children get zero height.
                    Rest.Top = std::min(Rest.Bottom, Rest.Top + Height);
                    break;
                case alBottom:
                    Child->SetBounds(Rest.Left, Rest.Bottom - Height, Rest.Width(), Height);
                    Rest.Bottom = std::max(Rest.Top, Rest.Bottom - Height);
                    break;
                case alLeft:
                    Child->SetBounds(Rest.Left, Rest.Top, Width, Rest.Height());
                    Rest.Left = std::min(Rest.Right, Rest.Left + Width);
                    break;
                case alRight:
                    Child->SetBounds(Rest.Right - Width, Rest.Top, Width, Rest.Height());
                    Rest.Right = std::max(Rest.Left, Rest.Right - Width);
                    break;
                // The rest is not reduced, so several alClient children share one rectangle.
                default:
                    Child->SetBounds(Rest.Left, Rest.Top, Rest.Width(), Rest.Height());
                    break;
            }
        }
    }
    // Anchored children are placed after the aligned ones, against the whole client size rather
    // than AlignRect. The default left and top anchors would give back the origin bounds, so those
    // children are left alone.
    for (TControl* Child : Children)
        if (StillChild(Child) && Child->FAlign == alNone &&
            Child->FAnchors != TAnchors{akLeft, akTop}) {
            // FAligning is set, so these SetBounds calls keep the anchor origin.
            TRect B = Child->AnchoredBounds(GetWidth(), GetHeight());
            Child->SetBounds(B.Left, B.Top, B.Width(), B.Height());
        }
}

void TWinControl::Loaded() {
    TControl::Loaded();
    Realign();
}

// Key is passed by reference, so the handler may change it or zero it before the default handling.
void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::DefaultKeyDown(Word&, TShiftState) {}

void TWinControl::DefaultKeyPress(char&) {}

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(this);
    Invalidate();  // a focused control shows its caret or focus frame
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(this);
    Invalidate();
}

void TWinControl::ParentFontChanged() {
    TControl::ParentFontChanged();
}

// A child with ParentFont off returns at once in ParentFontChanged.
void TWinControl::PassFontToChildren() {
    for (TControl* Child : FControls)
        Child->ParentFontChanged();
}

// ---- TCustomForm ----

// ---- Painting ----

void TControl::Invalidate() {
    // A control outside a form, or a form without OnInvalidate, asks for nothing; hidden controls
    // still call.
    TCustomForm* Form = GetParentForm(this);
    if (Form != nullptr && Form->OnInvalidate)
        Form->OnInvalidate(this);
}

void TControl::Paint(TCanvas&) {}

void TControl::PaintOverlay(TCanvas&) {}

void TControl::PaintChildren(TCanvas&) {}

void TControl::PaintChildOverlays(TCanvas&) {}

void TWinControl::PaintChildren(TCanvas& Canvas) {
    for (TControl* Child : FControls) {
        if (!Child->GetVisible())
            continue;
        // The canvas state is restored after each child, so its offset and clip do not carry to
        // the next child. Siblings paint bottom to top, so later ones cover earlier ones.
        TCanvas::TState Saved = Canvas.Save();
        Canvas.Enter(Child->GetLeft(), Child->GetTop(), Child->ClientRect());
        Child->Paint(Canvas);
        Child->PaintChildren(Canvas);
        Canvas.Restore(Saved);
    }
}

void TWinControl::PaintChildOverlays(TCanvas& Canvas) {
    for (TControl* Child : FControls) {
        if (!Child->GetVisible())
            continue;
        // Overlays reach beyond their control: only the origin moves, the clip stays.
        TCanvas::TState Saved = Canvas.Save();
        Canvas.Offset(Child->GetLeft(), Child->GetTop());
        Child->PaintOverlay(Canvas);
        Child->PaintChildOverlays(Canvas);
        Canvas.Restore(Saved);
    }
}

void TCustomForm::Paint(TCanvas& Canvas) {
    Canvas.Brush.Color = GetColor();
    Canvas.Brush.Style = bsSolid;
    Canvas.FillRect(ClientRect());
}

// The form's own Left and Top are not applied: it paints at the canvas origin.
void TCustomForm::PaintForm(TCanvas& Canvas) {
    TCanvas::TState Saved = Canvas.Save();
    Canvas.Enter(0, 0, ClientRect());
    Paint(Canvas);
    PaintChildren(Canvas);
    PaintChildOverlays(Canvas);
    Canvas.Restore(Saved);
}

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clBtnFace);
}

// While the TWinControl destructor deletes the children, this object is no longer a TCustomForm
// for dynamic_cast. So the children's GetParentForm gives null, and ControlGone is not called on
// the half-destroyed form.
TCustomForm::~TCustomForm() {
    Destroying();
    FActiveControl = nullptr;
    FMouseControl = nullptr;
    FPressedControl = nullptr;
}

bool TCustomForm::CloseQuery() {
    // With no handler the form may close, after the pending changes are posted.
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, CanClose);
    if (CanClose)
        PostPendingChanges();
    return CanClose;
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (Control == FActiveControl)
        return;
    // A null Control is always allowed and gives the focus to the form itself.
    if (Control != nullptr && (GetParentForm(Control) != this || !Control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TWinControl* Old = FActiveControl;
    // Set before DoExit, so an exit handler that asks Focused() already sees the new control.
    FActiveControl = Control;
    if (Old != nullptr)
        Old->DoExit();
    // An exit handler may have moved the focus on; enter only where it still is.
    if (Control != nullptr && FActiveControl == Control)
        Control->DoEnter();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
}

void TCustomForm::ControlGone(TControl* Control) {
    auto Within = [Control](const TControl* C) {
        for (; C != nullptr; C = C->GetParent())
            if (C == Control)
                return true;
        return false;
    };
    // Example: deleting a panel whose edit has the focus clears the active control. No DoExit
    // fires here.
    if (Within(FActiveControl))
        FActiveControl = nullptr;
    if (Within(FMouseControl))
        FMouseControl = nullptr;
    if (Within(FPressedControl))
        FPressedControl = nullptr;
}

void TCustomForm::ControlHidden(TControl* Control) {
    for (const TControl* C = FActiveControl; C != nullptr; C = C->GetParent()) {
        if (C == Control) {
            // Going through SetActiveControl gives the control losing the focus its DoExit.
            SetActiveControl(nullptr);
            break;
        }
    }
    // Cleared when any control on its chain is hidden, not only when it is Control.
    if (FMouseControl != nullptr && !FMouseControl->IsShowing())
        FMouseControl = nullptr;
}

}  // namespace platform
