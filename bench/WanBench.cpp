// A person's form over the large table on a server across a network: every packet between
// client and server waits 10 ms each way in a proxy (a round trip of 20 ms). Each action,
// from opening the table on a new connection to closing it, is timed through the input layer
// with a grid 30 records tall, a title sort and a locate edit on one data source, beside a
// hand-written libpq client that shows the same screen with one flight of statements per
// action; the proxy counts the round trips of each. Both sides must show the same Names.
// PostgreSQL only (VARN_PG_CONNINFO): SQLite has no network.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareEngine.h"
#include "BenchSupport.h"
#include "LargePgDb.h"
#include "PgConnection.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/Input.h"
#include "platform/data/DBEngine.h"
#include "platform/data/DBTables.h"
#include "support/GridDriving.h"
#include "support/RoundTripProxy.h"
#include "varn/locateedit/DBLocateEdit.h"
#include "varn/titlesort/DBGridTitleSort.h"

namespace varnbench {

namespace {

using testing_support::TRoundTripProxy;
using TNames = std::vector<std::string>;

constexpr std::chrono::milliseconds OneWay{10};
constexpr int ShownRecords = 30;
constexpr int NameColumn = 1;  // of the grid's columns Id, Name, City, Visits
constexpr int Rounds = 15;
constexpr int TypingRounds = 8;
const char* const Alias = "VarnWan";
const char* const Typed = "Benson";
const char* const FilterCity = "Kelso";
constexpr int FilterVisits = 10;
constexpr int64_t FirstSpareId = 5000000;  // records Delete removes are made from here on

// ---- The network and the server ----

std::unique_ptr<TRoundTripProxy> Proxy;  // the delaying, counting proxy of the run
std::string Heading;                      // the engine's heading of the figures

int64_t TripsNow() { return Proxy->RoundTrips(); }

// A connection straight to the server, for the untimed work around the actions.
TPgConnection& Direct() {
    static TPgConnection Connection(PostgresConnInfo());
    return Connection;
}

// The one value that Sql gives, read straight from the server.
std::string Single(const std::string& Sql) {
    TPgResult Result = Direct().Query(Sql);
    if (PQntuples(Result.get()) != 1 || PQgetisnull(Result.get(), 0, 0))
        throw std::runtime_error(Sql + ": no single value");
    return PQgetvalue(Result.get(), 0, 0);
}

// ---- The form ----

// The form of a person: a grid 30 records tall with the columns Id, Name, City and Visits,
// whose title clicks go to a title sort, and a locate edit on Name, on one data source over
// the table people reached through the proxy. The table is closed until Open.
class TWanForm {
  public:
    TWanForm() {
        FForm->SetBounds(0, 0, 1000, 1200);
        FTable = new platform::TTable(FForm.get());
        FTable->SetDatabaseName(Alias);
        FTable->SetTableName("people");
        auto* Source = new platform::TDataSource(FForm.get());
        Source->SetDataSet(FTable);
        FEdit = new varn::TDBLocateEdit(FForm.get());
        FEdit->SetParent(FForm.get());
        FEdit->SetBounds(8, 8, 200, 24);
        FEdit->SetDataSource(Source);
        FEdit->SetDataField("Name");
        FGrid = new platform::TDBGrid(FForm.get());
        FGrid->SetParent(FForm.get());
        for (const char* Field : {"Id", "Name", "City", "Visits"})
            FGrid->GetColumns()->Add()->SetFieldName(Field);
        FGrid->SetDataSource(Source);
        FitRecords();
        FSort = new varn::TDBGridTitleSort(FForm.get());
        FGrid->OnTitleClick = [this](platform::TColumn* Column) { FSort->Execute(Column); };
    }
    TWanForm(const TWanForm&) = delete;
    TWanForm& operator=(const TWanForm&) = delete;

    platform::TTable& Table() { return *FTable; }
    platform::TField& Field(const char* Name) { return *FTable->FieldByName(Name); }

    // The table open in Order, unfiltered, on its first record, the grid focused and the
    // locate edit empty: where each action starts from.
    void StartOver(const std::string& Order) {
        FEdit->SetText("");
        if (FTable->GetFiltered())
            FTable->SetFiltered(false);
        if (!FTable->GetActive())
            FTable->Open();
        if (FTable->GetIndexFieldNames() != Order)
            FTable->SetIndexFieldNames(Order);
        FTable->First();
        FGrid->SetFocus();
    }

    void ClickTitle(const std::string& FieldName) {
        const platform::TPoint Centre = testing_support::TitleCentre(*FGrid, FieldName);
        FInput.Click(Centre.X, Centre.Y);
    }

