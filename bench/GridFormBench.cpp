// A person's form over the large table: a locate edit on Name, a sort combo box and a data
// grid 30 records tall whose title clicks re-sort the table, all on one data source. Each
// action a user takes in it is timed through the input layer with every control attached,
// on a connection held by the application and on a new connection, beside the bare engine
// reading the 30 rows the grid ends up showing. SQLite and, when VARN_PG_CONNINFO names a
// server, PostgreSQL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareEngine.h"
#include "BenchSupport.h"
#include "platform/controls/DBGrids.h"
#include "support/GridDriving.h"
#include "platform/controls/Input.h"
#include "platform/data/DBEngine.h"
#include "platform/data/DBTables.h"
#include "varn/locateedit/DBLocateEdit.h"
#include "varn/sortcombo/DBSortComboBox.h"
#include "varn/titlesort/DBGridTitleSort.h"

namespace varnbench {

namespace {

constexpr int ShownRecords = 30;
constexpr int NameColumn = 1;  // of the grid's default columns: Id, Name, ...

// The form, its table closed until Open.
class TPeopleForm {
  public:
    explicit TPeopleForm(const TBareEngine& Engine) {
        FForm->SetBounds(0, 0, 1200, 1200);
        FTable = new platform::TTable(FForm.get());
        FTable->SetDatabaseName(Engine.DatabaseName());
        FTable->SetTableName("people");
        auto* Source = new platform::TDataSource(FForm.get());
        Source->SetDataSet(FTable);
        FEdit = new varn::TDBLocateEdit(FForm.get());
        FEdit->SetParent(FForm.get());
        FEdit->SetBounds(8, 8, 200, 24);
        FEdit->SetDataSource(Source);
        FEdit->SetDataField("Name");
        FCombo = new varn::TDBSortComboBox(FForm.get());
        FCombo->SetParent(FForm.get());
        FCombo->SetBounds(216, 8, 200, 24);
        FCombo->SetDataSource(Source);
        FGrid = new platform::TDBGrid(FForm.get());
        FGrid->SetParent(FForm.get());
        FGrid->SetDataSource(Source);
        FitRecords(ShownRecords);
        FSort = new varn::TDBGridTitleSort(FForm.get());
        FGrid->OnTitleClick = [this](platform::TColumn* Column) { FSort->Execute(Column); };
    }
    TPeopleForm(const TPeopleForm&) = delete;
    TPeopleForm& operator=(const TPeopleForm&) = delete;

    platform::TTable& Table() { return *FTable; }

    // Opens the table in Order on its first record.
    void Open(const std::string& Order) {
        FTable->SetIndexFieldNames(Order);
        FTable->Open();
    }

    // Puts the table in Order on its first record, in the grid's top row, typing into an
    // empty locate edit.
    void StartOver(const std::string& Order) {
        FEdit->SetText("");
        if (!FTable->GetActive())
            Open(Order);
        FTable->SetIndexFieldNames(Order);
        FTable->First();
        if (FGrid->ActiveRecord() != 0)
            throw std::runtime_error("The first record is not in the grid's top row");
        FInput.ClickOn(*FEdit);
    }

    // Types one character into the locate edit; it must find a record, or none where Found
    // says so.
    void Type(char C, bool Found = true) {
        FInput.TypeChar(C);
        if (FEdit->GetLocateResult() != Found)
            throw std::runtime_error("The locate edit found " +
                                     std::string(Found ? "no record" : "a record") + " for '" +
                                     FEdit->GetText() + "'");
    }

    // Picks an order in the sort combo box's list; where the list offers single fields only
    // (a server table), the order is written into the box and applied with Return.
    void PickOrder(const std::string& Order) {
        FInput.OpenList(*FCombo);
        int Index = FCombo->GetItems()->IndexOf(Order);
        if (Index >= 0) {
            FInput.PickListItem(*FCombo, Index);
        } else {
            FCombo->SetDroppedDown(false);
            FCombo->SetFocus();
            FCombo->SetText(Order);
            FInput.Press(platform::VK_RETURN);
        }
        if (FTable->GetIndexFieldNames() != Order)
            throw std::runtime_error("The table is ordered by " + FTable->GetIndexFieldNames());
    }

