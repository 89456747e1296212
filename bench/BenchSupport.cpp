// Timing pairs, figures, memory probes and the large table's file of the benchmarks.
#include "BenchSupport.h"

#include <malloc.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "LargeDb.h"

namespace varnbench {

// The fold is order-sensitive. Multiplying before adding the hash gives the same names in another
// order a different sum, and the arithmetic wraps modulo 2^64. std::hash values depend on the
// library, so sums only compare within one process.
void Fold(uint64_t& Checksum, const std::string& Name) {
    Checksum = Checksum * 1000003u + std::hash<std::string>{}(Name);
}

// ---- Memory ----

namespace {

// A field of /proc/self/status in bytes: "VmRSS" (resident now) or "VmHWM" (its peak).
double StatusBytes(const std::string& Key) {
    // A line reads like "VmRSS:  1234 kB". stod skips the spaces and stops at " kB", and
    // multiplying by 1024 gives bytes. A missing key or an unreadable file gives 0.
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.compare(0, Key.size() + 1, Key + ":") == 0)
            return std::stod(Line.substr(Key.size() + 1)) * 1024;
    return 0;
}

// Sets the peak of the resident set back to the present; false where the kernel won't.
bool ResetPeak() {
    // Writing "5" to clear_refs asks the Linux kernel to reset VmHWM to the present resident size.
    // The stream's state shows whether the write was refused.
    std::ofstream ClearRefs("/proc/self/clear_refs");
    ClearRefs << "5";
    ClearRefs.flush();
    return static_cast<bool>(ClearRefs);
}

}  // namespace

// Memory that earlier work freed goes back to the system first, so that what the measured
// work allocates shows as growth even where it reuses that memory.
TMemoryProbe::TMemoryProbe() {
    // Gives freed heap memory back to the system so the baseline resident size is low.
    malloc_trim(0);
    FPeakReset = ResetPeak();
    FBefore = StatusBytes("VmRSS");
}

double TMemoryProbe::GrowthMiB() const {
    // With the peak reset, VmHWM also catches memory that was allocated and freed before this
    // call. Otherwise only the current size counts, and the result can be negative.
    double Now = StatusBytes(FPeakReset ? "VmHWM" : "VmRSS");
    return (Now - FBefore) / (1024 * 1024);
}

// ---- Figures and the summary ----

namespace {

std::vector<TFigure>& Figures() {
    static std::vector<TFigure> List;
    return List;
}

std::string FormatTime(double Seconds) {
    char Buffer[32];
    // The unit follows the size: 2.5 gives "2.50 s", 0.0042 gives "4.20 ms", and 0.00005 gives
    // "50.0 us".
    if (Seconds >= 1)
        std::snprintf(Buffer, sizeof Buffer, "%.2f s", Seconds);
    else if (Seconds >= 1e-3)
        std::snprintf(Buffer, sizeof Buffer, "%.2f ms", Seconds * 1e3);
    else
        std::snprintf(Buffer, sizeof Buffer, "%.1f us", Seconds * 1e6);
    return Buffer;
}

std::string FormatMiB(double MiB) {
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%.1f MiB", MiB);
    return Buffer;
}

void PrintFigure(const TFigure& F) {
    // Memory rows have no ratio column. Time rows print Varn/Bare; for example, 3 ms against 2 ms
    // prints 1.50.
    if (F.Memory)
        std::printf("%-62s %12s %12s\n", F.Operation.c_str(), FormatMiB(F.Varn).c_str(),
                    FormatMiB(F.Bare).c_str());
    else
        std::printf("%-62s %12s %12s %7.2f\n", F.Operation.c_str(), FormatTime(F.Varn).c_str(),
                    FormatTime(F.Bare).c_str(), F.Varn / F.Bare);
}

}  // namespace

double Median(std::vector<double> Values) {
    if (Values.empty())
        return 0;
    // Values is a copy, so reordering it leaves the caller's vector alone. For an even size,
    // nth_element puts the upper middle at Middle with all smaller values before it, so the lower
    // middle is the largest of those. For example, {4,1,3,2} gives 3 and 2, so the median is 2.5.
    // An empty vector gives 0.
    auto Middle = Values.begin() + static_cast<long>(Values.size() / 2);
    std::nth_element(Values.begin(), Middle, Values.end());
    if (Values.size() % 2 == 1)
        return *Middle;
    return (*Middle + *std::max_element(Values.begin(), Middle)) / 2;
}

void RecordSlowestKeystroke(const std::string& Heading, const std::string& Operation,
                            const std::string& Text,
                            const std::vector<std::vector<double>>& VarnKeys,
                            const std::vector<std::vector<double>>& BareKeys) {
    size_t Slowest = 0;
    for (size_t I = 1; I < Text.size(); ++I)
        if (Median(VarnKeys[I]) > Median(VarnKeys[Slowest]))
            Slowest = I;
    Record({Heading, Operation + ": slowest keystroke ('" + Text.substr(0, Slowest + 1) + "')",
            Median(VarnKeys[Slowest]), Median(BareKeys[Slowest]), false});
}

