// Speed and memory of filtered tables on the table of a million rows, on SQLite and, when
// VARN_PG_CONNINFO names a server, on PostgreSQL. Each operation of a TTable under a Filter
// is timed beside the bare engine's C API running the equivalent hand-written,
// parameterised WHERE, the two alternating within the same iterations.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareEngine.h"
#include "BenchSupport.h"
#include "PgConnection.h"
#include "platform/data/DBTables.h"

namespace varnbench {

namespace {

using platform::TTable;

// A filter as the application writes it, and the same condition as a programmer writes it
// for each engine by hand, with its parameters ("?n" for SQLite, "$n" for PostgreSQL).
struct TFilterCase {
    const char* Label;
    const char* Filter;
    const char* SQLiteWhere;
    const char* PostgresWhere;
    std::vector<std::string> Params;
};

const TFilterCase Cases[] = {
    {"UPPER(Name) STARTING WITH 'SM'",
     "UPPER(Name) STARTING WITH 'SM'",
     R"(upper("Name") LIKE ?1)",
     R"(upper("Name") LIKE $1)",
     {"SM%"}},
    {"City = 'Kelso' AND Visits > 10",
     "City = 'Kelso' AND Visits > 10",
     R"("City" = ?1 AND "Visits" > ?2)",
     R"("City" = $1 AND "Visits" > $2::int)",
     {"Kelso", "10"}},
    // No index can serve a search inside the names.
    {"Name CONTAINING 'ERS'",
     "Name CONTAINING 'ERS'",
     R"("Name" LIKE ?1)",
     R"("Name" ILIKE $1)",
     {"%ERS%"}},
};
const TFilterCase& CityCase = Cases[1];

// The bare side: the large table's rows that a hand-written WHERE selects, through the
// engine's C API with statements prepared once.
class TBareFilter {
  public:
    virtual ~TBareFilter() = default;
    // Reads the first Count rows of the condition in the order OrderBy.
    virtual void ReadFirst(const TFilterCase& Case, const std::string& OrderBy, int Count,
                           uint64_t& Sum) = 0;
    // Starts reading on through the condition's rows in the order OrderBy, standing on the
    // first.
    virtual void StartScroll(const TFilterCase& Case, const std::string& OrderBy,
                             uint64_t& Sum) = 0;
    // Reads on Count rows; false when the end came first.
    virtual bool ScrollOn(int Count, uint64_t& Sum) = 0;
};

class TBareSQLiteFilter : public TBareFilter {
  public:
    explicit TBareSQLiteFilter(const std::string& Path) {
        if (sqlite3_open_v2(Path.c_str(), &FDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("Cannot open " + Path);
    }
    ~TBareSQLiteFilter() override {
        for (auto& [Sql, Statement] : FStatements)
            sqlite3_finalize(Statement);
        sqlite3_close(FDb);
    }

    void ReadFirst(const TFilterCase& Case, const std::string& OrderBy, int Count,
                   uint64_t& Sum) override {
        sqlite3_stmt* Statement =
            Prepared(Case, " ORDER BY " + OrderBy + " LIMIT " + std::to_string(Count));
        while (Step(Statement))
            Fold(Sum, ReadRow(Statement));
        sqlite3_reset(Statement);
    }
    void StartScroll(const TFilterCase& Case, const std::string& OrderBy, uint64_t& Sum) override {
        if (FScroll != nullptr)
            sqlite3_reset(FScroll);
        FScroll = Prepared(Case, " ORDER BY " + OrderBy);
        if (Step(FScroll))
            Fold(Sum, ReadRow(FScroll));
    }
    bool ScrollOn(int Count, uint64_t& Sum) override {
        for (int I = 0; I < Count; ++I) {
            if (!Step(FScroll))
                return false;
            Fold(Sum, ReadRow(FScroll));
        }
        return true;
    }

  private:
    sqlite3_stmt* Prepared(const TFilterCase& Case, const std::string& Tail) {
        std::string Sql =
            std::string("SELECT ") + SelectList + " FROM people WHERE " + Case.SQLiteWhere + Tail;
        sqlite3_stmt*& Statement = FStatements[Sql];
        if (Statement == nullptr &&
            sqlite3_prepare_v2(FDb, Sql.c_str(), -1, &Statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(Sql + ": " + sqlite3_errmsg(FDb));
        for (size_t I = 0; I < Case.Params.size(); ++I)
            sqlite3_bind_text(Statement, static_cast<int>(I) + 1, Case.Params[I].c_str(), -1,
                              SQLITE_TRANSIENT);
        return Statement;
    }
    bool Step(sqlite3_stmt* Statement) {
        int Rc = sqlite3_step(Statement);
        if (Rc != SQLITE_ROW && Rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(FDb));
        return Rc == SQLITE_ROW;
    }
    sqlite3* FDb = nullptr;
    std::map<std::string, sqlite3_stmt*> FStatements;
    sqlite3_stmt* FScroll = nullptr;
};

class TBarePostgresFilter : public TBareFilter {
  public:
    explicit TBarePostgresFilter(const std::string& ConnInfo) : FDb(ConnInfo) {}
    ~TBarePostgresFilter() override { EndScroll(); }

    void ReadFirst(const TFilterCase& Case, const std::string& OrderBy, int Count,
                   uint64_t& Sum) override {
        std::string Sql = std::string("SELECT ") + SelectList + " FROM people WHERE " +
                          Case.PostgresWhere + " ORDER BY " + OrderBy + " LIMIT " +
                          std::to_string(Count);
        auto [It, Made] =
            FPrepared.try_emplace(Sql, "bare_filter_" + std::to_string(FPrepared.size()));
        if (Made)
            FDb.Prepare(It->second, Sql);
        FoldRows(FDb.RunPrepared(It->second, Case.Params).get(), Sum);
    }
    // A server-side cursor over the condition's rows, fetched from in portions.
    void StartScroll(const TFilterCase& Case, const std::string& OrderBy, uint64_t& Sum) override {
        EndScroll();
        FDb.Execute("BEGIN");
        FDb.Query(std::string("DECLARE bare_filter_scroll NO SCROLL CURSOR FOR SELECT ") +
                      SelectList + " FROM people WHERE " + Case.PostgresWhere + " ORDER BY " +
                      OrderBy,
                  Case.Params);
        FScrolling = true;
        ScrollOn(1, Sum);
    }
    bool ScrollOn(int Count, uint64_t& Sum) override {
        TPgResult Rows =
            FDb.Query("FETCH FORWARD " + std::to_string(Count) + " FROM bare_filter_scroll");
        FoldRows(Rows.get(), Sum);
        return PQntuples(Rows.get()) == Count;
    }

  private:
    void EndScroll() {
        if (FScrolling)
            PQclear(PQexec(FDb.Handle(), "CLOSE bare_filter_scroll; COMMIT"));
        FScrolling = false;
    }
    static void FoldRows(PGresult* Rows, uint64_t& Sum) {
        for (int Row = 0; Row < PQntuples(Rows); ++Row)
            Fold(Sum, ReadRow(Rows, Row));
    }

    TPgConnection FDb;
    std::map<std::string, std::string> FPrepared;  // SQL -> statement name
    bool FScrolling = false;
};

std::unique_ptr<TBareFilter> HeldBare;
std::shared_ptr<platform::engine::Connection> HeldConnection;

// The bare engine of a kind, its filter side and the data layer's connection, held for
// the run as an application holds its database open.
TBareEngine& Prepare(TEngineKind Kind) {
    TBareEngine& Engine = BareEngine(Kind);
    HeldConnection = platform::ConnectDatabase(Engine.DatabaseName());
    if (Kind == ekSQLite)
        HeldBare = std::make_unique<TBareSQLiteFilter>(TLargeDbFile::Get().Path());
    else
        HeldBare = std::make_unique<TBarePostgresFilter>(PostgresConnInfo());
    return Engine;
}

std::unique_ptr<TTable> FilteredTable(const TBareEngine& Engine, const TFilterCase& Case,
                                      const std::string& Order) {
    auto Table = std::make_unique<TTable>(nullptr);
    Table->SetDatabaseName(Engine.DatabaseName());
    Table->SetTableName("people");
    Table->SetIndexFieldNames(Order);
    Table->SetFilter(Case.Filter);
    Table->SetFiltered(true);
    Table->Open();
    return Table;
}

// Opening a filtered table and reading its first 30 records.
void BM_FilterOpenRead30(benchmark::State& State, TEngineKind Kind) {
    const TFilterCase& Case = Cases[State.range(0)];
    Guarded(State, [&] {
        TBareEngine& Engine = Prepare(Kind);
        TPair Pair(State, Engine.Heading(),
                   std::string("open filtered ") + Case.Label + ", read 30");
        for (auto _ : State) {
            Pair.Run(
                [&](uint64_t& Sum) {
                    std::unique_ptr<TTable> Table = FilteredTable(Engine, Case, "");
                    platform::TField* Name = Table->FieldByName("Name");
                    for (int I = 0; I < 30 && !Table->GetEOF(); ++I, Table->Next())
                        Fold(Sum, Name->GetAsString());
                },
                [&](uint64_t& Sum) { HeldBare->ReadFirst(Case, R"("Id")", 30, Sum); });
        }
    });
}

// Last on an open filtered table, reading the last 30 records as a grid shows them, beside
// the bare engine reading the condition's last 30 rows.
void BM_FilterLast(benchmark::State& State, TEngineKind Kind) {
    Guarded(State, [&] {
        TBareEngine& Engine = Prepare(Kind);
        std::unique_ptr<TTable> Table = FilteredTable(Engine, CityCase, "");
        platform::TField* Name = Table->FieldByName("Name");
        TPair Pair(State, Engine.Heading(),
                   std::string("Last, read 30 back, filtered ") + CityCase.Label);
        for (auto _ : State) {
            Table->First();
            Pair.Run(
                [&](uint64_t& Sum) {
                    Table->Last();
                    for (int I = 0; I < 30 && !Table->GetBOF(); ++I, Table->Prior())
                        Fold(Sum, Name->GetAsString());
                },
                [&](uint64_t& Sum) { HeldBare->ReadFirst(CityCase, R"("Id" DESC)", 30, Sum); });
        }
    });
}

// 1,000 Next on a filtered table in the primary key's order (Arg 0), which no index of the
// condition serves, or in City;Name order (Arg 1), which the City;Name index serves with the
// condition's City, beside reading on 1,000 rows of the condition's result in that order.
void BM_FilterNext1000(benchmark::State& State, TEngineKind Kind) {
    const bool ByCity = State.range(0) != 0;
    Guarded(State, [&] {
        TBareEngine& Engine = Prepare(Kind);
        std::unique_ptr<TTable> Table = FilteredTable(Engine, CityCase, ByCity ? "City;Name" : "");
        platform::TField* Name = Table->FieldByName("Name");
        const std::string Order = ByCity ? R"("City", "Name", "Id")" : R"("Id")";
        int64_t Records = Table->RecordCount();
        int64_t Position = Records;  // restart at the first iteration
        TPair Pair(State, Engine.Heading(),
                   std::string("Next x1000, filtered ") + CityCase.Label +
                       (ByCity ? " (City;Name order)" : " (primary key order)"));
        for (auto _ : State) {
            if (Position + 1000 >= Records) {
                Table->First();
                uint64_t Ignored = 0;
                HeldBare->StartScroll(CityCase, Order, Ignored);
                Position = 1;
            }
            Pair.Run(
                [&](uint64_t& Sum) {
                    for (int I = 0; I < 1000; ++I) {
                        Table->Next();
                        Fold(Sum, Name->GetAsString());
                    }
                },
                [&](uint64_t& Sum) { HeldBare->ScrollOn(1000, Sum); });
            Position += 1000;
        }
    });
}

// Peak memory while a filtered table is open, at Last, and walked 1,000 records back and
// forth and re-sorted, beside a new bare connection reading the rows that were shown.
void BM_FilterMemory(benchmark::State& State, TEngineKind Kind) {
    Guarded(State, [&] {
        TBareEngine& Engine = BareEngine(Kind);
        for (auto _ : State) {
            double BareGrowth, VarnGrowth;
            {
                TMemoryProbe Probe;
                std::unique_ptr<TBareFilter> Bare =
                    Kind == ekSQLite
                        ? std::unique_ptr<TBareFilter>(
                              std::make_unique<TBareSQLiteFilter>(TLargeDbFile::Get().Path()))
                        : std::make_unique<TBarePostgresFilter>(PostgresConnInfo());
                uint64_t Sum = 0;
                Bare->ReadFirst(CityCase, R"("Id" DESC)", 1000, Sum);
                Bare->ReadFirst(CityCase, R"("Name" DESC, "Id" DESC)", 1000, Sum);
                BareGrowth = Probe.GrowthMiB();
            }
            auto Start = Clock::now();
            bool Peak;
            {
                TMemoryProbe Probe;
                std::unique_ptr<TTable> Table = FilteredTable(Engine, CityCase, "");
                Table->Last();
                for (int I = 0; I < 1000; ++I)
                    Table->Prior();
                for (int I = 0; I < 1000; ++I)
                    Table->Next();
                Table->SetIndexFieldNames("Name");
                Table->Last();
                for (int I = 0; I < 1000; ++I)
                    Table->Prior();
                benchmark::DoNotOptimize(Table->FieldByName("Name")->GetAsString());
                VarnGrowth = Probe.GrowthMiB();
                Peak = Probe.Peak();
            }
            State.SetIterationTime(std::chrono::duration<double>(Clock::now() - Start).count());
            State.counters["varn_MiB"] = VarnGrowth;
            State.counters["bare_MiB"] = BareGrowth;
            Record({Engine.Heading(),
                    std::string("memory: filtered, Last, 1000 Prior/Next, re-sort") +
                        (Peak ? " (peak RSS growth)" : " (RSS growth)"),
                    VarnGrowth, BareGrowth, true});
        }
    });
}

void RegisterBenchmarks(const std::string& Engine, TEngineKind Kind) {
    auto Register = [&](const char* Name, void (*Function)(benchmark::State&, TEngineKind)) {
        return RegisterTimed(Engine + "/" + Name, Function, Kind);
    };
    Register("BM_FilterOpenRead30", BM_FilterOpenRead30)->DenseRange(0, 2);
    Register("BM_FilterLast", BM_FilterLast);
    Register("BM_FilterNext1000", BM_FilterNext1000)->Arg(0)->Arg(1);
}

}  // namespace

}  // namespace varnbench

int main(int argc, char** argv) {
    using namespace varnbench;
    return RunBenchmarkProgram(
        argc, argv,
        [](bool WithPostgres) {
            // The memory benchmarks first, while the heap is small.
            ForEachEngine(WithPostgres, [](const std::string& Engine, TEngineKind Kind) {
                RegisterTimed(Engine + "/BM_FilterMemory", BM_FilterMemory, Kind)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            });
            ForEachEngine(WithPostgres, RegisterBenchmarks);
        },
        "Filtered TTable beside the bare engine's hand-written WHERE, same run",
        [] {
            HeldBare.reset();
            HeldConnection.reset();
        });
}