    // Clicks the title of a column of the grid (with Ctrl: adds the field to the order).
    void ClickTitle(const std::string& FieldName, platform::TShiftState Shift = {}) {
        const platform::TPoint Centre = testing_support::TitleCentre(*FGrid, FieldName);
        FInput.Click(Centre.X, Centre.Y, Shift);
    }

    // A key pressed in the grid, which has the focus then (as after Tab).
    void PressInGrid(platform::Word Key, platform::TShiftState Shift) {
        FGrid->SetFocus();
        FInput.Press(Key, Shift);
    }

    // The current record's values of the fields of Order (names joined by ";") and of Id,
    // as SQL literals.
    std::string KeyLiterals(const std::string& Order) const {
        std::string Key;
        std::string Names = Order + ";Id";
        for (size_t Start = 0, End; Start < Names.size(); Start = End + 1) {
            End = std::min(Names.find(';', Start), Names.size());
            platform::TField* Field = FTable->FieldByName(Names.substr(Start, End - Start));
            std::string Text = Field->GetAsString();
            if (Field->GetDataType() == platform::ftString) {
                for (size_t At = Text.find('\''); At != std::string::npos;
                     At = Text.find('\'', At + 2))
                    Text.insert(At, 1, '\'');
                Text = "'" + Text + "'";
            }
            Key += (Key.empty() ? "" : ", ") + Text;
        }
        return Key;
    }

    // Folds the Name of every record the grid shows, top to bottom.
    void FoldShown(uint64_t& Sum) const {
        if (FGrid->VisibleRecordCount() != ShownRecords)
            throw std::runtime_error("The grid shows " +
                                     std::to_string(FGrid->VisibleRecordCount()) + " records");
        for (int Row = 0; Row < ShownRecords; ++Row)
            Fold(Sum, FGrid->DisplayText(NameColumn, Row));
    }

  private:
    // Makes the grid tall enough for Count records: grown row by row on the table opened
    // by the first form (before any timing), the height kept for the forms after it.
    void FitRecords(int Count) {
        static int Fitted = 0;
        if (Fitted > 0) {
            FGrid->SetBounds(8, 40, 1100, Fitted);
            return;
        }
        FTable->Open();
        Fitted = testing_support::FitToRecords(*FGrid, Count, 8, 40, 1100);
        FTable->Close();
    }

    std::unique_ptr<platform::TForm> FForm = std::make_unique<platform::TForm>(nullptr);
    platform::TInput FInput{*FForm};
    platform::TTable* FTable = nullptr;
    varn::TDBLocateEdit* FEdit = nullptr;
    varn::TDBSortComboBox* FCombo = nullptr;
    platform::TDBGrid* FGrid = nullptr;
    varn::TDBGridTitleSort* FSort = nullptr;
};

// Where the benchmark's connections come from: held (Arg 1: one form and one bare connection
// for the whole run, the application keeping its connection) or new (Arg 0: each round
// opens a new form on a new connection, and the bare side a new connection). Before each
// round's timed action, untimed, both show the first 30 records of the order the form
// starts in.
class TRounds {
  public:
    TRounds(TBareEngine& Engine, bool Held, std::string Order, std::string BareOrder)
        : FEngine(Engine),
          FHeld(Held),
          FOrder(std::move(Order)),
          FBareOrder(std::move(BareOrder)) {
        if (Held) {
            FForm = std::make_unique<TPeopleForm>(Engine);
            FBare = Engine.Connect();
        }
    }
    void Start() {
        if (!FHeld) {
            FForm.reset();
            FBare.reset();
            FForm = std::make_unique<TPeopleForm>(FEngine);
            FBare = FEngine.Connect();
        }
        FForm->StartOver(FOrder);
        uint64_t Ignored = 0;
        FBare->ReadFirst(FBareOrder, ShownRecords, Ignored);
    }
    TPeopleForm& Form() { return *FForm; }
    TBareConnection& Bare() { return *FBare; }
    std::string Suffix() const { return FHeld ? " (connection held)" : " (new connection)"; }

