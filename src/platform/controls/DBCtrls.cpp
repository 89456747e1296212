#include "platform/controls/DBCtrls.h"

#include "platform/controls/Canvas.h"
#include "platform/controls/Dialogs.h"

namespace platform {

// ---- TDBEdit ----

// The field's link, passing on what the edit needs beyond the field's changes: the state of
// the dataset, and the moment to put the typing into the record.
class TDBEdit::TEditDataLink : public TFieldDataLink {
  public:
    explicit TEditDataLink(TDBEdit& Edit) : FEdit(Edit) {}

  protected:
    void EditingChanged() override { FEdit.DataChange(); }
    void UpdateData() override { FEdit.UpdateData(); }

  private:
    TDBEdit& FEdit;
};

TDBEdit::TDBEdit(TComponent* AOwner)
    : TCustomEdit(AOwner), FDataLink(std::make_unique<TEditDataLink>(*this)) {
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnActiveChange = [this](TObject*) { DataChange(); };
    FDataLink->OnDataSourceDestroying = [this](TObject*) { SetDataSource(nullptr); };
}

TDBEdit::~TDBEdit() {
    Destroying();
    FDataLink.reset();
}

TDataSource* TDBEdit::GetDataSource() const {
    return FDataLink->GetDataSource();
}

void TDBEdit::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    DataChange();
}

const String& TDBEdit::GetDataField() const {
    return FDataLink->GetFieldName();
}

void TDBEdit::SetDataField(const String& Value) {
    FDataLink->SetFieldName(Value);
    DataChange();
}

TField* TDBEdit::GetField() const {
    return FDataLink->GetField();
}

void TDBEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
}

bool TDBEdit::CanEditField() const {
    TField* Field = GetField();
    TDataSet* DataSet = FDataLink->GetDataSet();
    return !FReadOnly && Field != nullptr && Field->GetFieldKind() == fkData &&
           !Field->GetReadOnly() && DataSet != nullptr && DataSet->CanModify();
}

void TDBEdit::ShowFieldText(const String& Text) {
    TFlagGuard Showing(FShowingField);
    SetText(Text);
    FModified = false;
}

void TDBEdit::DataChange() {
    if (GetComponentState().Contains(csDestroying))
        return;
    TField* Field = GetField();
    SetMaxLength(Field != nullptr ? Field->GetSize() : 0);
    // Typing the user has not put into the record yet stays while the record is edited.
    TDataSet* DataSet = FDataLink->GetDataSet();
    const bool Editing =
        DataSet != nullptr && (DataSet->GetState() == dsEdit || DataSet->GetState() == dsInsert);
    if (FModified && Editing)
        return;
    ShowFieldText(Field != nullptr ? Field->GetAsString() : String());
}

void TDBEdit::UpdateData() {
    TField* Field = GetField();
    if (!FModified || Field == nullptr)
        return;
    if (Field->GetAsString() != GetText()) {
        // The field's handlers may free the edit.
        TDestroyWatch Self(this);
        Field->SetAsString(GetText());
        if (Self.Gone())
            return;
    }
    FModified = false;
}

void TDBEdit::Change() {
    if (!FShowingField) {
        FModified = true;
        // The first change of the text starts editing the record.
        TDataSet* DataSet = FDataLink->GetDataSet();
        if (DataSet != nullptr && DataSet->GetState() == dsBrowse && CanEditField()) {
            const String Typed = GetText();
            // The dataset's handlers may free the edit: then the typing ends there.
            TDestroyWatch Self(this);
            DataSet->Edit();
            if (Self.Gone())
                return;
            if (GetText() != Typed) {  // an empty dataset got a new record
                SetText(Typed);
                FModified = true;
            }
        }
    }
    TCustomEdit::Change();
}

void TDBEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The application's OnKeyDown may free the edit: then the key ends there.
    TDestroyWatch Self(this);
    TCustomEdit::KeyDown(Key, Shift);
    if (Self.Gone())
        return;
    TDataSet* DataSet = FDataLink->GetDataSet();
    if (Key == VK_ESCAPE && FModified) {
        // The field's text comes back; the record keeps what was put into it before.
        TField* Field = GetField();
        ShowFieldText(Field != nullptr ? Field->GetAsString() : String());
        Key = 0;
    } else if (Key == VK_ESCAPE && DataSet != nullptr &&
               (DataSet->GetState() == dsEdit || DataSet->GetState() == dsInsert)) {
        // With nothing typed, Escape drops the record's changes, as in the grid.
        DataSet->Cancel();
        Key = 0;
    } else if (Key == VK_RETURN) {
        UpdateData();
        Key = 0;
    }
}

