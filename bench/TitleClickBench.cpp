// Re-sorting and paging a data grid as a user does it: clicks on the titles of a grid 30
// rows tall, through the input layer and a title sort component, and Ctrl+End, on the
// large table on SQLite and, when VARN_PG_CONNINFO names a server, on PostgreSQL. Each is
// timed with the grid's 30 rows beside the bare engine reading the same rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareEngine.h"
#include "BenchSupport.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/Input.h"
#include "platform/data/DBTables.h"
#include "varn/titlesort/DBGridTitleSort.h"

namespace varnbench {

namespace {

constexpr int ShownRecords = 30;

// A form with a grid of the columns Id, Name and City over the large table, tall enough for
// 30 records, whose title clicks go to a title sort component.
class TGridForm {
  public:
    explicit TGridForm(const TBareEngine& Engine) {
        FForm->SetBounds(0, 0, 900, 1200);
        FTable = new platform::TTable(FForm.get());
        FTable->SetDatabaseName(Engine.DatabaseName());
        FTable->SetTableName("people");
        FTable->Open();
        auto* Source = new platform::TDataSource(FForm.get());
        Source->SetDataSet(FTable);
        FGrid = new platform::TDBGrid(FForm.get());
        FGrid->SetParent(FForm.get());
        for (const char* Field : {"Id", "Name", "City"})
            FGrid->GetColumns()->Add()->SetFieldName(Field);
        FGrid->SetDataSource(Source);
        FitRecords(ShownRecords);
        FSort = new varn::TDBGridTitleSort(FForm.get());
        FGrid->OnTitleClick = [this](platform::TColumn* Column) { FSort->Execute(Column); };
        FInput.ClickOn(*FGrid);
    }
    TGridForm(const TGridForm&) = delete;
    TGridForm& operator=(const TGridForm&) = delete;

    platform::TTable& Table() { return *FTable; }

    // Puts the table in order From on the record that comes first in order To, shown in
    // the grid's top row.
    void StandOnFirstOf(const std::string& To, const std::string& From) {
        FTable->SetIndexFieldNames(To);
        FTable->First();
        FTable->SetIndexFieldNames(From);
        if (FGrid->ActiveRecord() != 0)
            throw std::runtime_error("The current record is not in the grid's top row");
    }

    // Clicks the title of a column, with Ctrl held to add it to the order.
    void ClickTitle(const std::string& FieldName, bool AddToOrder) {
        platform::TDBGridColumns* Columns = FGrid->GetColumns();
        for (int I = 0; I < Columns->Count(); ++I) {
            if (Columns->GetColumn(I)->GetFieldName() != FieldName)
                continue;
            platform::TRect Cell = FGrid->CellRect(I + 1, 0);
            platform::TPoint Centre =
                FGrid->ClientToForm({(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
            FInput.Click(
                Centre.X, Centre.Y,
                AddToOrder ? platform::TShiftState{platform::ssCtrl} : platform::TShiftState{});
            return;
        }
        throw std::runtime_error("No column " + FieldName);
    }

    void Press(platform::Word Key, platform::TShiftState Shift) { FInput.Press(Key, Shift); }

    // Folds the Name of every record the grid shows, top to bottom.
    void FoldShown(uint64_t& Sum) const {
        if (FGrid->VisibleRecordCount() != ShownRecords)
            throw std::runtime_error("The grid shows " +
                                     std::to_string(FGrid->VisibleRecordCount()) + " records");
        for (int Row = 0; Row < ShownRecords; ++Row)
            Fold(Sum, FGrid->DisplayText(1, Row));
    }

  private:
    // Grows the grid row by row until it shows Count records.
    void FitRecords(int Count) {
        int Height = FGrid->GetDefaultRowHeight() * (Count + 1);
        FGrid->SetBounds(8, 8, 800, Height);
        while (FGrid->VisibleRecordCount() < Count) {
            Height += 2;
            FGrid->SetBounds(8, 8, 800, Height);
        }
        if (FGrid->VisibleRecordCount() != Count)
            throw std::runtime_error("The grid cannot be fitted to 30 records");
    }

    std::unique_ptr<platform::TForm> FForm = std::make_unique<platform::TForm>(nullptr);
    platform::TInput FInput{*FForm};
    platform::TTable* FTable = nullptr;
    platform::TDBGrid* FGrid = nullptr;
    varn::TDBGridTitleSort* FSort = nullptr;
};

// A title click that re-sorts the table, with the grid then showing the first 30 records
// of the new order (the current record comes first in it), beside the bare engine reading
// those 30 rows in that order. Arg 0: a click on Name in primary key order; Arg 1: a
// Ctrl+click on Name in City order, for City;Name (City can be NULL).
void BM_TitleClick(benchmark::State& State, TEngineKind Kind) {
    const bool TwoFields = State.range(0) != 0;
    const std::string From = TwoFields ? "City" : "";
    const std::string To = TwoFields ? "City;Name" : "Name";
    const std::string BareOrder = TwoFields ? R"("City", "Name", "Id")" : R"("Name", "Id")";
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(Kind);
        TGridForm Form(Engine);
        TPair Pair(State, Engine.Heading(),
                   TwoFields ? "title Ctrl+click for City;Name + 30 rows shown"
                             : "title click on Name + 30 rows shown");
        for (auto _ : State) {
            Form.StandOnFirstOf(To, From);
            Pair.Run(
                [&](uint64_t& Sum) {
                    Form.ClickTitle("Name", TwoFields);
                    if (Form.Table().GetIndexFieldNames() != To)
                        throw std::runtime_error("The click ordered by " +
                                                 Form.Table().GetIndexFieldNames());
                    Form.FoldShown(Sum);
                },
                [&](uint64_t& Sum) { Engine.Held().ReadFirst(BareOrder, ShownRecords, Sum); });
        }
    });
}

// Ctrl+End on the grid from the first record in primary key order, the grid then showing
// the last 30 records, beside the bare engine reading them (from the end, backwards).
void BM_CtrlEnd(benchmark::State& State, TEngineKind Kind) {
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(Kind);
        TGridForm Form(Engine);
        TPair Pair(State, Engine.Heading(), "Ctrl+End + 30 rows shown");
        for (auto _ : State) {
            Form.Press(platform::VK_HOME, {platform::ssCtrl});
            Pair.Run(
                [&](uint64_t& Sum) {
                    Form.Press(platform::VK_END, {platform::ssCtrl});
                    Form.FoldShown(Sum);
                },
                [&](uint64_t& Sum) { Engine.Held().ReadLast(R"("Id")", ShownRecords, Sum); });
        }
    });
}

void RegisterBenchmarks(const std::string& Engine, TEngineKind Kind) {
    RegisterTimed(Engine + "/BM_TitleClick", BM_TitleClick, Kind)
        ->Arg(0)
        ->Arg(1)
        ->Iterations(Kind == ekSQLite ? 60 : 20);
    RegisterTimed(Engine + "/BM_CtrlEnd", BM_CtrlEnd, Kind)->Iterations(Kind == ekSQLite ? 60 : 20);
}

}  // namespace

}  // namespace varnbench

int main(int argc, char** argv) {
    using namespace varnbench;
    return RunBenchmarkProgram(
        argc, argv, [](bool WithPostgres) { ForEachEngine(WithPostgres, RegisterBenchmarks); },
        "Title clicks and Ctrl+End on a data grid beside the bare engine, same run");
}