  private:
    TBareEngine& FEngine;
    bool FHeld;
    std::string FOrder;
    std::string FBareOrder;
    std::unique_ptr<TPeopleForm> FForm;
    std::unique_ptr<TBareConnection> FBare;
};

// Opening the form's table (the form itself made untimed): the grid shows the first 30
// records, beside the bare engine reading them (on a new connection for Arg 0, as the form
// makes one then).
void BM_Open(benchmark::State& State, TEngineKind Kind) {
    const bool Held = State.range(0) != 0;
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(Kind);
        std::shared_ptr<platform::engine::Connection> Kept =
            Held ? platform::ConnectDatabase(Engine.DatabaseName()) : nullptr;
        std::unique_ptr<TBareConnection> BareHeld = Held ? Engine.Connect() : nullptr;
        TPair Pair(State, Engine.Heading(),
                   std::string("open + first 30 rows") +
                       (Held ? " (connection held)" : " (new connection)"));
        for (auto _ : State) {
            auto Form = std::make_unique<TPeopleForm>(Engine);
            std::unique_ptr<TBareConnection> Bare;
            Pair.Run(
                [&](uint64_t& Sum) {
                    Form->Open("");
                    Form->FoldShown(Sum);
                },
                [&](uint64_t& Sum) {
                    if (!Held)
                        Bare = Engine.Connect();
                    (Held ? *BareHeld : *Bare).ReadFirst(R"("Id")", ShownRecords, Sum);
                });
        }
    });
}

// How the person orders the table: in the sort combo box's list (City;Name, from primary
// key order), with a click on the Name title (Name, from primary key order), or with a
// Ctrl+click on it (City;Name, from City order, standing on the record that comes first by
// City;Name, so that both screens after the click are the new order's first).
enum TOrdering { orSortCombo, orTitleClick, orTitleCtrlClick };

// An order chosen, then Ctrl+Home in the grid, which shows the first 30 records of the
// order; the bare engine reads those rows. First arg 1: the connection held; 0: a new one.
// Second arg 1: both sides show each screen the person sees, the grid's 30 rows after the
// new order (the current record, the first of the order the form started in, in the top
// row, and the 29 after it) and after Ctrl+Home, the bare engine reading both; 0: the bare
// engine reads the last screen alone.
void BM_OrderCtrlHome(benchmark::State& State, TEngineKind Kind, TOrdering Ordering) {
    const bool Held = State.range(0) != 0;
    const bool EveryScreen = State.range(1) != 0;
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(Kind);
        const bool FromCity = Ordering == orTitleCtrlClick;
        TRounds Rounds(Engine, Held, FromCity ? "City" : "", FromCity ? R"("City", "Id")" : R"("Id")");
        const std::string Order = Ordering == orTitleClick ? "Name" : "City;Name";
        const std::string BareOrder =
            Ordering == orTitleClick ? R"("Name", "Id")" : R"("City", "Name", "Id")";
        const char* Action[] = {"order City;Name in the sort combo",
                                "click the Name title",
                                "Ctrl+click the Name title in City order"};
        TPair Pair(State, Engine.Heading(),
                   std::string(Action[Ordering]) + " + Ctrl+Home + 30 rows" + Rounds.Suffix() +
                       (EveryScreen ? ", bare shows both screens" : ", bare shows the last"));
        std::string FirstByOrder;  // Id of the record that comes first in Order
        for (auto _ : State) {
            Rounds.Start();
            if (FromCity && FirstByOrder.empty()) {
                platform::TTable& Table = Rounds.Form().Table();
                Table.SetIndexFieldNames(Order);
                Table.First();
                FirstByOrder = Table.FieldByName("Id")->GetAsString();
                Rounds.Start();  // a new round's form, on a new connection
            }
            if (FromCity && !Rounds.Form().Table().Locate("Id", FirstByOrder, {}))
                throw std::runtime_error("No record " + FirstByOrder);
            // The record the form stands on (the first of the order it started in), whose
            // values the bare side holds as it shows them (City may be null when FromCity).
            const std::string Key = FromCity ? "" : Rounds.Form().KeyLiterals(Order);
            Pair.Run(
                [&](uint64_t& Sum) {
                    TPeopleForm& Form = Rounds.Form();
                    if (Ordering == orSortCombo)
                        Form.PickOrder(Order);
                    else
                        Form.ClickTitle("Name", Ordering == orTitleCtrlClick
                                                    ? platform::TShiftState{platform::ssCtrl}
                                                    : platform::TShiftState{});
                    if (Form.Table().GetIndexFieldNames() != Order)
                        throw std::runtime_error("Ordered by " +
                                                 Form.Table().GetIndexFieldNames());
                    if (EveryScreen)
                        Form.FoldShown(Sum);
                    Form.PressInGrid(platform::VK_HOME, {platform::ssCtrl});
                    Form.FoldShown(Sum);
                },
                [&](uint64_t& Sum) {
                    if (EveryScreen && FromCity)
                        Rounds.Bare().ReadFirst(BareOrder, ShownRecords, Sum);
                    else if (EveryScreen)
                        Rounds.Bare().ReadFromRecord(BareOrder, Key, ShownRecords, Sum);
                    Rounds.Bare().ReadFirst(BareOrder, ShownRecords, Sum);
                });
        }
    });
}