    // A key pressed in the grid, which has the focus then.
    void PressInGrid(platform::Word Key, platform::TShiftState Shift = {}) {
        FGrid->SetFocus();
        FInput.Press(Key, Shift);
    }

    void ClickOnEdit() { FInput.ClickOn(*FEdit); }

    // Types one character into the locate edit; it must find a record.
    void Type(char C) {
        FInput.TypeChar(C);
        if (!FEdit->GetLocateResult())
            throw std::runtime_error("The locate edit found no record for '" + FEdit->GetText() +
                                     "'");
    }

    // The Names the grid shows, top to bottom; it must show 30 records.
    TNames ShownNames() const {
        if (FGrid->VisibleRecordCount() != ShownRecords)
            throw std::runtime_error("The grid shows " +
                                     std::to_string(FGrid->VisibleRecordCount()) + " records");
        TNames Names;
        for (int Row = 0; Row < ShownRecords; ++Row)
            Names.push_back(FGrid->DisplayText(NameColumn, Row));
        return Names;
    }

  private:
    // Makes the grid tall enough for 30 records: grown row by row on the table opened by
    // the first form (before any timing), the height kept for the forms after it.
    void FitRecords() {
        static int Fitted = 0;
        if (Fitted > 0) {
            FGrid->SetBounds(8, 40, 900, Fitted);
            return;
        }
        FTable->Open();
        Fitted = testing_support::FitToRecords(*FGrid, ShownRecords, 8, 40, 900);
        FTable->Close();
    }

    std::unique_ptr<platform::TForm> FForm = std::make_unique<platform::TForm>(nullptr);
    platform::TInput FInput{*FForm};
    platform::TTable* FTable = nullptr;
    varn::TDBLocateEdit* FEdit = nullptr;
    platform::TDBGrid* FGrid = nullptr;
    varn::TDBGridTitleSort* FSort = nullptr;
};

// ---- The hand-written client ----

std::string Quoted(const std::string& Text) {
    std::string Result = "\"";
    for (char C : Text) {
        if (C == '"' || C == '\\')
            Result += '\\';
        Result += C;
    }
    return Result + "\"";
}

// Texts as an array literal of the server.
std::string ArrayLiteral(const std::vector<std::string>& Texts) {
    std::string Literal = "{";
    for (const std::string& Text : Texts)
        Literal += (Literal.size() > 1 ? "," : "") + Quoted(Text);
    return Literal + "}";
}

// Every spelling of Prefix by the case of its letters a to z (BEN, BEn, ..., ben).
std::vector<std::string> AllSpellings(const std::string& Prefix) {
    std::vector<std::string> Spellings{FirstSpelling(Prefix)};
    for (size_t At = 0; At < Prefix.size(); ++At) {
        const char C = Spellings[0][At];
        if (C < 'A' || C > 'Z')
            continue;
        const size_t Count = Spellings.size();
        for (size_t I = 0; I < Count; ++I) {
            Spellings.push_back(Spellings[I]);
            Spellings.back()[At] = static_cast<char>(C + ('a' - 'A'));
        }
    }
    return Spellings;
}

TNames NamesOf(const PGresult* Result) {
    TNames Names;
    for (int Row = 0; Row < PQntuples(Result); ++Row)
        Names.push_back(ReadRow(Result, Row));
    return Names;
}

// The rows of a result read from the end, as a screen shows them.
TNames NamesBackwards(const PGresult* Result) {
    TNames Names;
    for (int Row = PQntuples(Result); Row-- > 0;)
        Names.push_back(ReadRow(Result, Row));
    return Names;
}

// The statements of the hand-written client, prepared once on a connection through the proxy.
struct TStatementText {
    const char* Name;
    std::string Sql;
};

std::vector<TStatementText> BareStatements() {
    const std::string Select = std::string("SELECT ") + SelectList + " FROM people";
    const std::string First30 = " LIMIT " + std::to_string(ShownRecords);
    return {
        {"first_id", Select + R"( ORDER BY "Id")" + First30},
        {"first_city_name", Select + R"( ORDER BY "City", "Name", "Id")" + First30},
        {"first_name", Select + R"( ORDER BY "Name", "Id")" + First30},
        {"after_name", Select + R"( WHERE ("Name", "Id") > ($1, $2) ORDER BY "Name", "Id" LIMIT $3)"},
        {"last_name", Select + R"( ORDER BY "Name" DESC, "Id" DESC)" + First30},
        {"last_id", Select + R"( ORDER BY "Id" DESC LIMIT $1)"},
        // The first Name that begins with a spelling, each spelling's range sought in the
        // Name index at once, and the rows from it on.
        {"find_prefix", Select + R"( WHERE "Name" >= (SELECT min(f."Name")
             FROM unnest($1::text[], $2::text[]) AS s(low, high)
             CROSS JOIN LATERAL (SELECT "Name" FROM people WHERE "Name" >= s.low
                                 AND "Name" < s.high ORDER BY "Name" LIMIT 1) AS f)
           ORDER BY "Name", "Id")" + First30},
        {"filtered_name", Select + R"( WHERE "City" = $1 AND "Visits" > $2 ORDER BY "Name", "Id")" +
                              First30},
        {"from_key_name", Select + R"( WHERE ("Name", "Id") >= (SELECT "Name", "Id" FROM people
             WHERE "Id" = $1) ORDER BY "Name", "Id")" + First30},
        {"visits", std::string(R"(UPDATE people SET "Visits" = $1 WHERE "Id" = $2
             AND "Visits" IS NOT DISTINCT FROM $3 RETURNING )") + SelectList},
        {"insert", std::string(R"(INSERT INTO people ("Name", "City", "Visits") VALUES ($1, $2, $3)
             RETURNING )") + SelectList},
        {"delete", std::string(R"(DELETE FROM people WHERE "Id" = $1 RETURNING )") + SelectList},
        {"next_id", Select + R"( WHERE "Id" > $1 ORDER BY "Id" LIMIT 1)"},
    };
}

// A libpq connection through the proxy with the client's statements prepared.
class TBareClient {
  public:
    TBareClient() : FConn(Proxy->ConnInfo()) {
        for (const TStatementText& Statement : BareStatements())
            FConn.Prepare(Statement.Name, Statement.Sql);
    }
    TPgResult Run(const char* Statement, const std::vector<std::string>& Params = {}) {
        return FConn.RunPrepared(Statement, Params);
    }
    std::vector<TPgResult> RunInOneFlight(
        const std::vector<TPgConnection::TPreparedCall>& Calls) {
        return FConn.RunInOneFlight(Calls);
    }

