// The datasets a form answers for, and their pending changes posted as the form closes.
#include "platform/controls/Controls.h"

#include "platform/core/TypInfo.h"
#include "platform/data/DB.h"

#include <algorithm>
#include <memory>
#include <variant>

namespace platform {

namespace {

void AddOnce(std::vector<TDataSet*>& DataSets, TDataSet* DataSet) {
    if (DataSet != nullptr &&
        std::find(DataSets.begin(), DataSets.end(), DataSet) == DataSets.end())
        DataSets.push_back(DataSet);
}

// The datasets of the data sources Control's published properties refer to, and then its
// children's.
void AddShownDataSets(const TControl& Control, std::vector<TDataSet*>& DataSets) {
    if (const TClassInfo* Info = ClassInfoOf(&Control))
        for (const TPropertyInfo* Property : Info->Properties()) {
            if (Property->Type.Kind != tkClass)
                continue;
            const TPropertyValue Value = Property->Get(&Control);
            if (const auto* Component = std::get_if<TComponent*>(&Value))
                if (const auto* Source = dynamic_cast<const TDataSource*>(*Component))
                    AddOnce(DataSets, Source->GetDataSet());
        }
    if (const auto* Parent = dynamic_cast<const TWinControl*>(&Control))
        for (int I = 0; I < Parent->ControlCount(); ++I)
            AddShownDataSets(*Parent->Controls(I), DataSets);
}

}  // namespace

std::vector<TDataSet*> TCustomForm::FormDataSets() const {
    std::vector<TDataSet*> DataSets;
    for (int I = 0; I < ComponentCount(); ++I)
        AddOnce(DataSets, dynamic_cast<TDataSet*>(Components(I)));
    AddShownDataSets(*this, DataSets);
    return DataSets;
}

void TCustomForm::PostPendingChanges() {
    // A post runs the application's handlers, which may free a dataset still to come: each
    // is held by a reference that forgets it then.
    std::vector<std::unique_ptr<TComponentRef<TDataSet>>> DataSets;
    for (TDataSet* DataSet : FormDataSets()) {
        DataSets.push_back(std::make_unique<TComponentRef<TDataSet>>(nullptr));
        *DataSets.back() = DataSet;
    }
    for (const auto& DataSet : DataSets)
        if (DataSet->Get() != nullptr && DataSet->Get()->GetActive())
            DataSet->Get()->CheckBrowseMode();
}

}  // namespace platform