void BM_SortComboCtrlHome(benchmark::State& State, TEngineKind Kind) {
    BM_OrderCtrlHome(State, Kind, orSortCombo);
}

void BM_TitleClickCtrlHome(benchmark::State& State, TEngineKind Kind) {
    BM_OrderCtrlHome(State, Kind, orTitleClick);
}

void BM_TitleCtrlClickCtrlHome(benchmark::State& State, TEngineKind Kind) {
    BM_OrderCtrlHome(State, Kind, orTitleCtrlClick);
}

// Page Down three times in the grid from the first record, past the records its first read
// brought: the grid keeps the current record in its last row, so that it shows the records
// from the second on, then the 30 after them twice. The bare engine steps one statement on
// through the same rows (on PostgreSQL a cursor fetched from), folding each screen.
void BM_PageDown3(benchmark::State& State, TEngineKind Kind) {
    const bool Held = State.range(0) != 0;
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(Kind);
        TRounds Rounds(Engine, Held, "", R"("Id")");
        TPair Pair(State, Engine.Heading(), "Page Down x3, 30 rows each" + Rounds.Suffix());
        for (auto _ : State) {
            Rounds.Start();
            Pair.Run(
                [&](uint64_t& Sum) {
                    for (int Press = 0; Press < 3; ++Press) {
                        Rounds.Form().PressInGrid(platform::VK_NEXT, {});
                        Rounds.Form().FoldShown(Sum);
                    }
                },
                [&](uint64_t& Sum) {
                    std::unique_ptr<TBareScroller> Scroller = Rounds.Bare().Scroller(R"("Id")");
                    uint64_t FirstRow = 0;
                    bool More = Scroller->Next(1, FirstRow);
                    for (int Press = 0; More && Press < 3; ++Press)
                        More = Scroller->Next(ShownRecords, Sum);
                    if (!More)
                        throw std::runtime_error("The table ended");
                });
        }
    });
}

// Ctrl+End in the grid from the first record: the grid shows the last 30 records, beside the
// bare engine reading them from the end.
void BM_CtrlEnd(benchmark::State& State, TEngineKind Kind) {
    const bool Held = State.range(0) != 0;
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(Kind);
        TRounds Rounds(Engine, Held, "", R"("Id")");
        TPair Pair(State, Engine.Heading(), "Ctrl+End + last 30 rows" + Rounds.Suffix());
        for (auto _ : State) {
            Rounds.Start();
            Pair.Run(
                [&](uint64_t& Sum) {
                    Rounds.Form().PressInGrid(platform::VK_END, {platform::ssCtrl});
                    Rounds.Form().FoldShown(Sum);
                },
                [&](uint64_t& Sum) { Rounds.Bare().ReadLast(R"("Id")", ShownRecords, Sum); });
        }
    });
}