  private:
    TPgConnection FConn;
};

// ---- Timing an action on both sides ----

// One side of an action: Before and After set the scene and clear it up, untimed and
// uncounted; Work is timed and its round trips counted, and gives the Names it shows.
struct TSide {
    std::function<void()> Before;
    std::function<TNames()> Work;
    std::function<void()> After;
};

struct TTrips {
    double Varn = 0, Bare = 0;
};
std::vector<std::pair<std::string, TTrips>> TripsOfAction;  // in the order of the run
std::vector<int64_t> KeystrokeTrips;  // the form's, at each keystroke of the last typing

// Times each iteration's two sides alternately (which goes first changes each iteration),
// checks that both show the same Names, and reports the medians of the times and of the
// round trips per action (Repeats actions to an iteration).
class TWanPair {
  public:
    TWanPair(benchmark::State& State, std::string Action, int Repeats = 1)
        : FState(State), FAction(std::move(Action)), FRepeats(Repeats) {}
    TWanPair(const TWanPair&) = delete;
    TWanPair& operator=(const TWanPair&) = delete;

    void Run(const TSide& Varn, const TSide& Bare) {
        TNames VarnNames, BareNames;
        double VarnSeconds, BareSeconds;
        if (FVarn.size() % 2 == 0) {
            VarnSeconds = RunSide(Varn, VarnNames, FVarnTrips);
            BareSeconds = RunSide(Bare, BareNames, FBareTrips);
        } else {
            BareSeconds = RunSide(Bare, BareNames, FBareTrips);
            VarnSeconds = RunSide(Varn, VarnNames, FVarnTrips);
        }
        if (VarnNames != BareNames)
            throw std::runtime_error(FAction + ": the form shows " + Listed(VarnNames) +
                                     ", the hand-written client " + Listed(BareNames));
        FVarn.push_back(VarnSeconds);
        FBare.push_back(BareSeconds);
        FState.SetIterationTime(VarnSeconds);
    }

