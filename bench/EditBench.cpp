// Editing the large table as a person does on a form: a table with a grid 30 rows tall on
// its data source, on SQLite and, when VARN_PG_CONNINFO names a server, on PostgreSQL.
// Each write is timed beside the fastest hand-written statements that do the same with the
// same check that nobody changed the row meanwhile. On the server both sides go through a
// proxy that counts their round trips.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareEngine.h"
#include "BenchSupport.h"
#include "PgConnection.h"
#include "support/GridDriving.h"
#include "support/RoundTripProxy.h"
#include "platform/controls/DBGrids.h"
#include "platform/data/DBTables.h"

namespace varnbench {

namespace {

using testing_support::TRoundTripProxy;

constexpr int ShownRecords = 30;
constexpr int Around = ShownRecords / 2;  // rows read on each side of a moved record

// ---- Round trips ----

std::unique_ptr<TRoundTripProxy> Proxy;
const char* const CountedAlias = "VarnEditBenchPostgres";

struct TTrips {
    int64_t Varn = -1, Bare = -1;
};
std::map<std::string, TTrips> TripsOfAction;

int64_t TripsNow() { return Proxy ? Proxy->RoundTrips() : 0; }

// ---- The bare side ----

// The hand-written writes of one engine. Each gives the Name of the record it leaves the
// user on, and fails unless exactly the row meant was written.
class TBareEditor {
  public:
    virtual ~TBareEditor() = default;
    // Sets Visits of record Id from Old to New; the record read back.
    virtual std::string SetVisits(int64_t Id, int64_t Old, int64_t New) = 0;
    // Inserts a record; its Id made by the engine goes to NewId.
    virtual std::string Insert(const std::string& Name, const std::string& City,
                               int64_t& NewId) = 0;
    // Deletes record Id; the record after it in key order read.
    virtual std::string Delete(int64_t Id) = 0;
    // Changes City of record Id from Old to New (Name unchanged) and reads the rows around its
    // new place in City;Name order.
    virtual std::string MoveToCity(int64_t Id, const std::string& Name, const std::string& Old,
                                   const std::string& New) = 0;
    // Runs SQL with no result, untimed preparation.
    virtual void Execute(const std::string& Sql) = 0;
};

const std::string Columns =
    R"("Id", "Name", "FirstName", "City", "Born", "Visits", "Balance", "Member")";

class TSQLiteStatement {
  public:
    TSQLiteStatement(sqlite3* Db, const std::string& Sql) : FDb(Db) {
        if (sqlite3_prepare_v3(Db, Sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &FStmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(Sql + ": " + sqlite3_errmsg(Db));
    }
    ~TSQLiteStatement() { sqlite3_finalize(FStmt); }
    TSQLiteStatement(const TSQLiteStatement&) = delete;
    TSQLiteStatement& operator=(const TSQLiteStatement&) = delete;

    TSQLiteStatement& Bind(int Index, int64_t Value) {
        sqlite3_bind_int64(FStmt, Index, Value);
        return *this;
    }
    TSQLiteStatement& Bind(int Index, const std::string& Value) {
        sqlite3_bind_text(FStmt, Index, Value.c_str(), static_cast<int>(Value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    bool Step() {
        int Rc = sqlite3_step(FStmt);
        if (Rc == SQLITE_ROW)
            return true;
        if (Rc == SQLITE_DONE)
            return false;
        throw std::runtime_error(sqlite3_errmsg(FDb));
    }
    int64_t Integer(int Column) const { return sqlite3_column_int64(FStmt, Column); }
    // The rows' Names and the first column of the last; the statement is reset.
    std::vector<std::string> Rows(int64_t* FirstColumn = nullptr) {
        std::vector<std::string> Names;
        while (Step()) {
            Names.push_back(ReadRow(FStmt));
            if (FirstColumn != nullptr)
                *FirstColumn = sqlite3_column_int64(FStmt, 0);
        }
        sqlite3_reset(FStmt);
        return Names;
    }

  private:
    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
};

std::string TheOnly(const std::vector<std::string>& Names, const char* What) {
    if (Names.size() != 1)
        throw std::runtime_error(std::string(What) + " wrote " + std::to_string(Names.size()) +
                                 " rows");
    return Names[0];
}

class TBareSQLiteEditor : public TBareEditor {
  public:
    explicit TBareSQLiteEditor(const std::string& Path) {
        if (sqlite3_open_v2(Path.c_str(), &FDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("Cannot open " + Path);
        sqlite3_busy_timeout(FDb, 5000);
        // Write-ahead logging, so that this connection can write while the dataset's own
        // holds a read, and the other way round. It stays with the file.
        Execute("PRAGMA journal_mode = WAL");
        FUpdateVisits = Make(R"(UPDATE people SET "Visits" = ?1 WHERE "Id" = ?2 AND "Visits" IS ?3
                                RETURNING )" + Columns);
        FInsert = Make(R"(INSERT INTO people ("Name", "City") VALUES (?1, ?2) RETURNING )" +
                       Columns);
        FDelete = Make(R"(DELETE FROM people WHERE "Id" = ?1 RETURNING )" + Columns);
        FNext = Make("SELECT " + Columns + R"( FROM people WHERE "Id" > ?1 ORDER BY "Id" LIMIT 1)");
        FUpdateCity = Make(R"(UPDATE people SET "City" = ?1 WHERE "Id" = ?2 AND "City" IS ?3
                              RETURNING )" + Columns);
        FAfter = Make("SELECT " + Columns + R"( FROM people WHERE ("City", "Name", "Id") > (?1, ?2, ?3)
                        ORDER BY "City", "Name", "Id" LIMIT ?4)");
        FBefore = Make("SELECT " + Columns + R"( FROM people WHERE ("City", "Name", "Id") < (?1, ?2, ?3)
                         ORDER BY "City" DESC, "Name" DESC, "Id" DESC LIMIT ?4)");
    }
    ~TBareSQLiteEditor() override {
        FStatements.clear();
        sqlite3_close_v2(FDb);
    }

    std::string SetVisits(int64_t Id, int64_t Old, int64_t New) override {
        return TheOnly(FUpdateVisits->Bind(1, New).Bind(2, Id).Bind(3, Old).Rows(), "UPDATE");
    }
    std::string Insert(const std::string& Name, const std::string& City, int64_t& NewId) override {
        return TheOnly(FInsert->Bind(1, Name).Bind(2, City).Rows(&NewId), "INSERT");
    }
    std::string Delete(int64_t Id) override {
        // Both in one transaction: the record shown next is the one after the deleted one as
        // the table then is.
        Execute("BEGIN");
        try {
            FDelete->Bind(1, Id);
            TheOnly(FDelete->Rows(), "DELETE");
            std::string Next = TheOnly(FNext->Bind(1, Id).Rows(), "reading the next record");
            Execute("COMMIT");
            return Next;
        } catch (...) {
            Execute("ROLLBACK");
            throw;
        }
    }
    std::string MoveToCity(int64_t Id, const std::string& Name, const std::string& Old,
                           const std::string& New) override {
        std::string Moved =
            TheOnly(FUpdateCity->Bind(1, New).Bind(2, Id).Bind(3, Old).Rows(), "UPDATE");
        FAfter->Bind(1, New).Bind(2, Name).Bind(3, Id).Bind(4, Around).Rows();
        FBefore->Bind(1, New).Bind(2, Name).Bind(3, Id).Bind(4, Around - 1).Rows();
        return Moved;
    }
    void Execute(const std::string& Sql) override {
        char* Error = nullptr;
        if (sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
            std::string Message = Error ? Error : "";
            sqlite3_free(Error);
            throw std::runtime_error(Sql + ": " + Message);
        }
    }

  private:
    TSQLiteStatement* Make(const std::string& Sql) {
        FStatements.push_back(std::make_unique<TSQLiteStatement>(FDb, Sql));
        return FStatements.back().get();
    }

    sqlite3* FDb = nullptr;
    std::vector<std::unique_ptr<TSQLiteStatement>> FStatements;
    TSQLiteStatement *FUpdateVisits, *FInsert, *FDelete, *FNext, *FUpdateCity, *FAfter, *FBefore;
};

// On the server, the statements of one action go out together in libpq's pipeline mode: one
// round trip.
class TBarePostgresEditor : public TBareEditor {
  public:
    explicit TBarePostgresEditor(const std::string& ConnInfo) : FConn(ConnInfo) {
        FConn.Prepare("visits", R"(UPDATE people SET "Visits" = $1 WHERE "Id" = $2
                                   AND "Visits" IS NOT DISTINCT FROM $3 RETURNING )" + Columns);
        FConn.Prepare("insert", R"(INSERT INTO people ("Name", "City") VALUES ($1, $2)
                                   RETURNING )" + Columns);
        FConn.Prepare("delete", R"(DELETE FROM people WHERE "Id" = $1 RETURNING )" + Columns);
        FConn.Prepare("next", "SELECT " + Columns +
                                  R"( FROM people WHERE "Id" > $1 ORDER BY "Id" LIMIT 1)");
        FConn.Prepare("city", R"(UPDATE people SET "City" = $1 WHERE "Id" = $2
                                 AND "City" IS NOT DISTINCT FROM $3 RETURNING )" + Columns);
        FConn.Prepare("after", "SELECT " + Columns + R"( FROM people
            WHERE ("City", "Name", "Id") > ($1, $2, $3) ORDER BY "City", "Name", "Id" LIMIT $4)");
        FConn.Prepare("before", "SELECT " + Columns + R"( FROM people
            WHERE ("City", "Name", "Id") < ($1, $2, $3)
            ORDER BY "City" DESC, "Name" DESC, "Id" DESC LIMIT $4)");
    }

    std::string SetVisits(int64_t Id, int64_t Old, int64_t New) override {
        TPgResult Result = FConn.RunPrepared(
            "visits", {std::to_string(New), std::to_string(Id), std::to_string(Old)});
        return OnlyName(Result.get(), "UPDATE");
    }
    std::string Insert(const std::string& Name, const std::string& City, int64_t& NewId) override {
        TPgResult Result = FConn.RunPrepared("insert", {Name, City});
        std::string Inserted = OnlyName(Result.get(), "INSERT");
        NewId = std::stoll(PQgetvalue(Result.get(), 0, 0));
        return Inserted;
    }
    std::string Delete(int64_t Id) override {
        const std::string Key = std::to_string(Id);
        std::vector<TPgResult> Results =
            FConn.RunInOneFlight({{"delete", {Key}}, {"next", {Key}}});
        if (PQntuples(Results[0].get()) != 1)
            throw std::runtime_error("DELETE removed no row");
        return OnlyName(Results[1].get(), "reading the next record");
    }
    std::string MoveToCity(int64_t Id, const std::string& Name, const std::string& Old,
                           const std::string& New) override {
        const std::string Key = std::to_string(Id);
        std::vector<TPgResult> Results =
            FConn.RunInOneFlight({{"city", {New, Key, Old}},
                      {"after", {New, Name, Key, std::to_string(Around)}},
                      {"before", {New, Name, Key, std::to_string(Around - 1)}}});
        for (size_t R = 1; R < Results.size(); ++R)
            for (int Row = 0; Row < PQntuples(Results[R].get()); ++Row)
                benchmark::DoNotOptimize(ReadRow(Results[R].get(), Row));
        return OnlyName(Results[0].get(), "UPDATE");
    }
    void Execute(const std::string& Sql) override { FConn.Execute(Sql); }

  private:
    static std::string OnlyName(const PGresult* Result, const char* What) {
        if (PQntuples(Result) != 1)
            throw std::runtime_error(std::string(What) + " gave " +
                                     std::to_string(PQntuples(Result)) + " rows");
        return ReadRow(Result, 0);
    }

    TPgConnection FConn;
};

std::unique_ptr<TBareEditor> MakeBareEditor(TEngineKind Kind) {
    if (Kind == ekSQLite)
        return std::make_unique<TBareSQLiteEditor>(BareEngine(ekSQLite).DatabaseName());
    return std::make_unique<TBarePostgresEditor>(Proxy->ConnInfo());
}

// ---- The form ----

// A form with a table over the large table, a data source and a grid 30 rows tall on it:
// what the data layer does for a write includes what the grid reads to show it.
class TEditForm {
  public:
    TEditForm(TEngineKind Kind, const std::string& Order) {
        FForm->SetBounds(0, 0, 900, 1200);
        FTable = new platform::TTable(FForm.get());
        FTable->SetDatabaseName(Kind == ekSQLite ? BareEngine(ekSQLite).DatabaseName()
                                                 : std::string(CountedAlias));
        FTable->SetTableName("people");
        FTable->SetIndexFieldNames(Order);
        FTable->Open();
        auto* Source = new platform::TDataSource(FForm.get());
        Source->SetDataSet(FTable);
        auto* Grid = new platform::TDBGrid(FForm.get());
        Grid->SetParent(FForm.get());
        for (const char* Field : {"Id", "Name", "City", "Visits"})
            Grid->GetColumns()->Add()->SetFieldName(Field);
        Grid->SetDataSource(Source);
        testing_support::FitToRecords(*Grid, ShownRecords, 8, 8, 800);
    }
    platform::TTable& Table() { return *FTable; }
    platform::TField& Field(const char* Name) { return *FTable->FieldByName(Name); }
    void GoTo(int64_t Id) {
        if (!FTable->Locate("Id", std::to_string(Id), {}))
            throw std::runtime_error("No record " + std::to_string(Id));
    }

  private:
    std::unique_ptr<platform::TForm> FForm = std::make_unique<platform::TForm>(nullptr);
    platform::TTable* FTable = nullptr;
};

// Two records of one Name in City, so that the two sides, each writing a record of its own,
// read the same names. The server's table is a copy of the SQLite file's: the same Ids.
std::pair<int64_t, int64_t> TwinRecords(const char* City) {
    sqlite3* Db = nullptr;
    const std::string Path = BareEngine(ekSQLite).DatabaseName();
    if (sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("Cannot open " + Path);
    std::pair<int64_t, int64_t> Ids{0, 0};
    {
        TSQLiteStatement Twins(Db, R"(SELECT MIN("Id"), MAX("Id") FROM people
            WHERE "City" = ?1 AND "Name" = (SELECT "Name" FROM people WHERE "City" = ?1
                AND "Id" > 500000 GROUP BY "Name" HAVING COUNT(*) >= 2 ORDER BY "Name" LIMIT 1))");
        Twins.Bind(1, std::string(City));
        if (Twins.Step())
            Ids = {Twins.Integer(0), Twins.Integer(1)};
    }
    sqlite3_close_v2(Db);
    if (Ids.first == Ids.second)
        throw std::runtime_error("No two records of one name");
    return Ids;
}

// Times one action: Varn then bare or bare then Varn as TPair alternates, with the round
// trips of each side counted on the server.
template <class TVarnWork, class TBareWork>
void RunCounted(TPair& Pair, TEngineKind Kind, const std::string& Action, TVarnWork&& Varn,
                TBareWork&& Bare) {
    TTrips Ignored;
    TTrips& Trips = Kind == ekPostgreSQL ? TripsOfAction[Action] : Ignored;
    Pair.Run(
        [&](uint64_t& Sum) {
            int64_t Before = TripsNow();
            Varn(Sum);
            Trips.Varn = TripsNow() - Before;
        },
        [&](uint64_t& Sum) {
            int64_t Before = TripsNow();
            Bare(Sum);
            Trips.Bare = TripsNow() - Before;
        });
}

// Edit, a new Visits, Post: the record stays where it is.
void BM_EditPost(benchmark::State& State, TEngineKind Kind) {
    Guarded(State, [&] {
        BareEngine(Kind);  // the large table, copied to the server first there
        std::unique_ptr<TBareEditor> Bare = MakeBareEditor(Kind);
        const std::pair<int64_t, int64_t> Twins = TwinRecords("Kelso");
        const int64_t VarnId = Twins.first, BareId = Twins.second;
        TEditForm Form(Kind, "");
        Form.GoTo(VarnId);
        int64_t BareVisits = 0;
        Bare->Execute(R"(UPDATE people SET "Visits" = 0 WHERE "Id" = )" + std::to_string(BareId));
        const std::string Action = "Edit + set Visits + Post";
        TPair Pair(State, BareEngine(Kind).Heading(), Action);
        for (auto _ : State) {
            RunCounted(
                Pair, Kind, Action,
                [&](uint64_t& Sum) {
                    Form.Table().Edit();
                    Form.Field("Visits").SetAsInteger(Form.Field("Visits").GetAsInteger() + 1);
                    Form.Table().Post();
                    Fold(Sum, Form.Field("Name").GetAsString());
                },
                [&](uint64_t& Sum) {
                    Fold(Sum, Bare->SetVisits(BareId, BareVisits, BareVisits + 1));
                    ++BareVisits;
                });
        }
    });
}

// The server's copy of the table gives new records their Id as SQLite does: from a sequence
// beyond the last (an identity column).
void NumberNewRecords(TBareEditor& Bare) {
    Bare.Execute(R"(DO $$ BEGIN
        IF NOT EXISTS (SELECT FROM information_schema.columns WHERE table_name = 'people'
                       AND column_name = 'Id' AND is_identity = 'YES') THEN
            ALTER TABLE people ALTER COLUMN "Id" ADD GENERATED BY DEFAULT AS IDENTITY;
            PERFORM setval(pg_get_serial_sequence('people', 'Id'), (SELECT max("Id") FROM people));
        END IF; END $$)");
}

// Append, Name and City, Post: the engine numbers the record, which then shows at the end of
// the key order. The records are removed after each iteration, untimed.
void BM_AppendPost(benchmark::State& State, TEngineKind Kind) {
    Guarded(State, [&] {
        BareEngine(Kind);  // the large table, copied to the server first there
        std::unique_ptr<TBareEditor> Bare = MakeBareEditor(Kind);
        if (Kind == ekPostgreSQL)
            NumberNewRecords(*Bare);
        TEditForm Form(Kind, "");
        const std::string Action = "Append + Name, City + Post";
        TPair Pair(State, BareEngine(Kind).Heading(), Action);
        for (auto _ : State) {
            int64_t VarnId = 0, BareId = 0;
            RunCounted(
                Pair, Kind, Action,
                [&](uint64_t& Sum) {
                    Form.Table().Append();
                    Form.Field("Name").SetAsString("Zedwick");
                    Form.Field("City").SetAsString("Kelso");
                    Form.Table().Post();
                    VarnId = Form.Field("Id").GetAsInteger();
                    Fold(Sum, Form.Field("Name").GetAsString());
                },
                [&](uint64_t& Sum) { Fold(Sum, Bare->Insert("Zedwick", "Kelso", BareId)); });
            Bare->Execute(R"(DELETE FROM people WHERE "Id" IN ()" + std::to_string(VarnId) + ", " +
                          std::to_string(BareId) + ")");
        }
    });
}

// Delete: the record after the deleted one becomes current. Each side deletes a record of
// its own, made before the iteration (untimed) beyond the table's last, with a follower of
// the same name.
void BM_Delete(benchmark::State& State, TEngineKind Kind) {
    Guarded(State, [&] {
        BareEngine(Kind);  // the large table, copied to the server first there
        std::unique_ptr<TBareEditor> Bare = MakeBareEditor(Kind);
        TEditForm Form(Kind, "");
        const std::string Action = "Delete";
        TPair Pair(State, BareEngine(Kind).Heading(), Action);
        const int64_t First = 5000000;
        for (auto _ : State) {
            Bare->Execute(R"(INSERT INTO people ("Id", "Name") VALUES )"
                          "(5000000, 'Zedwick'), (5000001, 'Zedwick'), (5000002, 'Zedwick'),"
                          " (5000003, 'Zedwick')");
            Form.GoTo(First);
            RunCounted(
                Pair, Kind, Action,
                [&](uint64_t& Sum) {
                    Form.Table().Delete();
                    Fold(Sum, Form.Field("Name").GetAsString());
                },
                [&](uint64_t& Sum) { Fold(Sum, Bare->Delete(First + 2)); });
            Bare->Execute(R"(DELETE FROM people WHERE "Id" >= 5000000)");
        }
    });
}

// In City;Name order, a new City moves the record: it stays current, shown in its new place
// with the grid's rows around it. The bare side writes and reads the rows around the new
// place. The record moves back and forth between two cities.
void BM_PostMovesRecord(benchmark::State& State, TEngineKind Kind) {
    Guarded(State, [&] {
        BareEngine(Kind);  // the large table, copied to the server first there
        std::unique_ptr<TBareEditor> Bare = MakeBareEditor(Kind);
        const std::pair<int64_t, int64_t> Twins = TwinRecords("Kelso");
        const int64_t VarnId = Twins.first, BareId = Twins.second;
        TEditForm Form(Kind, "City;Name");
        Form.GoTo(VarnId);
        const std::string Name = Form.Field("Name").GetAsString();
        const std::string Cities[] = {"Kelso", "Ashby"};
        const std::string Action = "Post moving the record under City;Name + rows around it";
        TPair Pair(State, BareEngine(Kind).Heading(), Action);
        int Move = 0;
        for (auto _ : State) {
            const std::string& From = Cities[Move % 2];
            const std::string& To = Cities[(Move + 1) % 2];
            ++Move;
            RunCounted(
                Pair, Kind, Action,
                [&](uint64_t& Sum) {
                    Form.Table().Edit();
                    Form.Field("City").SetAsString(To);
                    Form.Table().Post();
                    if (Form.Field("City").GetAsString() != To)
                        throw std::runtime_error("The moved record is not current");
                    Fold(Sum, Form.Field("Name").GetAsString());
                },
                [&](uint64_t& Sum) { Fold(Sum, Bare->MoveToCity(BareId, Name, From, To)); });
        }
        // Both records back where they were.
        Bare->Execute(R"(UPDATE people SET "City" = 'Kelso' WHERE "Id" IN ()" +
                      std::to_string(VarnId) + ", " + std::to_string(BareId) + ")");
    });
}

void RegisterBenchmarks(const std::string& Engine, TEngineKind Kind) {
    auto Register = [&](const char* Name, void (*Function)(benchmark::State&, TEngineKind)) {
        return RegisterTimed(Engine + "/" + Name, Function, Kind)->Iterations(200);
    };
    Register("BM_EditPost", BM_EditPost);
    Register("BM_AppendPost", BM_AppendPost);
    Register("BM_Delete", BM_Delete);
    Register("BM_PostMovesRecord", BM_PostMovesRecord);
}

void PrintRoundTrips() {
    if (!Proxy)
        return;
    std::printf("\nRound trips per action on PostgreSQL (counted by the proxy)\n\n");
    std::printf("| action | Varn | hand-written |\n|---|---|---|\n");
    for (const auto& [Action, Trips] : TripsOfAction)
        std::printf("| %s | %lld | %lld |\n", Action.c_str(), static_cast<long long>(Trips.Varn),
                    static_cast<long long>(Trips.Bare));
}

}  // namespace

}  // namespace varnbench

int main(int argc, char** argv) {
    using namespace varnbench;
    return RunBenchmarkProgram(
        argc, argv,
        [](bool WithPostgres) {
            ForEachEngine(false, RegisterBenchmarks);
            if (WithPostgres) {
                Proxy = std::make_unique<TRoundTripProxy>(std::getenv("VARN_PG_CONNINFO"));
                platform::RegisterAlias(CountedAlias, platform::dePostgreSQL, Proxy->ConnInfo());
                RegisterBenchmarks("PostgreSQL", ekPostgreSQL);
            }
        },
        "Editing beside hand-written statements, same run",
        [] {
            PrintRoundTrips();
            Proxy.reset();
        });
}