void TDBEdit::DefaultKeyDown(Word& Key, TShiftState Shift) {
    // Delete changes the text: not where the field cannot be edited.
    if (Key == VK_DELETE && !CanEditField())
        return;
    TCustomEdit::DefaultKeyDown(Key, Shift);
}

void TDBEdit::DefaultKeyPress(char& Key) {
    if (!CanEditField())
        return;
    TCustomEdit::DefaultKeyPress(Key);
}

void TDBEdit::DoExit() {
    // The typing goes into the field as the focus leaves; a value the field refuses keeps
    // the focus's change but passes its error on, with the text still in the edit.
    // The field's handlers may free the edit: then OnExit does not run.
    TDestroyWatch Self(this);
    UpdateData();
    if (!Self.Gone())
        TCustomEdit::DoExit();
}

// ---- TDBNavigator ----

namespace {

constexpr TNavigateBtn AllButtons[] = {nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                                       nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};

// A glyph in the middle of a button, drawn with lines one pixel wide in Color.
void DrawGlyph(TCanvas& Canvas, TNavigateBtn Button, int X, int Y, TColor Color) {
    Canvas.Pen.Color = Color;
    Canvas.Pen.Width = 1;
    auto Line = [&](int X1, int Y1, int X2, int Y2) {
        Canvas.MoveTo(X + X1, Y + Y1);
        Canvas.LineTo(X + X2, Y + Y2);
    };
    // A solid triangle pointing left (Dir -1) or right (1), its tip at (TipX, 0).
    auto Triangle = [&](int TipX, int Dir) {
        for (int I = 0; I < 5; ++I)
            Line(TipX - Dir * I, -I, TipX - Dir * I, I + 1);
    };
    switch (Button) {
        case nbFirst:
            Line(-4, -4, -4, 5);
            Line(-3, -4, -3, 5);
            Triangle(-1, -1);
            break;
        case nbPrior:
            Triangle(-2, -1);
            break;
        case nbNext:
            Triangle(2, 1);
            break;
        case nbLast:
            Triangle(1, 1);
            Line(3, -4, 3, 5);
            Line(4, -4, 4, 5);
            break;
        case nbInsert:
            Line(-4, 0, 5, 0);
            Line(-4, 1, 5, 1);
            Line(0, -4, 0, 5);
            Line(1, -4, 1, 5);
            break;
        case nbDelete:
            Line(-4, 0, 5, 0);
            Line(-4, 1, 5, 1);
            break;
        case nbEdit:
            // A pencil: its shaft, and its point at the lower left.
            Line(-3, 3, 3, -3);
            Line(-2, 4, 4, -2);
            Line(-4, 5, -3, 3);
            Line(-4, 5, -2, 4);
            Line(3, -3, 4, -2);
            break;
        case nbPost:
            // A tick.
            Line(-4, 0, -1, 3);
            Line(-4, 1, -1, 4);
            Line(-1, 3, 5, -3);
            Line(-1, 4, 5, -2);
            break;
        case nbCancel:
            // A cross.
            Line(-3, -3, 4, 4);
            Line(-2, -3, 5, 4);
            Line(-3, 3, 4, -4);
            Line(-2, 3, 5, -4);
            break;
        case nbRefresh:
            // An open circle with an arrowhead at its end.
            Line(-2, -4, 2, -4);
            Line(2, -4, 4, -2);
            Line(4, -2, 4, 2);
            Line(4, 2, 2, 4);
            Line(2, 4, -2, 4);
            Line(-2, 4, -4, 2);
            Line(-4, 2, -4, -1);
            Line(-4, -1, -6, -3);
            Line(-4, -1, -2, -3);
            break;
    }
}

}  // namespace

// Repaints the navigator whenever its buttons may have changed what they can do.
class TDBNavigator::TNavDataLink : public TDataLink {
  public:
    explicit TNavDataLink(TDBNavigator& Navigator) : FNavigator(Navigator) {}

  protected:
    void ActiveChanged() override { FNavigator.Invalidate(); }
    void DataSetChanged() override { FNavigator.Invalidate(); }
    void DataSetScrolled(int) override { FNavigator.Invalidate(); }
    void EditingChanged() override { FNavigator.Invalidate(); }
    void RecordChanged(TField*) override { FNavigator.Invalidate(); }

  private:
    TDBNavigator& FNavigator;
};

TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TControl(AOwner), FDataLink(std::make_unique<TNavDataLink>(*this)) {
    FDataLink->OnDataSourceDestroying = [this](TObject*) { SetDataSource(nullptr); };
    SetBounds(0, 0, 241, 25);
}

TDBNavigator::~TDBNavigator() {
    Destroying();
    FDataLink.reset();
}

TDataSource* TDBNavigator::GetDataSource() const {
    return FDataLink->GetDataSource();
}

