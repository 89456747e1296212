// What the dataset tests read off a dataset: the Ids of its records walked either way, and
// the notices a data link hears.
#pragma once

#include <string>
#include <vector>

#include "platform/data/DB.h"

namespace testing_support {

// The Id (or the field IdField) of every record, walking forward from First.
inline std::vector<std::string> WalkForward(platform::TDataSet* Data, const char* IdField = "Id") {
    std::vector<std::string> Ids;
    for (Data->First(); !Data->GetEOF(); Data->Next())
        Ids.push_back(Data->FieldByName(IdField)->GetAsString());
    return Ids;
}

// The same in the dataset's order, walking backward from Last.
inline std::vector<std::string> WalkBackward(platform::TDataSet* Data, const char* IdField = "Id") {
    std::vector<std::string> Ids;
    for (Data->Last(); !Data->GetBOF(); Data->Prior())
        Ids.insert(Ids.begin(), Data->FieldByName(IdField)->GetAsString());
    return Ids;
}

// Records the notices a link hears, in order.
class TRecordingLink : public platform::TDataLink {
  public:
    std::vector<std::string> Heard;

  protected:
    void ActiveChanged() override { Heard.push_back(GetActive() ? "active" : "inactive"); }
    void DataSetChanged() override { Heard.push_back("changed"); }
    void DataSetScrolled(int Distance) override {
        Heard.push_back("scrolled " + std::to_string(Distance));
    }
};

}  // namespace testing_support
