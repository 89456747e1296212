// Incremental search as a user types: six-letter texts typed letter by letter into a
// TDBLocateEdit bound to the large table (its indexed Name, default options), on SQLite
// and, when VARN_PG_CONNINFO names a server, on PostgreSQL. Each keystroke is timed beside
// the bare engine's search that finds the same record (or none) for the prefix typed so far.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareEngine.h"
#include "BenchSupport.h"
#include "platform/controls/Input.h"
#include "platform/data/DBTables.h"
#include "varn/locateedit/DBLocateEdit.h"

namespace varnbench {

namespace {

// What a keystroke that finds no record folds into the checksum.
const std::string NotFound = "(none)";

// A form with a locate edit bound to the large table in Name order, the focus in the
// edit, typed into through the input layer.
class TSearchForm {
  public:
    explicit TSearchForm(const TBareEngine& Engine) {
        FForm->SetBounds(0, 0, 400, 300);
        FTable = new platform::TTable(FForm.get());
        FTable->SetDatabaseName(Engine.DatabaseName());
        FTable->SetTableName("people");
        FTable->SetIndexFieldNames("Name");
        FTable->Open();
        auto* Source = new platform::TDataSource(FForm.get());
        Source->SetDataSet(FTable);
        FEdit = new varn::TDBLocateEdit(FForm.get());
        FEdit->SetParent(FForm.get());
        FEdit->SetBounds(8, 8, 200, 24);
        FEdit->SetDataSource(Source);
        FEdit->SetDataField("Name");
        FInput.ClickOn(*FEdit);
    }
    TSearchForm(const TSearchForm&) = delete;
    TSearchForm& operator=(const TSearchForm&) = delete;

    // Types one character; gives the Name of the record the search moved to, or NotFound
    // when it found none. Fails when that is not what Expected says.
    std::string Type(char C, bool Expected) {
        FInput.TypeChar(C);
        if (FEdit->GetLocateResult() != Expected)
            throw std::runtime_error("The locate edit found " +
                                     std::string(Expected ? "no record" : "a record") + " for '" +
                                     FEdit->GetText() + "'");
        return Expected ? FTable->FieldByName("Name")->GetAsString() : NotFound;
    }
    // Empties the edit for the next name.
    void Clear() { FEdit->SetText(""); }

  private:
    std::unique_ptr<platform::TForm> FForm = std::make_unique<platform::TForm>(nullptr);
    platform::TInput FInput{*FForm};
    platform::TTable* FTable = nullptr;
    varn::TDBLocateEdit* FEdit = nullptr;
};

// Types Text from an empty edit in each iteration, beside the bare engine finding the first
// record that begins with each prefix of Text in turn (or none, where no name has it); the
// times are per keystroke. Each keystroke is also timed alone on both sides, and the
// slowest keystroke's medians are a figure of their own.
void BM_TypeText(benchmark::State& State, TEngineKind Kind, const std::string& Text) {
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(Kind);
        TSearchForm Form(Engine);
        std::unique_ptr<TBareLocator> Bare = Engine.Held().Locator(true);
        // Which prefixes some name has, asked once beforehand; both sides must agree.
        std::vector<bool> Exists;
        for (size_t Typed = 1; Typed <= Text.size(); ++Typed) {
            uint64_t Ignored = 0;
            Exists.push_back(Bare->Find(Text.substr(0, Typed), Ignored));
        }
        std::vector<std::vector<double>> VarnKeys(Text.size()), BareKeys(Text.size());
        const std::string Operation = "type '" + Text + "' letter by letter";
        TPair Pair(State, Engine.Heading(), Operation + " (per keystroke)",
                   static_cast<int>(Text.size()));
        Pair.PauseBeforeEachSide(std::chrono::milliseconds(2));
        for (auto _ : State) {
            Form.Clear();
            Pair.Run(
                [&](uint64_t& Sum) {
                    for (size_t I = 0; I < Text.size(); ++I)
                        TimeInto(VarnKeys[I], [&] { Fold(Sum, Form.Type(Text[I], Exists[I])); });
                },
                [&](uint64_t& Sum) {
                    for (size_t I = 0; I < Text.size(); ++I)
                        TimeInto(BareKeys[I], [&] {
                            if (Bare->Find(Text.substr(0, I + 1), Sum) != Exists[I])
                                throw std::runtime_error("The bare search changed its mind");
                            if (!Exists[I])
                                Fold(Sum, NotFound);
                        });
                });
        }
        RecordSlowestKeystroke(Engine.Heading(), Operation, Text, VarnKeys, BareKeys);
    });
}

void RegisterBenchmarks(const std::string& Engine, TEngineKind Kind) {
    // Names early, midway and late in the alphabet; then texts that no name begins with
    // from their fifth letter on, and from their first. A fixed count of texts typed, so
    // that the median stands on several even where one text takes a second.
    for (const char* Text : {"Benson", "Morley", "Wilton", "Bensqx", "Xanter"})
        RegisterTimed(Engine + "/BM_TypeText/" + Text, BM_TypeText, Kind, std::string(Text))
            ->Iterations(100);
}

}  // namespace

}  // namespace varnbench

int main(int argc, char** argv) {
    using namespace varnbench;
    return RunBenchmarkProgram(
        argc, argv, [](bool WithPostgres) { ForEachEngine(WithPostgres, RegisterBenchmarks); },
        "TDBLocateEdit typing beside the bare engine's search, same run");
}