void TDBNavigator::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    Invalidate();
}

void TDBNavigator::SetVisibleButtons(TNavButtonSet Value) {
    FVisibleButtons = Value;
    Invalidate();
}

TDataSet* TDBNavigator::ActiveDataSet() const {
    return FDataLink->GetActive() ? FDataLink->GetDataSet() : nullptr;
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn Button) const {
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr || !GetEnabled())
        return false;
    const bool Editing = DataSet->GetState() == dsEdit || DataSet->GetState() == dsInsert;
    const bool CanModify = DataSet->CanModify();
    switch (Button) {
        case nbFirst:
        case nbPrior:
            return !DataSet->GetBOF() || Editing;
        case nbNext:
        case nbLast:
            return !DataSet->GetEOF() || Editing;
        case nbInsert:
            return CanModify;
        case nbDelete:
            return CanModify && (!DataSet->IsEmpty() || Editing);
        case nbEdit:
            return CanModify && !Editing && !DataSet->IsEmpty();
        case nbPost:
        case nbCancel:
            return Editing;
        case nbRefresh:
            return !Editing;
    }
    return false;
}

TRect TDBNavigator::ButtonRect(TNavigateBtn Button) const {
    if (!FVisibleButtons.Contains(Button))
        return {};
    int Count = 0, Index = -1;
    for (TNavigateBtn B : AllButtons) {
        if (B == Button)
            Index = Count;
        if (FVisibleButtons.Contains(B))
            ++Count;
    }
    // The buttons share the width; the first ones take the pixels left over.
    const int Width = GetWidth() / Count, Extra = GetWidth() % Count;
    const int Left = Index * Width + std::min(Index, Extra);
    return {Left, 0, Left + Width + (Index < Extra ? 1 : 0), GetHeight()};
}

int TDBNavigator::ButtonAt(int X, int Y) const {
    for (TNavigateBtn B : AllButtons)
        if (ButtonRect(B).Contains({X, Y}))
            return B;
    return -1;
}

void TDBNavigator::BtnClick(TNavigateBtn Button) {
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr || !FVisibleButtons.Contains(Button) || !ButtonEnabled(Button))
        return;
    // The dataset's handlers, and the question before a delete, may free the navigator: the
    // click ends there, asked before the navigator is touched again.
    TDestroyWatch Self(this);
    switch (Button) {
        case nbFirst:
            DataSet->First();
            break;
        case nbPrior:
            DataSet->Prior();
            break;
        case nbNext:
            DataSet->Next();
            break;
        case nbLast:
            DataSet->Last();
            break;
        case nbInsert:
            DataSet->Insert();
            break;
        case nbDelete:
            if (FConfirmDelete &&
                MessageDlg("Delete record?", mtConfirmation, mbOKCancel, 0) != mrOk)
                return;
            // The navigator, or its dataset, may have gone while the question was open.
            if (Self.Gone() || (DataSet = ActiveDataSet()) == nullptr)
                return;
            DataSet->Delete();
            break;
        case nbEdit:
            DataSet->Edit();
            break;
        case nbPost:
            DataSet->Post();
            break;
        case nbCancel:
            DataSet->Cancel();
            break;
        case nbRefresh:
            DataSet->Refresh();
            break;
    }
    if (!Self.Gone() && OnClick)
        OnClick(this, Button);
}

void TDBNavigator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The application's mouse handlers may free the navigator: then the press ends there.
    TDestroyWatch Self(this);
    TControl::MouseDown(Button, Shift, X, Y);
    if (Self.Gone())
        return;
    FPressed = Button == mbLeft ? ButtonAt(X, Y) : -1;
    Invalidate();
}

void TDBNavigator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TDestroyWatch Self(this);
    TControl::MouseUp(Button, Shift, X, Y);
    if (Self.Gone())
        return;
    const int Pressed = FPressed;
    FPressed = -1;
    Invalidate();
    // A click is a press and release on the same button.
    if (Button == mbLeft && Pressed >= 0 && ButtonAt(X, Y) == Pressed)
        BtnClick(static_cast<TNavigateBtn>(Pressed));
}

void TDBNavigator::Paint(TCanvas& Canvas) {
    for (TNavigateBtn B : AllButtons) {
        if (!FVisibleButtons.Contains(B))
            continue;
        TRect R = ButtonRect(B);
        DrawButtonFace(Canvas, R, FPressed == B);
        const int Shift = FPressed == B ? 1 : 0;
        DrawGlyph(Canvas, B, (R.Left + R.Right) / 2 + Shift, (R.Top + R.Bottom) / 2 + Shift,
                  ButtonEnabled(B) ? clBtnText : clGrayText);
    }
}

}  // namespace platform
