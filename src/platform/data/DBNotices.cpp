// What a dataset tells its data links, and when: the notices of its changes, the links that
// hear them, and the controls held disabled (DisableControls, TControlsDisabled).
#include "platform/data/DB.h"

#include <algorithm>

namespace platform {

void TDataSet::DisableControls() {
    if (FDisableCount++ == 0)
        FActiveWhenDisabled = GetActive();
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0 || --FDisableCount > 0)
        return;
    if (GetActive() != FActiveWhenDisabled)
        NotifyActiveChanged();
    if (GetActive())
        NotifyDataSetChanged();
}

TControlsDisabled::TControlsDisabled(TDataSet& DataSet) : FDataSet(DataSet) {
    FDataSet.DisableControls();
    FDisabledAt = FDataSet.FDisableCount;
}

TControlsDisabled::~TControlsDisabled() {
    if (!FEnded)
        FDataSet.FDisableCount = FDisabledAt - 1;
}

void TControlsDisabled::End() {
    Assert(!FEnded, "TControlsDisabled ended twice");
    FEnded = true;
    FDataSet.FDisableCount = FDisabledAt;
    FDataSet.EnableControls();
}

void TControlsDisabled::EndQuietly() {
    Assert(!FEnded, "TControlsDisabled ended twice");
    FEnded = true;
    FDataSet.FDisableCount = FDisabledAt - 1;
}

void TControlsDisabled::EndAfterFailure() noexcept {
    if (FEnded)
        return;
    FEnded = true;
    FDataSet.FDisableCount = FDisabledAt - 1;
    if (FDataSet.FDisableCount == 0)
        FDataSet.NotifyLinksAfterFailure();
}

void TDataSet::NotifyLinksAfterFailure() noexcept {
    // As EnableControls tells them, each link on its own: one link's failing handler (a
    // detail that cannot follow) neither keeps the others uninformed nor replaces the error
    // that is passing on.
    ForEachLink([this](TDataLink* Link) {
        try {
            Link->UpdateActive();
            if (GetActive() && Link->GetActive())
                Link->DataSetChanged();
        } catch (...) {
        }
    });
}

int TDataSet::RecordsShownAfterCurrent() {
    int Count = 0;
    ForEachLink([&Count](TDataLink* Link) {
        if (Link->GetActive())
            Count = std::max(Count, Link->RecordsShownAfter());
    });
    return Count;
}

bool TDataSet::HasDataLinks() const {
    return std::ranges::any_of(
        FDataSources, [](const TDataSource* Source) { return !Source->FDataLinks.empty(); });
}

void TDataSet::ForEachLink(const std::function<void(TDataLink*)>& Action) {
    if (!ControlsDisabled())
        ForEachAttachedLink(Action);
}

void TDataSet::ForEachAttachedLink(const std::function<void(TDataLink*)>& Action) {
    // Handlers may detach links or sources: tell only those still attached.
    std::vector<TDataSource*> Sources = FDataSources;
    for (TDataSource* Source : Sources) {
        if (std::ranges::count(FDataSources, Source) == 0)
            continue;
        std::vector<TDataLink*> Links = Source->FDataLinks;
        for (TDataLink* Link : Links)
            if (std::ranges::count(FDataSources, Source) > 0 &&
                std::ranges::count(Source->FDataLinks, Link) > 0)
                Action(Link);
    }
}

void TDataSet::NotifyActiveChanged() {
    ForEachLink([](TDataLink* Link) { Link->UpdateActive(); });
}

void TDataSet::NotifyDataSetChanged() {
    ForEachLink([](TDataLink* Link) {
        Link->UpdateActive();
        if (Link->GetActive())
            Link->DataSetChanged();
    });
}

void TDataSet::NotifyScrolled(int Distance) {
    ForEachLink([Distance](TDataLink* Link) {
        if (Link->GetActive())
            Link->DataSetScrolled(Distance);
    });
}

void TDataSet::NotifyLayoutChanged() {
    ForEachLink([](TDataLink* Link) {
        if (Link->GetActive())
            Link->LayoutChanged();
    });
}

}  // namespace platform
