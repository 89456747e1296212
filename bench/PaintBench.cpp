// Frames of a data grid over the large table, painted into an off-screen 1280x800 image
// on SQLite: after a page down, after a title click (re-sort and repaint) and after each
// keystroke of an incremental search. Each frame (the user's action, the grid reading the
// records it shows, and the painting) is timed beside the bare SQLite C API reading the
// same rows; the painting's own share and the memory growth are reported beside them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareEngine.h"
#include "BenchSupport.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/Input.h"
#include "platform/data/DBTables.h"
#include "platform/window/Application.h"
#include "platform/window/QtCanvas.h"
#include "support/GridDriving.h"
#include "varn/locateedit/DBLocateEdit.h"
#include "varn/titlesort/DBGridTitleSort.h"

namespace varnbench {

namespace {

// The byte range of every Name that begins with Prefix in any letter case: from the prefix
// in capitals to the prefix in small letters with its last byte raised.
std::pair<std::string, std::string> CaseFoldedRange(const std::string& Prefix) {
    std::string Low = Prefix, High = Prefix;
    for (char& C : Low)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    for (char& C : High)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    High.back() = static_cast<char>(High.back() + 1);
    return {Low, High};
}

// A LIKE pattern (escape character '\\') for the texts beginning with Prefix.
std::string LikePrefixPattern(const std::string& Prefix) {
    std::string Pattern;
    for (char C : Prefix) {
        if (C == '%' || C == '_' || C == '\\')
            Pattern += '\\';
        Pattern += C;
    }
    return Pattern + "%";
}

constexpr int FrameWidth = 1280;
constexpr int FrameHeight = 800;
constexpr int NameColumn = 1;  // of SelectList

// The application's window: a locate edit above a data grid over the large table, and a
// title sort on the grid's titles; painted into one image kept for the run.
class TGridWindow {
  public:
    explicit TGridWindow(const TBareEngine& Engine) {
        FForm->SetBounds(0, 0, FrameWidth, FrameHeight);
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
        FGrid = new platform::TDBGrid(FForm.get());
        FGrid->SetParent(FForm.get());
        FGrid->SetBounds(0, 40, FrameWidth, FrameHeight - 40);
        FGrid->SetDataSource(Source);
        FTitleSort = new varn::TDBGridTitleSort(FForm.get());
        FTitleSort->RegisterGrid(FGrid);
        FGrid->OnTitleClick = [this](platform::TColumn* Column) { FTitleSort->Execute(Column); };
    }
    TGridWindow(const TGridWindow&) = delete;
    TGridWindow& operator=(const TGridWindow&) = delete;

    platform::TTable& Table() { return *FTable; }
    platform::TDBGrid& Grid() const { return *FGrid; }
    platform::TInput& Input() { return FInput; }
    varn::TDBLocateEdit& Edit() { return *FEdit; }

    // Paints the whole window, and keeps the time it took.
    void Paint() {
        auto Start = Clock::now();
        {
            QPainter Painter(&FImage);
            platform::TQtCanvas Canvas(Painter, FrameWidth, FrameHeight);
            FForm->PaintForm(Canvas);
        }
        FPaintSeconds.push_back(std::chrono::duration<double>(Clock::now() - Start).count());
    }
    // Folds the Name of every record the grid shows, top to bottom.
    void FoldShown(uint64_t& Sum) const {
        for (int Row = 0; Row < FGrid->VisibleRecordCount(); ++Row)
            Fold(Sum, FGrid->DisplayText(NameColumn, Row));
    }
    // The title cell of a field's column, as a point of the window.
    platform::TPoint TitleOf(const std::string& FieldName) const {
        return testing_support::TitleCentre(*FGrid, FieldName);
    }
    // The median painting time per frame so far, in microseconds.
    double PaintMicroseconds() const { return Median(FPaintSeconds) * 1e6; }