// Types Text into the locate edit from an empty edit, the table in Name order, the grid
// showing the record found in
// its top row and the 29 after it at each keystroke, beside the bare engine's search (the
// skip scan of LocateEditBench) reading the same 30 rows for each prefix. Per keystroke;
// each keystroke is also timed alone, and the slowest one is a figure of its own.
void BM_TypeText(benchmark::State& State, TEngineKind Kind, const std::string& Text) {
    const bool Held = State.range(0) != 0;
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(Kind);
        TRounds Rounds(Engine, Held, "Name", R"("Name", "Id")");
        // Which prefixes some name has, asked once beforehand. Where none has it, the grid
        // goes on showing what it showed, and neither side folds a screen.
        std::vector<bool> Exists;
        {
            std::unique_ptr<TBareConnection> Asking = Engine.Connect();
            std::unique_ptr<TBareLocator> Asked = Asking->Locator(true, 1);
            for (size_t Typed = 1; Typed <= Text.size(); ++Typed) {
                uint64_t Ignored = 0;
                Exists.push_back(Asked->Find(Text.substr(0, Typed), Ignored));
            }
        }
        std::vector<std::vector<double>> VarnKeys(Text.size()), BareKeys(Text.size());
        const std::string Operation = "type '" + Text + "'" + Rounds.Suffix();
        TPair Pair(State, Engine.Heading(), Operation + ", per keystroke",
                   static_cast<int>(Text.size()));
        Pair.PauseBeforeEachSide(std::chrono::milliseconds(2));
        for (auto _ : State) {
            Rounds.Start();
            std::unique_ptr<TBareLocator> Bare = Rounds.Bare().Locator(true, ShownRecords);
            Pair.Run(
                [&](uint64_t& Sum) {
                    for (size_t I = 0; I < Text.size(); ++I)
                        TimeInto(VarnKeys[I], [&] {
                            Rounds.Form().Type(Text[I], Exists[I]);
                            if (Exists[I])
                                Rounds.Form().FoldShown(Sum);
                        });
                },
                [&](uint64_t& Sum) {
                    for (size_t I = 0; I < Text.size(); ++I)
                        TimeInto(BareKeys[I], [&] {
                            if (Bare->Find(Text.substr(0, I + 1), Sum) != Exists[I])
                                throw std::runtime_error("The bare search changed its mind");
                        });
                });
        }
        RecordSlowestKeystroke(Engine.Heading(), Operation, Text, VarnKeys, BareKeys);
    });
}

void RegisterBenchmarks(const std::string& Engine, TEngineKind Kind) {
    const int Rounds = Kind == ekSQLite ? 40 : 20;
    auto Both = [](benchmark::internal::Benchmark* Benchmark) { Benchmark->Arg(1)->Arg(0); };
    RegisterTimed(Engine + "/BM_Open", BM_Open, Kind)->Apply(Both)->Iterations(Rounds);
    auto BothAndScreens = [](benchmark::internal::Benchmark* Benchmark) {
        Benchmark->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1});
    };
    RegisterTimed(Engine + "/BM_SortComboCtrlHome", BM_SortComboCtrlHome, Kind)
        ->Apply(BothAndScreens)
        ->Iterations(Rounds);
    RegisterTimed(Engine + "/BM_TitleClickCtrlHome", BM_TitleClickCtrlHome, Kind)
        ->Apply(BothAndScreens)
        ->Iterations(Rounds);
    RegisterTimed(Engine + "/BM_TitleCtrlClickCtrlHome", BM_TitleCtrlClickCtrlHome, Kind)
        ->Apply(BothAndScreens)
        ->Iterations(Rounds);
    RegisterTimed(Engine + "/BM_CtrlEnd", BM_CtrlEnd, Kind)->Apply(Both)->Iterations(Rounds);
    RegisterTimed(Engine + "/BM_PageDown3", BM_PageDown3, Kind)->Apply(Both)->Iterations(Rounds);
    // Names early, midway and late in the alphabet; then texts that no name begins with
    // from their fifth letter on, and from their first.
    for (const char* Text : {"Benson", "Morley", "Wilton", "Bensqx", "Xanter"})
        RegisterTimed(Engine + "/BM_TypeText/" + Text, BM_TypeText, Kind, std::string(Text))
            ->Apply(Both)
            ->Iterations(Rounds);
}

}  // namespace

}  // namespace varnbench

int main(int argc, char** argv) {
    using namespace varnbench;
    // The grid shows every column's text; so does the bare side's screen.
    SetReadRowTexts(true);
    return RunBenchmarkProgram(
        argc, argv, [](bool WithPostgres) { ForEachEngine(WithPostgres, RegisterBenchmarks); },
        "A form with a grid, a locate edit and a sort combo box beside the bare engine, same run");
}