    ~TWanPair() {
        if (FVarn.empty() || std::uncaught_exceptions() > 0)
            return;
        const double Varn = Median(FVarn) / FRepeats, Bare = Median(FBare) / FRepeats;
        const TTrips Trips{Median(FVarnTrips) / FRepeats, Median(FBareTrips) / FRepeats};
        FState.counters["varn_ms"] = Varn * 1e3;
        FState.counters["bare_ms"] = Bare * 1e3;
        FState.counters["ratio"] = Varn / Bare;
        FState.counters["varn_round_trips"] = Trips.Varn;
        FState.counters["bare_round_trips"] = Trips.Bare;
        Record({Heading, FAction, Varn, Bare, false});
        ReportVaryingTrips("the form", FVarnTrips);
        ReportVaryingTrips("the hand-written client", FBareTrips);
        for (auto& [Action, Kept] : TripsOfAction)
            if (Action == FAction) {
                Kept = Trips;
                return;
            }
        TripsOfAction.push_back({FAction, Trips});
    }

  private:
    static double RunSide(const TSide& Side, TNames& Names, std::vector<double>& Trips) {
        if (Side.Before)
            Side.Before();
        const int64_t TripsBefore = TripsNow();
        const auto Start = Clock::now();
        Names = Side.Work();
        const double Seconds = std::chrono::duration<double>(Clock::now() - Start).count();
        Trips.push_back(static_cast<double>(TripsNow() - TripsBefore));
        if (Side.After)
            Side.After();
        return Seconds;
    }
    // Says so when a side's round trips were not the same in every iteration.
    void ReportVaryingTrips(const char* Side, const std::vector<double>& Trips) const {
        const auto [Least, Most] = std::minmax_element(Trips.begin(), Trips.end());
        if (*Least != *Most)
            std::fprintf(stderr, "%s: the round trips of %s went from %g to %g\n",
                         FAction.c_str(), Side, *Least, *Most);
    }
    static std::string Listed(const TNames& Names) {
        std::string List = std::to_string(Names.size()) + " names [";
        for (const std::string& Name : Names)
            List += (List.back() == '[' ? "" : ", ") + Name;
        return List + "]";
    }

