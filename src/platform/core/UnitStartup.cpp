// Unit start-up: the units' counters, the record of started units and the unit tables.
#include "platform/core/UnitStartup.h"

#include <algorithm>

#include "platform/core/PackageLoader.h"

namespace platform {

namespace {

// Never destroyed: packages finalize their units while the program ends, in an order that
// no static object of this library could rely on.
std::vector<String>& UnitRecord() {
    static auto* Record = new std::vector<String>;
    return *Record;
}

}  // namespace

void TUnitCounter::Initialize(TUnitProcedure Body) {
    if (--FCount != -1)
        return;
    try {
        if (Body != nullptr)
            Body();
    } catch (...) {
        ++FCount;
        throw;
    }
    UnitRecord().push_back(FName);
}

void TUnitCounter::Finalize(TUnitProcedure Body) {
    if (FCount == 0 || ++FCount != 0)
        return;
    std::vector<String>& Record = UnitRecord();
    auto It = std::find(Record.rbegin(), Record.rend(), String(FName));
    if (It != Record.rend())
        Record.erase(std::next(It).base());
    if (Body != nullptr)
        Body();
}

void InitializeUnits(std::span<const TPackageUnit> Units) {
    for (size_t I = 0; I < Units.size(); ++I) {
        try {
            Units[I].Initialization();
        } catch (...) {
            for (size_t J = I; J-- > 0;)
                Units[J].Finalization();
            throw;
        }
    }
}

void FinalizeUnits(std::span<const TPackageUnit> Units) {
    for (size_t I = Units.size(); I-- > 0;)
        Units[I].Finalization();
}

std::vector<String> InitializedUnits() {
    return UnitRecord();
}

TPackageStartup::TPackageStartup(std::span<const TPackageUnit> Units) : FUnits(Units) {
    if (IsLoadingPackage())
        return;
    InitializeUnits(FUnits);
    FInitialized = true;
}

TPackageStartup::~TPackageStartup() {
    if (FInitialized)
        FinalizeUnits(FUnits);
}

}  // namespace platform
