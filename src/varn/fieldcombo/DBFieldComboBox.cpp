// The field combo box: listing fields by kind and relating the chosen one.
#include "varn/fieldcombo/DBFieldComboBox.h"

#include "platform/design/DesignIntf.h"
#include "varn/locateedit/DBLocateEdit.h"

namespace varn {

using namespace platform;

TDBFieldComboBox::TDBFieldComboBox(TComponent* AOwner)
    : TComboBox(AOwner), FDataLink(std::make_unique<TDataLink>()) {
    // A data source that goes away is dropped through SetDataSource: the text empties, and with no
    // dataset FillItems leaves the list as it was.
    FDataLink->OnDataSourceDestroying = [this](TObject*) { SetDataSource(nullptr); };
}

TDBFieldComboBox::~TDBFieldComboBox() {
    Destroying();
    // The link is released here, after Destroying, rather than by the base destructors.
    FDataLink.reset();
}

TDataSource* TDBFieldComboBox::GetDataSource() const {
    return FDataLink->GetDataSource();
}

void TDBFieldComboBox::SetDataSource(TDataSource* Value) {
    // The link changes first so that FillItems reads the new dataset; the text is emptied even
    // when the list could not be refilled.
    FDataLink->SetDataSource(Value);
    FillItems();
    SetText(String());
}

void TDBFieldComboBox::SetRelatedComponent(TComponent* Value) {
    FRelatedComponent = Value;
}

void TDBFieldComboBox::FillItems() {
    TDataSet* DataSet = FDataLink->GetDataSet();
    if (DataSet == nullptr || !DataSet->GetActive())
        return;
    TStrings* Items = GetItems();
    WithUpdatesHeld(*Items, [&] {
        Items->Clear();
        for (int I = 0; I < DataSet->FieldCount(); ++I) {
            const TField* Field = DataSet->Fields(I);
            // With the default kinds {fkData}, only fields of that kind are listed.
            if (FFieldKinds.Contains(Field->GetFieldKind()))
                Items->Append(Field->GetFieldName());
        }
    });
}

void TDBFieldComboBox::Relate() {
    // An OnRelate handler that leaves DefaultRelating true gets the default relating after its
    // own.
    bool DefaultRelating = true;
    if (FOnRelate)
        FOnRelate(this, FRelatedComponent, DefaultRelating);
    if (!DefaultRelating)
        return;
    // A null or other related component fails the cast, so only a locate edit on the same data
    // source gets the name.
    auto* LocateEdit = dynamic_cast<TDBLocateEdit*>(FRelatedComponent.Get());
    if (LocateEdit != nullptr && LocateEdit->GetDataSource() == GetDataSource())
        LocateEdit->SetDataField(GetText());
}

void TDBFieldComboBox::Click() {
    // The application's OnClick may free the box: then the pick ends there.
    TDestroyWatch Self(this);
    TComboBox::Click();
    if (!Self.Gone())
        Relate();
}

void TDBFieldComboBox::DropDown() {
    // The list is refilled on each drop-down, so it follows the dataset as it is now.
    FillItems();
    TComboBox::DropDown();
}

void TDBFieldComboBox::KeyDown(Word& Key, TShiftState Shift) {
    // The application's OnKeyDown may free the box: then the key ends there.
    TDestroyWatch Self(this);
    TComboBox::KeyDown(Key, Shift);
    // Key is passed by reference, so a handler that sets it to 0 also stops the relating.
    if (!Self.Gone() && Key == VK_RETURN)
        Relate();
}

void TDBFieldComboBox::Notification(TComponent* AComponent, TOperation Operation) {
    // Clearing the reference on removal keeps Relate from reaching a destroyed component.
    if (Operation == opRemove && AComponent != nullptr && AComponent == FRelatedComponent.Get())
        SetRelatedComponent(nullptr);
    TComboBox::Notification(AComponent, Operation);
}

// ---- Registration ----

void DBFieldComboBox::Register() {
    RegisterComponents("Varn", {FindClassInfo("TDBFieldComboBox")});
}

}  // namespace varn