    benchmark::State& FState;
    std::string FAction;
    int FRepeats;
    std::vector<double> FVarn, FBare;  // seconds of each iteration
    std::vector<double> FVarnTrips, FBareTrips;
};

// Runs an action's benchmark: Make gives the two sides, once, on a form and a hand-written
// client made for the benchmark.
template <class TMake>
void RunAction(benchmark::State& State, const std::string& Action, TMake&& Make,
               int Repeats = 1) {
    Guarded(State, [&] {
        std::unique_ptr<TWanForm> Form = std::make_unique<TWanForm>();
        TBareClient Bare;
        const auto [VarnSide, BareSide] = Make(*Form, Bare);
        TWanPair Pair(State, Action, Repeats);
        for (auto _ : State)
            Pair.Run(VarnSide, BareSide);
    });
}

// ---- The actions ----

// Opening the table on a new connection (its startup included): the grid shows the first
// 30 records in key order; the hand-written client connects and reads them.
void BM_Open(benchmark::State& State) {
    Guarded(State, [&] {
        std::unique_ptr<TWanForm> Form;
        std::unique_ptr<TPgConnection> Bare;
        TWanPair Pair(State, "open + first 30 rows, new connection");
        const TSide VarnSide{[&] { Form = std::make_unique<TWanForm>(); },
                             [&] {
                                 Form->Table().Open();
                                 return Form->ShownNames();
                             },
                             [&] { Form.reset(); }};
        const TSide BareSide{{},
                             [&] {
                                 Bare = std::make_unique<TPgConnection>(Proxy->ConnInfo());
                                 TPgResult Rows = Bare->Query(
                                     std::string("SELECT ") + SelectList +
                                     R"( FROM people ORDER BY "Id" LIMIT 30)");
                                 return NamesOf(Rows.get());
                             },
                             [&] { Bare.reset(); }};
        for (auto _ : State)
            Pair.Run(VarnSide, BareSide);
    });
}

void BM_OrderCityName(benchmark::State& State) {
    RunAction(State, "order City;Name + Ctrl+Home, 30 rows", [](TWanForm& Form, TBareClient& Bare) {
        return std::pair{TSide{[&] { Form.StartOver(""); },
                               [&] {
                                   Form.Table().SetIndexFieldNames("City;Name");
                                   Form.PressInGrid(platform::VK_HOME, {platform::ssCtrl});
                                   return Form.ShownNames();
                               },
                               {}},
                         TSide{{}, [&] { return NamesOf(Bare.Run("first_city_name").get()); }, {}}};
    });
}

void BM_TitleClickName(benchmark::State& State) {
    RunAction(State, "click the Name title + Ctrl+Home, 30 rows",
              [](TWanForm& Form, TBareClient& Bare) {
                  return std::pair{
                      TSide{[&] { Form.StartOver("City;Name"); },
                            [&] {
                                Form.ClickTitle("Name");
                                if (Form.Table().GetIndexFieldNames() != "Name")
                                    throw std::runtime_error("The title click ordered by " +
                                                             Form.Table().GetIndexFieldNames());
                                Form.PressInGrid(platform::VK_HOME, {platform::ssCtrl});
                                return Form.ShownNames();
                            },
                            {}},
                      TSide{{}, [&] { return NamesOf(Bare.Run("first_name").get()); }, {}}};
              });
}

// Page Down three times from the first screen in Name order, past the rows the table read
// with it. Each Page Down moves the current record on by a page and shows it in the bottom
// row, as the grid does. The hand-written client, which showed the first screen, reads the
// next three pages at the first Page Down; the third screen ends 61 rows into them.
void BM_PageDown3(benchmark::State& State) {
    RunAction(State, "Page Down three times past the rows read, 30 rows",
              [](TWanForm& Form, TBareClient& Bare) {
                  auto LastShown = std::make_shared<std::vector<std::string>>();
                  return std::pair{
                      TSide{[&] { Form.StartOver("Name"); },
                            [&] {
                                for (int I = 0; I < 3; ++I)
                                    Form.PressInGrid(platform::VK_NEXT);
                                return Form.ShownNames();
                            },
                            {}},
                      TSide{[&, LastShown] {
                                TPgResult First = Bare.Run("first_name");
                                const int Last = PQntuples(First.get()) - 1;
                                *LastShown = {PQgetvalue(First.get(), Last, 1),
                                              PQgetvalue(First.get(), Last, 0)};
                            },
                            [&, LastShown] {
                                TPgResult Pages =
                                    Bare.Run("after_name", {(*LastShown)[0], (*LastShown)[1],
                                                            std::to_string(3 * ShownRecords)});
                                TNames Names = NamesOf(Pages.get());
                                const size_t Bottom = 2 * ShownRecords + 1;
                                if (Names.size() < Bottom)
                                    throw std::runtime_error("The pages are short");
                                return TNames(Names.begin() + Bottom - ShownRecords,
                                              Names.begin() + Bottom);
                            },
                            {}}};
              });
}

void BM_CtrlEnd(benchmark::State& State) {
    RunAction(State, "Ctrl+End, last 30 rows", [](TWanForm& Form, TBareClient& Bare) {
        return std::pair{TSide{[&] { Form.StartOver("Name"); },
                               [&] {
                                   Form.PressInGrid(platform::VK_END, {platform::ssCtrl});
                                   return Form.ShownNames();
                               },
                               {}},
                         TSide{{}, [&] { return NamesBackwards(Bare.Run("last_name").get()); }, {}}};
    });
}

// Type-to-find, per keystroke: at each the grid shows the first record whose Name begins with
// the letters typed (in any case) in its top row and the 29 after it. The hand-written client
// seeks every spelling of the letters in one statement.
void BM_TypeToFind(benchmark::State& State) {
    const std::string Text = Typed;
    RunAction(
        State, "type-to-find '" + Text + "', per keystroke",
        [Text](TWanForm& Form, TBareClient& Bare) {
            return std::pair{
                TSide{[&] {
                          Form.StartOver("Name");
                          Form.ClickOnEdit();
                      },
                      [&, Text] {
                          TNames Names;
                          KeystrokeTrips.clear();
                          for (char C : Text) {
                              const int64_t Before = TripsNow();
                              Form.Type(C);
                              KeystrokeTrips.push_back(TripsNow() - Before);
                              TNames Shown = Form.ShownNames();
                              Names.insert(Names.end(), Shown.begin(), Shown.end());
                          }
                          return Names;
                      },
                      {}},
                TSide{{},
                      [&, Text] {
                          TNames Names;
                          for (size_t Length = 1; Length <= Text.size(); ++Length) {
                              const std::string Prefix = Text.substr(0, Length);
                              std::vector<std::string> Lows = AllSpellings(Prefix), Highs;
                              for (const std::string& Low : Lows)
                                  Highs.push_back(PrefixRange(Low).second);
                              TPgResult Found =
                                  Bare.Run("find_prefix", {ArrayLiteral(Lows), ArrayLiteral(Highs)});
                              TNames Shown = NamesOf(Found.get());
                              if (Shown.empty() || !BeginsInAnyCase(Shown[0], Prefix))
                                  throw std::runtime_error("The hand-written search found nothing");
                              Names.insert(Names.end(), Shown.begin(), Shown.end());
                          }
                          return Names;
                      },
                      {}}};
        },
        static_cast<int>(Text.size()));
}

// The filter applied in Name order: the grid shows the first 30 records that pass it. Arg 0:
// from the first record, which the filter leaves out, so that the first record that passes
// becomes current; 1: from the first record that passes it, which stays current, then
// Ctrl+Home (the grid showed the records about it).
void BM_Filter(benchmark::State& State) {
    const bool FromPassing = State.range(0) != 0;
    const std::string Filter =
        std::string("City = '") + FilterCity + "' AND Visits > " + std::to_string(FilterVisits);
    const std::string Start = FromPassing ? Single(R"(SELECT "Id" FROM people WHERE "City" = ')" +
                                                   std::string(FilterCity) + R"(' AND "Visits" > )" +
                                                   std::to_string(FilterVisits) +
                                                   R"( ORDER BY "Name", "Id" LIMIT 1)")
                                          : std::string();
    RunAction(State,
              FromPassing ? std::string("filter + Ctrl+Home, 30 rows, from a record it keeps")
                          : std::string("filter, 30 rows, from a record it leaves out"),
              [Filter, Start, FromPassing](TWanForm& Form, TBareClient& Bare) {
                  return std::pair{
                      TSide{[&, Start] {
                                Form.StartOver("Name");
                                if (!Start.empty() && !Form.Table().Locate("Id", Start, {}))
                                    throw std::runtime_error("No record " + Start);
                            },
                            [&, Filter, FromPassing] {
                                Form.Table().SetFilter(Filter);
                                Form.Table().SetFiltered(true);
                                if (FromPassing)
                                    Form.PressInGrid(platform::VK_HOME, {platform::ssCtrl});
                                return Form.ShownNames();
                            },
                            [&] { Form.Table().SetFiltered(false); }},
                      TSide{{},
                            [&] {
                                return NamesOf(Bare.Run("filtered_name",
                                                        {FilterCity, std::to_string(FilterVisits)})
                                                   .get());
                            },
                            {}}};
              });
}

// Locate by the key, in Name order, of a record far from the first screen.
void BM_LocateKey(benchmark::State& State) {
    RunAction(State, "Locate by the key, 30 rows", [](TWanForm& Form, TBareClient& Bare) {
        const std::string Key = Single(R"(SELECT "Id" FROM people ORDER BY "Name", "Id"
                                          OFFSET 654321 LIMIT 1)");
        return std::pair{TSide{[&] { Form.StartOver("Name"); },
                               [&, Key] {
                                   if (!Form.Table().Locate("Id", Key, {}))
                                       throw std::runtime_error("Locate found no record " + Key);
                                   return Form.ShownNames();
                               },
                               {}},
                         TSide{{},
                               [&, Key] { return NamesOf(Bare.Run("from_key_name", {Key}).get()); },
                               {}}};
    });
}

// Two records of one Name, so that each side edits its own and both read the same Name.
std::pair<std::string, std::string> TwinRecords() {
    TPgResult Twins = Direct().Query(R"(SELECT min("Id"), max("Id") FROM people WHERE "Name" =
        (SELECT "Name" FROM people WHERE "Id" > 500000 GROUP BY "Name" HAVING count(*) >= 2
         ORDER BY "Name" LIMIT 1))");
    return {PQgetvalue(Twins.get(), 0, 0), PQgetvalue(Twins.get(), 0, 1)};
}

// Edit + Visits + Post on the current record, in key order; the record's Visits are put
// back afterwards, untimed.
void BM_EditPost(benchmark::State& State) {
    const auto [VarnId, BareId] = TwinRecords();
    const std::string Restore = R"(UPDATE people SET "Visits" = )" +
                                Single(R"(SELECT "Visits" FROM people WHERE "Id" = )" + VarnId) +
                                R"( WHERE "Id" = )" + VarnId + R"(; UPDATE people SET "Visits" = )" +
                                Single(R"(SELECT "Visits" FROM people WHERE "Id" = )" + BareId) +
                                R"( WHERE "Id" = )" + BareId;
    const std::string Varn = VarnId, BareKey = BareId;
    RunAction(State, "Edit + Visits + Post", [Varn, BareKey](TWanForm& Form, TBareClient& Bare) {
        Form.StartOver("");
        if (!Form.Table().Locate("Id", Varn, {}))
            throw std::runtime_error("No record " + Varn);
        auto Visits = std::make_shared<std::string>(
            Single(R"(SELECT "Visits" FROM people WHERE "Id" = )" + BareKey));
        return std::pair{
            TSide{{},
                  [&] {
                      Form.Table().Edit();
                      Form.Field("Visits").SetAsInteger(Form.Field("Visits").GetAsInteger() + 1);
                      Form.Table().Post();
                      return TNames{Form.Field("Name").GetAsString()};
                  },
                  {}},
            TSide{{},
                  [&, BareKey, Visits] {
                      const std::string New = std::to_string(std::stoll(*Visits) + 1);
                      TPgResult Row = Bare.Run("visits", {New, BareKey, *Visits});
                      if (PQntuples(Row.get()) != 1)
                          throw std::runtime_error("The UPDATE wrote no row");
                      *Visits = New;
                      return NamesOf(Row.get());
                  },
                  {}}};
    });
    Direct().Execute(Restore);
}

// The server numbers new records as SQLite does: from a sequence beyond the last Id.
void NumberNewRecords() {
    Direct().Execute(R"(DO $$ BEGIN
        IF NOT EXISTS (SELECT FROM information_schema.columns WHERE table_name = 'people'
                       AND column_name = 'Id' AND is_identity = 'YES') THEN
            ALTER TABLE people ALTER COLUMN "Id" ADD GENERATED BY DEFAULT AS IDENTITY;
            PERFORM setval(pg_get_serial_sequence('people', 'Id'), (SELECT max("Id") FROM people));
        END IF; END $$)");
}

// Append + Name, City, Visits + Post, from the first screen in key order: at Append the grid
// shows the last records with the new one below them, which the hand-written client reads
// first; at Post it inserts the record. Each side's record is removed after it, untimed.
void BM_AppendPost(benchmark::State& State) {
    NumberNewRecords();
    RunAction(State, "Append + Name, City, Visits + Post", [](TWanForm& Form, TBareClient& Bare) {
        auto BareId = std::make_shared<std::string>();
        return std::pair{
            TSide{[&] { Form.StartOver(""); },
                  [&] {
                      Form.Table().Append();
                      Form.Field("Name").SetAsString("Zedwick");
                      Form.Field("City").SetAsString(FilterCity);
                      Form.Field("Visits").SetAsInteger(12);
                      Form.Table().Post();
                      return Form.ShownNames();
                  },
                  [&] {
                      if (Form.Field("Name").GetAsString() != "Zedwick")
                          throw std::runtime_error("The new record is not current");
                      Form.Table().Delete();
                  }},
            TSide{{},
                  [&, BareId] {
                      TPgResult Last = Bare.Run("last_id", {std::to_string(ShownRecords - 1)});
                      TNames Names = NamesBackwards(Last.get());
                      TPgResult Row = Bare.Run("insert", {"Zedwick", FilterCity, "12"});
                      *BareId = PQgetvalue(Row.get(), 0, 0);
                      Names.push_back(ReadRow(Row.get(), 0));
                      return Names;
                  },
                  [BareId] { Direct().Execute(R"(DELETE FROM people WHERE "Id" = )" + *BareId); }}};
    });
}

// Delete of the current record, in key order: the record after it becomes current. Each
// side deletes a record of its own, made beyond the last before its turn with a follower of
// the same Name; what is left is removed after it, untimed.
void BM_Delete(benchmark::State& State) {
    RunAction(State, "Delete", [](TWanForm& Form, TBareClient& Bare) {
        const std::string First = std::to_string(FirstSpareId);
        const std::string Second = std::to_string(FirstSpareId + 2);
        auto Make = [](int64_t From) {
            Direct().Execute(R"(INSERT INTO people ("Id", "Name") VALUES ()" +
                             std::to_string(From) + ", 'Zedwick'), (" + std::to_string(From + 1) +
                             ", 'Zedwick')");
        };
        auto RemoveSpares = [] {
            Direct().Execute(R"(DELETE FROM people WHERE "Id" >= )" + std::to_string(FirstSpareId));
        };
        return std::pair{
            TSide{[&, First, Make] {
                      Make(FirstSpareId);
                      Form.StartOver("");
                      if (!Form.Table().Locate("Id", First, {}))
                          throw std::runtime_error("No record " + First);
                  },
                  [&] {
                      Form.Table().Delete();
                      return TNames{Form.Field("Name").GetAsString()};
                  },
                  RemoveSpares},
            TSide{[Make] { Make(FirstSpareId + 2); },
                  [&, Second] {
                      std::vector<TPgResult> Results =
                          Bare.RunInOneFlight({{"delete", {Second}}, {"next_id", {Second}}});
                      if (PQntuples(Results[0].get()) != 1)
                          throw std::runtime_error("The DELETE removed no row");
                      return NamesOf(Results[1].get());
                  },
                  RemoveSpares}};
    });
}

// Closing the table opened on a new connection, whose connection goes with it; the
// hand-written client lets go of its rows and its connection.
void BM_Close(benchmark::State& State) {
    Guarded(State, [&] {
        std::unique_ptr<TWanForm> Form;
        std::unique_ptr<TPgConnection> Bare;
        TPgResult Rows;
        TWanPair Pair(State, "close the table");
        const TSide VarnSide{[&] {
                                 Form = std::make_unique<TWanForm>();
                                 Form->Table().Open();
                             },
                             [&] {
                                 Form->Table().Close();
                                 return TNames{};
                             },
                             [&] { Form.reset(); }};
        const TSide BareSide{[&] {
                                 Bare = std::make_unique<TPgConnection>(Proxy->ConnInfo());
                                 Rows = Bare->Query(std::string("SELECT ") + SelectList +
                                                    R"( FROM people ORDER BY "Id" LIMIT 30)");
                             },
                             [&] {
                                 Rows.reset();
                                 Bare.reset();
                                 return TNames{};
                             },
                             {}};
        for (auto _ : State)
            Pair.Run(VarnSide, BareSide);
    });
}

void RegisterBenchmarks() {
    auto Register = [](const char* Name, void (*Function)(benchmark::State&), int Iterations) {
        return RegisterTimed(std::string("PostgreSQL/") + Name, Function)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(Iterations);
    };
    Register("BM_Open", BM_Open, Rounds);
    Register("BM_OrderCityName", BM_OrderCityName, Rounds);
    Register("BM_TitleClickName", BM_TitleClickName, Rounds);
    Register("BM_PageDown3", BM_PageDown3, Rounds);
    Register("BM_CtrlEnd", BM_CtrlEnd, Rounds);
    Register("BM_TypeToFind", BM_TypeToFind, TypingRounds);
    Register("BM_Filter", BM_Filter, Rounds)->Arg(0)->Arg(1);
    Register("BM_LocateKey", BM_LocateKey, Rounds);
    Register("BM_EditPost", BM_EditPost, Rounds);
    Register("BM_AppendPost", BM_AppendPost, Rounds);
    Register("BM_Delete", BM_Delete, Rounds);
    Register("BM_Close", BM_Close, Rounds);
}

// The server with the large table, the proxy in front of it and the alias of the form.
void StartNetwork() {
    CopyLargeDbToPostgres(TLargeDbFile::Get().Path(), PostgresConnInfo());
    Proxy = std::make_unique<TRoundTripProxy>(PostgresConnInfo(), OneWay);
    platform::RegisterAlias(Alias, platform::dePostgreSQL, Proxy->ConnInfo());
    Heading = "PostgreSQL, " + Single("SELECT count(*) FROM people") + " rows, " +
              std::to_string(2 * OneWay.count()) + " ms round trip; bare: libpq";
}

void PrintRoundTrips() {
    if (TripsOfAction.empty())
        return;
    std::printf("\nRound trips per action (medians, counted by the proxy)\n\n");
    std::printf("| action | Varn | hand-written |\n|---|---|---|\n");
    for (const auto& [Action, Trips] : TripsOfAction)
        std::printf("| %s | %.3g | %.3g |\n", Action.c_str(), Trips.Varn, Trips.Bare);
    if (KeystrokeTrips.empty())
        return;
    std::printf("\nThe form's round trips at each keystroke of '%s':", Typed);
    for (size_t I = 0; I < KeystrokeTrips.size(); ++I)
        std::printf(" %c %lld", Typed[I], static_cast<long long>(KeystrokeTrips[I]));
    std::printf("\n");
}

}  // namespace

}  // namespace varnbench

int main(int argc, char** argv) {
    using namespace varnbench;
    return RunBenchmarkProgram(
        argc, argv,
        [](bool WithPostgres) {
            if (!WithPostgres) {
                std::printf(
                    "WanBench runs on a PostgreSQL server only (SQLite has no network): set "
                    "VARN_PG_CONNINFO, e.g. through scripts/with-postgres.sh\n");
                return;
            }
            StartNetwork();
            RegisterBenchmarks();
        },
        "Each action across a network of 20 ms round trips beside a hand-written libpq client, "
        "same run",
        [] {
            PrintRoundTrips();
            platform::UnregisterAlias(Alias);
            Proxy.reset();
        });
}
