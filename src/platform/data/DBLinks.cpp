// Data sources and data links: how controls hear of a dataset's changes.
#include "platform/data/DB.h"

#include <algorithm>

namespace platform {

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    Destroying();
    // Detaching from the dataset first lets every link turn inactive through UpdateActive while
    // this source still exists.
    SetDataSet(nullptr);
    // Each link's holder hears of it first and may detach or free the link; a link still
    // here is detached.
    while (!FDataLinks.empty()) {
        TDataLink* Link = FDataLinks.back();
        if (TNotifyEvent Tell = Link->OnDataSourceDestroying)
            Tell(Link);
        // A link still listed is detached here, and SetDataSource(nullptr) erases it from
        // FDataLinks, so the loop ends even when a holder ignores the event.
        if (std::ranges::count(FDataLinks, Link) > 0)
            Link->SetDataSource(nullptr);
    }
}

void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet)
        return;
    // A link that hears the change may detach other links: each is told while still here.
    auto UpdateLinks = [this] {
        for (TDataLink* Link : std::vector<TDataLink*>(FDataLinks))
            if (std::ranges::count(FDataLinks, Link) > 0)
                Link->UpdateActive();
    };
    if (FDataSet != nullptr) {
        std::erase(FDataSet->FDataSources, this);
        RemoveFreeNotification(FDataSet);
        FDataSet = nullptr;
        // Links hear the old dataset gone before the new one is attached, so moving from one
        // active dataset to another makes each active link go inactive and then active again.
        UpdateLinks();
    }
    if (Value != nullptr) {
        FDataSet = Value;
        Value->FDataSources.push_back(this);
        FreeNotification(Value);
        UpdateLinks();
    }
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // A dataset being removed is detached here, so FDataSet never points at a freed dataset.
    if (Operation == opRemove && AComponent == FDataSet)
        SetDataSet(nullptr);
}

// ---- TDataLink ----

TDataLink::~TDataLink() {
    // A link freed while attached leaves its source's list, so the source never calls a dead link.
    if (FDataSource != nullptr)
        std::erase(FDataSource->FDataLinks, this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource)
        return;
    if (FDataSource != nullptr) {
        std::erase(FDataSource->FDataLinks, this);
        // Cleared before UpdateActive, so GetDataSet returns null and the link goes inactive.
        FDataSource = nullptr;
        UpdateActive();
    }
    if (Value != nullptr) {
        FDataSource = Value;
        Value->FDataLinks.push_back(this);
        UpdateActive();
    }
}

TDataSet* TDataLink::GetDataSet() const {
    return FDataSource != nullptr ? FDataSource->GetDataSet() : nullptr;
}

void TDataLink::UpdateActive() {
    TDataSet* DataSet = GetDataSet();
    bool Active = DataSet != nullptr && DataSet->GetActive();
    // ActiveChanged runs only on a real change: attaching to an inactive dataset leaves FActive
    // false and calls nothing.
    if (Active == FActive)
        return;
    FActive = Active;
    ActiveChanged();
}

void TDataLink::DataSetScrolled(int) {
    // A scroll counts as a change of the whole record rather than of one field.
    RecordChanged(nullptr);
}

void TDataLink::RecordChanged(TField*) {}

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const String& Value) {
    TDataSet* DataSet = GetDataSet();
    // Checked only while active: an inactive link accepts any name, and a blank or all-space name
    // is accepted without a lookup.
    if (GetActive() && !Trim(Value).empty() && DataSet->FindField(Value) == nullptr)
        throw EDatabaseError(DataSet->NamedMessage("Field '" + Value + "' not found"));
    FFieldName = Value;
    if (GetActive() && OnDataChange)
        OnDataChange(this);
}

TField* TFieldDataLink::GetField() const {
    TDataSet* DataSet = GetDataSet();
    if (!GetActive() || DataSet == nullptr || FFieldName.empty())
        return nullptr;
    return DataSet->FindField(FFieldName);
}

void TFieldDataLink::ActiveChanged() {
    if (OnActiveChange)
        OnActiveChange(this);
}

void TFieldDataLink::RecordChanged(TField* Field) {
    // A null Field means the whole record changed; otherwise only a change to this link's own
    // field reaches OnDataChange.
    if (Field != nullptr && Field != GetField())
        return;
    if (OnDataChange)
        OnDataChange(this);
}

}  // namespace platform
