// The bare engines' shared parts: prefix ranges and patterns, and the engines of a run.
#include "BareEngine.h"
#include "BenchSupport.h"
#include "LargeDb.h"

#include <algorithm>

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace varnbench {

const char* const SelectList =
    R"("Id", "Name", "FirstName", "City", "Born", "Visits", "Balance", "Member")";

std::pair<std::string, std::string> PrefixRange(const std::string& Prefix) {
    if (Prefix.empty() || static_cast<unsigned char>(Prefix.back()) == 0xFF)
        throw std::invalid_argument("PrefixRange: a non-empty prefix not ending in 0xFF");
    std::string High = Prefix;
    High.back() = static_cast<char>(High.back() + 1);
    return {Prefix, High};
}

namespace {

unsigned char Capital(unsigned char C) {
    return C >= 'a' && C <= 'z' ? static_cast<unsigned char>(C - 32) : C;
}

// The spellings of one byte of a prefix, in byte order: a letter's capital and small
// letter, any other byte itself.
std::string SpellingsOf(unsigned char C) {
    unsigned char Upper = Capital(C);
    if (Upper >= 'A' && Upper <= 'Z')
        return {static_cast<char>(Upper), static_cast<char>(Upper + 32)};
    return {static_cast<char>(C)};
}

}  // namespace

bool BeginsInAnyCase(const std::string& Text, const std::string& Prefix) {
    if (Text.size() < Prefix.size())
        return false;
    for (size_t I = 0; I < Prefix.size(); ++I)
        if (Capital(static_cast<unsigned char>(Text[I])) !=
            Capital(static_cast<unsigned char>(Prefix[I])))
            return false;
    return true;
}

std::string FirstSpelling(const std::string& Prefix) {
    std::string Spelling = Prefix;
    for (char& C : Spelling)
        C = static_cast<char>(Capital(static_cast<unsigned char>(C)));
    return Spelling;
}

std::string SpellingBeyond(const std::string& Prefix, const std::string& Text) {
    // The answer keeps the longest head of Text that is a spelling, then takes at the
    // next byte the smallest spelling above Text's byte there (or any, past Text's end),
    // then the first spelling of the rest.
    size_t Head = 0;
    while (Head < Prefix.size() && Head < Text.size() &&
           SpellingsOf(static_cast<unsigned char>(Prefix[Head])).find(Text[Head]) !=
               std::string::npos)
        ++Head;
    for (size_t At = std::min(Head, Prefix.size() - 1) + 1; At-- > 0;) {
        for (char Choice : SpellingsOf(static_cast<unsigned char>(Prefix[At]))) {
            if (At < Text.size() &&
                static_cast<unsigned char>(Choice) <= static_cast<unsigned char>(Text[At]))
                continue;
            return Text.substr(0, At) + Choice + FirstSpelling(Prefix.substr(At + 1));
        }
    }
    return {};
}

namespace {

std::unique_ptr<TBareEngine>& Slot(TEngineKind Kind) {
    static std::unique_ptr<TBareEngine> Engines[2];
    return Engines[Kind];
}

}  // namespace

TBareEngine& BareEngine(TEngineKind Kind) {
    std::unique_ptr<TBareEngine>& Engine = Slot(Kind);
    if (!Engine)
        Engine = Kind == ekSQLite ? MakeBareSQLite() : MakeBarePostgres();
    return *Engine;
}

void ReleaseBareEngines() {
    Slot(ekSQLite).reset();
    Slot(ekPostgreSQL).reset();
}

void ForEachEngine(
    bool WithPostgres,
    const std::function<void(const std::string& Engine, TEngineKind Kind)>& Register) {
    Register("SQLite", ekSQLite);
    if (WithPostgres)
        Register("PostgreSQL", ekPostgreSQL);
}

int RunBenchmarkProgram(int argc, char** argv, const std::function<void(bool WithPostgres)>& Register,
                        const std::string& Title, const std::function<void()>& ReleaseHeld) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Register(!PostgresConnInfo().empty());
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary(Title);
    benchmark::Shutdown();
    if (ReleaseHeld)
        ReleaseHeld();
    ReleaseBareEngines();
    if (TLargeDbFile::Made())
        TLargeDbFile::Get().Release();
    return 0;
}

}  // namespace varnbench