void Record(const TFigure& Figure) {
    // A figure with the same engine and operation replaces the earlier one in its place; otherwise
    // it is appended.
    for (TFigure& F : Figures())
        if (F.Engine == Figure.Engine && F.Operation == Figure.Operation) {
            F = Figure;
            return;
        }
    Figures().push_back(Figure);
}

void PrintSummary(const std::string& Title) {
    if (Figures().empty())
        return;
    std::printf("\n%s\n", Title.c_str());
    // Engines in the order their first figure came.
    std::vector<std::string> Engines;
    for (const TFigure& F : Figures())
        if (std::find(Engines.begin(), Engines.end(), F.Engine) == Engines.end())
            Engines.push_back(F.Engine);
    for (const std::string& Engine : Engines) {
        std::printf("\n%s\n%-62s %12s %12s %7s\n", Engine.c_str(), "operation", "Varn", "bare",
                    "ratio");
        for (const TFigure& F : Figures())
            if (F.Engine == Engine)
                PrintFigure(F);
    }
}

TPair::TPair(benchmark::State& State, std::string Engine, std::string Operation, int Repeats)
    : FState(State),
      FEngine(std::move(Engine)),
      FOperation(std::move(Operation)),
      FRepeats(Repeats) {}

void TPair::Add(double VarnSeconds, double BareSeconds, bool Same) {
    // Only the first mismatch prints a message. The count later makes the destructor skip the
    // benchmark with an error.
    if (!Same && FMismatches++ == 0)
        std::fprintf(stderr, "%s, %s: the data layer and the bare engine read different records\n",
                     FEngine.c_str(), FOperation.c_str());
    FVarn.push_back(VarnSeconds);
    FBare.push_back(BareSeconds);
    // The iteration time handed to the benchmark library is the data layer's.
    FState.SetIterationTime(VarnSeconds);
}

TPair::~TPair() {
    // A benchmark that an error ended reports nothing.
    if (FVarn.empty() || std::uncaught_exceptions() > 0)
        return;
    // Each sample covers FRepeats operations, so the medians are divided per operation: a median
    // of 5 ms over 100 repeats gives 50 us.
    double Varn = Median(FVarn) / FRepeats;
    double Bare = Median(FBare) / FRepeats;
    FState.counters["bare_us"] = Bare * 1e6;
    FState.counters["varn_us"] = Varn * 1e6;
    // The counters are set before the mismatch check, so they show even for a skipped pair. Only
    // matching pairs reach the summary.
    FState.counters["ratio"] = Varn / Bare;
    if (FMismatches > 0) {
        FState.SkipWithError("The data layer and the bare engine read different records");
        return;
    }
    Record({FEngine, FOperation, Varn, Bare, false});
}

// ---- The large table ----

TLargeDbFile& TLargeDbFile::Get() {
    static TLargeDbFile File;
    return File;
}

// A path given in VARN_LARGE_DB is used as it is. Otherwise a new temporary directory is made, and
// only that directory is ever removed.
TLargeDbFile::TLargeDbFile() {
    const char* Given = std::getenv("VARN_LARGE_DB");
    if (Given != nullptr && *Given != '\0') {
        FPath = Given;
    } else {
        std::string Template =
            (std::filesystem::temp_directory_path() / "varn-bench-XXXXXX").string();
        if (mkdtemp(Template.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        FDirectory = Template;
        FPath = FDirectory + "/people.db";
    }
    // The table is only made when the file is missing. If making it fails, the temporary directory
    // is removed before the exception goes on.
    if (!std::filesystem::exists(FPath)) {
        std::fprintf(stderr, "Making the table people of 1,000,000 rows in %s ...\n",
                     FPath.c_str());
        auto Start = Clock::now();
        try {
            MakeLargeDb(FPath);
        } catch (...) {
            Release();
            throw;
        }
        std::chrono::duration<double> Took = Clock::now() - Start;
        std::fprintf(stderr, "... made in %.1f s\n", Took.count());
    }
    FMade = true;
}

// Errors from the removal are ignored. Clearing FDirectory makes any later call do nothing, and a
// file from VARN_LARGE_DB is never deleted.
void TLargeDbFile::Release() {
    std::error_code Ignored;
    if (!FDirectory.empty())
        std::filesystem::remove_all(FDirectory, Ignored);
    FDirectory.clear();
}

std::string PostgresConnInfo() {
    const char* ConnInfo = std::getenv("VARN_PG_CONNINFO");
    // An unset variable gives an empty string, which RunBenchmarkProgram takes to mean that no
    // server is named.
    return ConnInfo != nullptr ? ConnInfo : "";
}

}  // namespace varnbench