  private:
    std::unique_ptr<platform::TForm> FForm = std::make_unique<platform::TForm>(nullptr);
    platform::TInput FInput{*FForm};
    platform::TTable* FTable = nullptr;
    varn::TDBLocateEdit* FEdit = nullptr;
    platform::TDBGrid* FGrid = nullptr;
    varn::TDBGridTitleSort* FTitleSort = nullptr;
    QImage FImage{FrameWidth, FrameHeight, QImage::Format_RGB32};
    std::vector<double> FPaintSeconds;
};

// The bare side's own statements on the large table's file.
class TBareFile {
  public:
    TBareFile() {
        const std::string& Path = TLargeDbFile::Get().Path();
        if (sqlite3_open_v2(Path.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("Cannot open " + Path);
    }
    ~TBareFile() {
        for (sqlite3_stmt* Statement : FStatements)
            sqlite3_finalize(Statement);
        sqlite3_close(FDb);
    }
    TBareFile(const TBareFile&) = delete;
    TBareFile& operator=(const TBareFile&) = delete;

    sqlite3_stmt* Prepare(const std::string& Sql) {
        sqlite3_stmt* Statement = nullptr;
        if (sqlite3_prepare_v2(FDb, Sql.c_str(), -1, &Statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(Sql + ": " + sqlite3_errmsg(FDb));
        FStatements.push_back(Statement);
        return Statement;
    }
    // Steps Statement through its rows, reading every column of each and folding its Name.
    static void ReadRows(sqlite3_stmt* Statement, uint64_t& Sum) {
        int64_t Sink = 0;
        while (sqlite3_step(Statement) == SQLITE_ROW) {
            for (int C = 0; C < sqlite3_column_count(Statement); ++C)
                if (sqlite3_column_type(Statement, C) == SQLITE_TEXT)
                    Sink += sqlite3_column_bytes(Statement, C);
                else
                    Sink += sqlite3_column_int64(Statement, C);
            auto* Name = reinterpret_cast<const char*>(sqlite3_column_text(Statement, NameColumn));
            Fold(Sum, std::string(Name, static_cast<size_t>(sqlite3_column_bytes(Statement, NameColumn))));
        }
        benchmark::DoNotOptimize(Sink);
        sqlite3_reset(Statement);
    }

  private:
    sqlite3* FDb = nullptr;
    std::vector<sqlite3_stmt*> FStatements;
};

void ReportFrame(benchmark::State& State, const TGridWindow& Window, const TMemoryProbe& Probe) {
    State.counters["paint_us"] = Window.PaintMicroseconds();
    State.counters["growth_MiB"] = Probe.GrowthMiB();
    State.counters["rows_shown"] = Window.Grid().VisibleRecordCount();
}

// Page down in the grid, the grid focused, from the first record in Name order on: the
// bare side steps its ordered statement on by a page.
void BM_PageDown(benchmark::State& State) {
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(ekSQLite);
        TGridWindow Window(Engine);
        Window.Input().ClickOn(Window.Grid());
        Window.Table().First();
        Window.Paint();
        int Page = Window.Grid().VisibleRecordCount();
        std::unique_ptr<TBareScroller> Bare = Engine.Held().Scroller(R"("Name", "Id")");
        // The grid keeps the current record on its last row: after the first page down it
        // shows the records from the second on.
        uint64_t Skipped = 0;
        Bare->Next(1, Skipped);
        TMemoryProbe Probe;
        {
            TPair Pair(State, Engine.Heading(), "page down and paint the grid (per frame)");
            for (auto _ : State)
                Pair.Run(
                    [&](uint64_t& Sum) {
                        Window.Input().Press(platform::VK_NEXT);
                        Window.Paint();
                        Window.FoldShown(Sum);
                    },
                    [&](uint64_t& Sum) {
                        if (!Bare->Next(Page, Sum))
                            throw std::runtime_error("The table ended");
                    });
        }
        ReportFrame(State, Window, Probe);
    });
}

// A click on the Name title of the grid in Id order, and on the Id title in Name order, in
// turn; the record current before the click is the new order's first, so the grid shows
// the new order's first page. The bare side reads that page with a statement made for it.
void BM_TitleClick(benchmark::State& State) {
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(ekSQLite);
        TGridWindow Window(Engine);
        platform::TTable& Table = Window.Table();
        Table.First();
        std::string FirstByName = Table.FieldByName("Id")->GetAsString();
        Window.Input().Click(Window.TitleOf("Id").X, Window.TitleOf("Id").Y);
        Table.First();
        std::string FirstById = Table.FieldByName("Id")->GetAsString();
        Window.Paint();
        int Page = Window.Grid().VisibleRecordCount();
        TMemoryProbe Probe;
        {
            TPair Pair(State, Engine.Heading(), "click a title: re-sort and paint (per frame)");
            bool ToName = true;
            for (auto _ : State) {
                // Only the work inside Run is timed.
                Table.Locate("Id", ToName ? FirstByName : FirstById, {});
                platform::TPoint Title = Window.TitleOf(ToName ? "Name" : "Id");
                Pair.Run(
                    [&](uint64_t& Sum) {
                        Window.Input().Click(Title.X, Title.Y);
                        Window.Paint();
                        Window.FoldShown(Sum);
                    },
                    [&](uint64_t& Sum) {
                        Engine.Held().ReadFirst(ToName ? R"("Name", "Id")" : R"("Id")", Page, Sum);
                    });
                ToName = !ToName;
            }
        }
        ReportFrame(State, Window, Probe);
    });
}

// A name typed letter by letter into the locate edit above the grid, from the first
// record on: each keystroke finds the first name with the prefix typed and the grid shows
// it on its top row with the records after it. The bare side does that in one prepared
// statement: the rows from the first match of the prefix on.
void BM_LocateKeystrokes(benchmark::State& State, const std::string& Name) {
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(ekSQLite);
        TGridWindow Window(Engine);
        Window.Input().ClickOn(Window.Edit());
        Window.Table().First();
        Window.Paint();
        int Page = Window.Grid().VisibleRecordCount();
        TBareFile Bare;
        sqlite3_stmt* FromMatch = Bare.Prepare(
            std::string("SELECT ") + SelectList +
            R"( FROM people WHERE ("Name", "Id") >= (SELECT "Name", "Id" FROM people)"
            R"( WHERE "Name" >= ?1 AND "Name" < ?2 AND "Name" LIKE ?3 ESCAPE '\')"
            R"( ORDER BY "Name", "Id" LIMIT 1) ORDER BY "Name", "Id" LIMIT ?4)");
        TMemoryProbe Probe;
        {
            TPair Pair(State, Engine.Heading(),
                       "type '" + Name + "' into the locate edit and paint (per keystroke)",
                       static_cast<int>(Name.size()));
            for (auto _ : State) {
                Window.Edit().SetText("");
                Window.Table().First();
                Pair.Run(
                    [&](uint64_t& Sum) {
                        for (char C : Name) {
                            Window.Input().TypeChar(C);
                            Window.Paint();
                            Window.FoldShown(Sum);
                        }
                    },
                    [&](uint64_t& Sum) {
                        for (size_t Typed = 1; Typed <= Name.size(); ++Typed) {
                            std::string Prefix = Name.substr(0, Typed);
                            auto [Low, High] = CaseFoldedRange(Prefix);
                            std::string Pattern = LikePrefixPattern(Prefix);
                            sqlite3_bind_text(FromMatch, 1, Low.c_str(), -1, SQLITE_TRANSIENT);
                            sqlite3_bind_text(FromMatch, 2, High.c_str(), -1, SQLITE_TRANSIENT);
                            sqlite3_bind_text(FromMatch, 3, Pattern.c_str(), -1, SQLITE_TRANSIENT);
                            sqlite3_bind_int(FromMatch, 4, Page);
                            TBareFile::ReadRows(FromMatch, Sum);
                        }
                    });
            }
        }
        ReportFrame(State, Window, Probe);
    });
}

void RegisterBenchmarks() {
    RegisterTimed("SQLite/BM_PageDown", BM_PageDown)->Iterations(300);
    RegisterTimed("SQLite/BM_TitleClick", BM_TitleClick)->Iterations(40);
    for (const char* Name : {"Benson", "Morley", "Wilton"})
        RegisterTimed(std::string("SQLite/BM_LocateKeystrokes/") + Name, BM_LocateKeystrokes,
                      std::string(Name))
            ->Iterations(30);
}

}  // namespace

}  // namespace varnbench

int main(int argc, char** argv) {
    using namespace varnbench;
    // Pictures without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return RunBenchmarkProgram(
        argc, argv,
        [](bool) {
            platform::Application()->Initialize();
            RegisterBenchmarks();
        },
        "Data grid frames painted at 1280x800 beside the bare engine reading the rows");
}
