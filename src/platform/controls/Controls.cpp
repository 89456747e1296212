// Controls, focus, z-order and parent fonts.
#include "platform/controls/Controls.h"

#include "platform/controls/Canvas.h"

#include <algorithm>

namespace platform {

TCustomForm* GetParentForm(const TControl* Control) {
    while (Control != nullptr && Control->GetParent() != nullptr)
        Control = Control->GetParent();
    return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(Control));
}

// ---- TControl ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    ControlStyle = {csClickEvents, csCaptureMouse};
    FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
    Destroying();
    if (TCustomForm* Form = GetParentForm(this))
        Form->ControlGone(this);
    if (FParent != nullptr) {
        auto& Siblings = FParent->FControls;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
        FParent = nullptr;
    }
    FFont->OnChange = nullptr;
}

void TControl::SetParent(TWinControl* Value) {
    if (Value == FParent)
        return;
    for (TWinControl* P = Value; P != nullptr; P = P->GetParent())
        if (P == this)
            throw EInvalidOperation("A control cannot be its own parent");
    if (FParent != nullptr) {
        if (TCustomForm* Form = GetParentForm(this))
            Form->ControlGone(this);
        auto& Siblings = FParent->FControls;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    }
    FParent = Value;
    if (Value != nullptr) {
        Value->FControls.push_back(this);
        if (FParentFont)
            ParentFontChanged();
    }
}

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
    FLeft = Left;
    FTop = Top;
    FWidth = std::max(0, Width);
    FHeight = std::max(0, Height);
    Invalidate();
}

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
    if (!Value)
        if (TCustomForm* Form = GetParentForm(this))
            Form->ControlHidden(this);
}

bool TControl::IsShowing() const {
    for (const TControl* C = this; C != nullptr; C = C->FParent)
        if (!C->FVisible)
            return false;
    return true;
}

void TControl::SetText(const String& Value) {
    FText = Value;
}

void TControl::SetParentFont(bool Value) {
    FParentFont = Value;
    if (Value)
        ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || FParent == nullptr)
        return;
    TFlagGuard Setting(FSettingParentFont);
    FFont->Assign(FParent->GetFont());
}

void TControl::FontChanged() {
    if (!FSettingParentFont)
        FParentFont = false;
    PassFontToChildren();
}

void TControl::BringToFront() {
    if (FParent == nullptr)
        return;
    auto& Siblings = FParent->FControls;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    Siblings.push_back(this);
}

void TControl::SendToBack() {
    if (FParent == nullptr)
        return;
    auto& Siblings = FParent->FControls;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    Siblings.insert(Siblings.begin(), this);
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

TWinControl::~TWinControl() {
    Destroying();
    // Children go with their parent; each leaves its owner's list as it goes.
    while (!FControls.empty())
        delete FControls.back();
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw ListIndexError(Index);
    return FControls[static_cast<size_t>(Index)];
}

bool TWinControl::Focused() const {
    TCustomForm* Form = GetParentForm(this);
    return Form != nullptr && Form->GetActiveControl() == this;
}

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

void TWinControl::PassFontToChildren() {
    for (TControl* Child : FControls)
        Child->ParentFontChanged();
}

// ---- TCustomForm ----

// ---- Painting ----

void TControl::Invalidate() {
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

TCustomForm::~TCustomForm() {
    Destroying();
    FActiveControl = nullptr;
    FMouseControl = nullptr;
    FPressedControl = nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (Control == FActiveControl)
        return;
    if (Control != nullptr && (GetParentForm(Control) != this || !Control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TWinControl* Old = FActiveControl;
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
            SetActiveControl(nullptr);
            break;
        }
    }
    if (FMouseControl != nullptr && !FMouseControl->IsShowing())
        FMouseControl = nullptr;
}

}  // namespace platform
