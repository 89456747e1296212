// Unit start-up: the counters that start and end each unit of a package once per process,
// and the package's unit table, which Initialize and Finalize run.
#pragma once

#include <span>
#include <vector>

#include "platform/core/SysUtils.h"

namespace platform {

using TUnitProcedure = void (*)();

// The start-up counter of one unit. Initialization counts it down and finalization up; the
// unit's body runs only on the first initialization (0 to -1) and on the last finalization
// (-1 to 0), so a unit that several packages list starts once and ends once per process.
class TUnitCounter {
  public:
    constexpr explicit TUnitCounter(const char* UnitName) : FName(UnitName) {}
    TUnitCounter(const TUnitCounter&) = delete;
    TUnitCounter& operator=(const TUnitCounter&) = delete;

    void Initialize(TUnitProcedure Body = nullptr);
    // A finalization without a matching initialization does nothing.
    void Finalize(TUnitProcedure Body = nullptr);
    int Value() const { return FCount; }

  private:
    const char* FName;
    int FCount = 0;
};

// An entry of a package's unit table: a unit's initialization and finalization routines.
struct TPackageUnit {
    const char* Name;
    TUnitProcedure Initialization;
    TUnitProcedure Finalization;
};

// Runs the initializations of Units in order. When one fails, the units initialized so far
// are finalized in reverse order and the error passes on.
void InitializeUnits(std::span<const TPackageUnit> Units);
// Runs the finalizations of Units in reverse order.
void FinalizeUnits(std::span<const TPackageUnit> Units);
// The units whose initialization body has run and whose finalization body has not, in the
// order they were initialized.
std::vector<String> InitializedUnits();

// A package initializes itself through one static TPackageStartup: when the library comes
// with a program that links it (or is opened by other means than the loader), its units are
// initialized when it is loaded and finalized when it is unloaded, as the package loader
// would. A package that the loader loads is left to the loader's Initialize and Finalize.
class TPackageStartup {
  public:
    explicit TPackageStartup(std::span<const TPackageUnit> Units);
    ~TPackageStartup();
    TPackageStartup(const TPackageStartup&) = delete;
    TPackageStartup& operator=(const TPackageStartup&) = delete;

  private:
    std::span<const TPackageUnit> FUnits;
    bool FInitialized = false;
};

}  // namespace platform
