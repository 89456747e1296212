// The round trips of a user's actions on a server table: a proxy between the datasets and the
// server counts them (a flight of messages and the server's answer is one), and each action
// must cost what a hand-written client of the engine's C API pays for the same work.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/DBGrids.h"
#include "platform/controls/Input.h"
#include "platform/data/DBTables.h"
#include "support/GridDriving.h"
#include "support/RoundTripProxy.h"
#include "support/TestDatabase.h"
#include "varn/locateedit/DBLocateEdit.h"
#include "varn/titlesort/DBGridTitleSort.h"

namespace {

using namespace platform;
using testing_support::TRoundTripProxy;

constexpr int ShownRecords = 30;

// 2,000 people, some without a City, indexed as an address book is: on Name and City;Name.
const char* PeopleSql =
    "CREATE TABLE people (\"Id\" SERIAL PRIMARY KEY, \"Name\" VARCHAR(40), "
    "\"City\" VARCHAR(30), \"Visits\" INTEGER);"
    "INSERT INTO people SELECT g, 'Name' || lpad((g * 7919 % 2000)::text, 4, '0'), "
    "CASE WHEN g % 13 = 0 THEN NULL ELSE (ARRAY['Kelso', 'Alnwick', 'Hexham', 'Morpeth'])"
    "[g % 4 + 1] END, g % 23 FROM generate_series(1, 2000) AS g;"
    "SELECT setval(pg_get_serial_sequence('people', 'Id'), 2000);"
    // A name in small letters, which a search for "nb" finds only after other spellings.
    "INSERT INTO people VALUES (5000, 'nbridge', 'Hexham', 3);"
    "CREATE INDEX people_name ON people (\"Name\");"
    "CREATE INDEX people_city_name ON people (\"City\", \"Name\");";

// The round trips a client pays to connect, as libpq makes the connection.
int64_t StartupRoundTrips(const std::string& ConnInfo) {
    TRoundTripProxy Proxy(ConnInfo);
    PGconn* Conn = PQconnectdb(Proxy.ConnInfo().c_str());
    const bool Connected = PQstatus(Conn) == CONNECTION_OK;
    PQfinish(Conn);
    EXPECT_TRUE(Connected);
    return Proxy.RoundTrips();
}

// A form as a user has it: a grid 30 records tall with its title clicks going to a title
// sort component, and a locate edit on Name, over the table of people on the server, reached
// through the counting proxy, which holds every chunk 2 ms each way, as a network does.
class ServerRoundTrips : public ::testing::Test {
  protected:
    ServerRoundTrips() : Proxy(Db.ConnInfo(), std::chrono::milliseconds(2)) {
        RegisterAlias(Alias, dePostgreSQL, Proxy.ConnInfo());
        Form->SetBounds(0, 0, 900, 1200);
        Table = new TTable(Form);
        Table->SetDatabaseName(Alias);
        Table->SetTableName("people");
        auto* Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        for (const char* Field : {"Id", "Name", "City"})
            Grid->GetColumns()->Add()->SetFieldName(Field);
        Grid->SetDataSource(Source);
        Sort = new varn::TDBGridTitleSort(Form);
        Grid->OnTitleClick = [this](TColumn* Column) { Sort->Execute(Column); };
        Edit = new varn::TDBLocateEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(8, 8, 200, 24);
        Edit->SetDataSource(Source);
        Edit->SetDataField("Name");
    }
    ~ServerRoundTrips() override {
        FormOwner.reset();
        UnregisterAlias(Alias);
    }

    void ClickTitle(const std::string& FieldName) {
        const TPoint Centre = testing_support::TitleCentre(*Grid, FieldName);
        Input.Click(Centre.X, Centre.Y);
    }

    // The Names the grid shows, top to bottom.
    std::vector<std::string> ShownNames() const {
        std::vector<std::string> Names;
        for (int Row = 0; Row < Grid->VisibleRecordCount(); ++Row)
            Names.push_back(Grid->DisplayText(1, Row));
        return Names;
    }

    // The Names of the first 30 records of an order, as the server gives them, from the
    // Name of Start on when given.
    std::vector<std::string> Expected(const std::string& Where, const std::string& OrderBy) {
        return Db.Column("SELECT \"Name\" FROM people " + Where + " ORDER BY " + OrderBy +
                         " LIMIT 30");
    }

    testing_support::TPostgresTestDatabase Db{PeopleSql};
    TRoundTripProxy Proxy;
    const std::string Alias = "ROUNDTRIPS";
    TForm* Form = new TForm(nullptr);
    std::unique_ptr<TForm> FormOwner{Form};
    TInput Input{*Form};
    TTable* Table = nullptr;
    TDBGrid* Grid = nullptr;
    varn::TDBGridTitleSort* Sort = nullptr;
    varn::TDBLocateEdit* Edit = nullptr;
};

// Each action in turn, from opening the table on a new connection to closing it, with the
// round trips a hand-written client pays for it: the statements one action needs go out
// together, and what the session already knows is not asked again.
TEST_F(ServerRoundTrips, EachActionCostsWhatAHandWrittenClientPays) {
    const int64_t Startup = StartupRoundTrips(Db.ConnInfo());
    struct TAction {
        const char* Name;
        int64_t HandWritten;  // round trips of a client written by hand on libpq
        std::function<void()> Do;
    };
    const std::vector<TAction> Actions = {
        {"open the table and show 30 rows, the first time in the process: the connection's "
         "startup, the table's columns, its rows",
         Startup + 2,
         [&] {
             Table->Open();
             testing_support::FitToRecords(*Grid, ShownRecords, 8, 40, 800);
             EXPECT_EQ(ShownNames(), Expected("", "\"Id\""));
         }},
        {"close it, the last table of its connection", 0, [&] { Table->Close(); }},
        {"open it on a new connection, as the application knows the table: the columns go "
         "with the first read (startup included)",
         Startup + 1,
         [&] {
             Table->Open();
             Input.ClickOn(*Grid);
             EXPECT_EQ(ShownNames(), Expected("", "\"Id\""));
         }},
        {"order by City;Name, Ctrl+Home, 30 rows", 1,
         [&] {
             Table->SetIndexFieldNames("City;Name");
             Input.Press(VK_HOME, {ssCtrl});
             EXPECT_EQ(ShownNames(), Expected("", "\"City\", \"Name\", \"Id\""));
         }},
        {"click the Name title, Ctrl+Home, 30 rows", 1,
         [&] {
             ClickTitle("Name");
             EXPECT_EQ(Table->GetIndexFieldNames(), "Name");
             Input.Press(VK_HOME, {ssCtrl});
             EXPECT_EQ(ShownNames(), Expected("", "\"Name\", \"Id\""));
         }},
        {"Page Down three times past the rows read", 1,
         [&] {
             for (int I = 0; I < 3; ++I)
                 Input.Press(VK_NEXT);
             EXPECT_EQ(Grid->VisibleRecordCount(), ShownRecords);
         }},
        {"Ctrl+End, 30 rows", 1,
         [&] {
             Input.Press(VK_END, {ssCtrl});
             std::vector<std::string> Last = Db.Column(
                 "SELECT \"Name\" FROM (SELECT \"Name\", \"Id\" FROM people ORDER BY \"Name\" "
                 "DESC, \"Id\" DESC LIMIT 30) AS l ORDER BY \"Name\", \"Id\"");
             EXPECT_EQ(ShownNames(), Last);
         }},
        {"type-to-find: the first keystroke", 1,
         [&] {
             Input.ClickOn(*Edit);
             Input.TypeChar('n');
             EXPECT_TRUE(Edit->GetLocateResult());
         }},
        {"type-to-find: a further keystroke", 1,
         [&] {
             Input.TypeChar('a');
             EXPECT_TRUE(Edit->GetLocateResult());
             EXPECT_EQ(Table->FieldByName("Name")->GetAsString(), "Name0000");
         }},
        {"type-to-find: a keystroke taken back", 1,
         [&] {
             Input.TypeChar(static_cast<char>(VK_BACK));
             EXPECT_EQ(Edit->GetText(), "n");
         }},
        {"type-to-find: a keystroke that only a name spelled otherwise matches", 1,
         [&] {
             Input.TypeChar('b');
             EXPECT_TRUE(Edit->GetLocateResult());
             EXPECT_EQ(Table->FieldByName("Name")->GetAsString(), "nbridge");
         }},
        {"apply a filter that leaves the current record out: its first 30 rows", 1,
         [&] {
             Table->SetFilter("City = 'Kelso' AND Visits > 10");
             Table->SetFiltered(true);
             EXPECT_EQ(ShownNames(), Expected("WHERE \"City\" = 'Kelso' AND \"Visits\" > 10",
                                              "\"Name\", \"Id\""));
         }},
        {"widen the filter, keeping the current record; Ctrl+Home, 30 rows", 1,
         [&] {
             Table->SetFilter("City = 'Kelso' AND Visits > 9");
             Input.ClickOn(*Grid);
             Input.Press(VK_HOME, {ssCtrl});
             EXPECT_EQ(ShownNames(), Expected("WHERE \"City\" = 'Kelso' AND \"Visits\" > 9",
                                              "\"Name\", \"Id\""));
         }},
        {"Locate by the key", 1,
         [&] {
             const std::string Id = Db.Column(
                 "SELECT \"Id\" FROM people WHERE \"City\" = 'Kelso' AND \"Visits\" > 10 "
                 "ORDER BY \"Id\" DESC LIMIT 1")[0];
             EXPECT_TRUE(Table->Locate("Id", Id, {}));
             EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), Id);
         }},
        {"edit a record and post it", 1,
         [&] {
             Table->Edit();
             Table->FieldByName("Visits")->SetAsInteger(22);
             Table->Post();
             EXPECT_EQ(Table->FieldByName("Visits")->GetAsInteger(), 22);
         }},
        {"append a record: the grid shows the last records", 1, [&] { Table->Append(); }},
        {"post the new record", 1,
         [&] {
             Table->FieldByName("Name")->SetAsString("Nameless");
             Table->FieldByName("City")->SetAsString("Kelso");
             Table->FieldByName("Visits")->SetAsInteger(12);
             Table->Post();
             EXPECT_EQ(Table->FieldByName("Name")->GetAsString(), "Nameless");
             EXPECT_EQ(Table->FieldByName("Id")->GetAsInteger(), 2001);
         }},
        {"delete a record", 1,
         [&] {
             const String Id = Table->FieldByName("Id")->GetAsString();
             Table->Delete();
             EXPECT_NE(Table->FieldByName("Id")->GetAsString(), Id);
         }},
        {"close the table", 0, [&] { Table->Close(); }},
    };
    for (const TAction& Action : Actions) {
        const int64_t Before = Proxy.RoundTrips();
        Action.Do();
        EXPECT_EQ(Proxy.RoundTrips() - Before, Action.HandWritten) << Action.Name;
    }
}

// Type-to-find on a near server seeks the spellings of the text by letter case one at a time;
// on a far one it seeks them all in one statement. Both must find the record the engine's own
// order gives first among those that begin with the text in any case: names spelled in every
// way, with signs, a text longer than the six letters whose spellings are sought, texts no
// name begins with, with a filter and without. Each table's grid shows the records about the
// one found, which the near server's seek reads with it and the far server's flight with it.
TEST(TypeToFindNearAndFar, BothFindTheFirstRecordThatBeginsWithTheTextInAnyCase) {
    testing_support::TPostgresTestDatabase Db{
        "CREATE TABLE people (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(40), "
        "\"Visits\" INTEGER);"
        "CREATE INDEX people_name ON people (\"Name\");"
        "INSERT INTO people VALUES (1, 'smith', 1), (2, 'Smith', 2), (3, 'SMITH', 3), "
        "(4, 'SmItHson', 4), (5, 'smithers', 5), (6, 'O''Brien', 6), (7, 'o''brien', 1), "
        "(8, 'x-ray', 2), (9, 'X-Ray', 9), (10, 'Abcdefghij', 3), (11, 'ABCDEFGHIJK', 8), "
        "(12, 'abcdefgHIJ', 9), (13, NULL, 9), (14, 'Smith', 9), (15, 'Zed', 9), "
        "(16, 'BROWN', 1), (17, 'Brown', 5)"};
    TRoundTripProxy Far(Db.ConnInfo(), std::chrono::milliseconds(2));
    RegisterAlias("TYPENEAR", dePostgreSQL, Db.ConnInfo());
    RegisterAlias("TYPEFAR", dePostgreSQL, Far.ConnInfo());
    // Each table with a grid four records tall, which shows the records after the one found.
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 800, 600);
    struct TSide {
        TTable* Table;
        TDBGrid* Grid;
    };
    std::vector<TSide> Sides;
    for (const char* Alias : {"TYPENEAR", "TYPEFAR"}) {
        TSide& Side = Sides.emplace_back();
        Side.Table = new TTable(Form.get());
        Side.Table->SetDatabaseName(Alias);
        Side.Table->SetTableName("people");
        Side.Table->SetIndexFieldNames("Name");
        auto* Source = new TDataSource(Form.get());
        Source->SetDataSet(Side.Table);
        Side.Grid = new TDBGrid(Form.get());
        Side.Grid->SetParent(Form.get());
        Side.Grid->SetDataSource(Source);
        Side.Table->Open();
        testing_support::FitToRecords(*Side.Grid, 4, 0, 300 * static_cast<int>(Sides.size() - 1),
                                      700);
    }
    const TLocateOptions AnyCasePrefix{loCaseInsensitive, loPartialKey};
    auto Literal = [](std::string Text) {
        for (size_t At = Text.find('\''); At != std::string::npos; At = Text.find('\'', At + 2))
            Text.insert(At, 1, '\'');
        return "'" + Text + "'";
    };
    for (const std::string Filter : {"", "Visits > 2"}) {
        for (TSide& Side : Sides) {
            Side.Table->SetFilter(Filter);
            Side.Table->SetFiltered(!Filter.empty());
        }
        const std::string Where = Filter.empty() ? "" : " AND \"Visits\" > 2";
        // Every record the filter selects, in the server's order (names missing last).
        const std::vector<std::string> Order = Db.Column(
            "SELECT \"Id\" FROM people WHERE true" + Where + " ORDER BY \"Name\", \"Id\"");
        for (const char* Text : {"s", "smi", "SMITHS", "smithe", "o'b", "X-R", "bro", "abcdefgh",
                                 "ABCDEFGHI", "abcdefghijk", "smithx", "zz", "q"}) {
            SCOPED_TRACE(Filter + " / " + Text);
            const std::vector<std::string> First = Db.Column(
                "SELECT \"Id\" FROM people WHERE lower(\"Name\") LIKE lower(" + Literal(Text) +
                ") || '%'" + Where + " ORDER BY \"Name\" COLLATE \"C\", \"Id\" LIMIT 1");
            const int64_t Before = Far.RoundTrips();
            for (TSide& Side : Sides) {
                const bool Found = Side.Table->Locate("Name", Text, AnyCasePrefix);
                EXPECT_EQ(Found, !First.empty());
                if (!Found || First.empty())
                    continue;
                EXPECT_EQ(Side.Table->FieldByName("Id")->GetAsString(), First[0]);
                // The grid shows records that follow each other in the order, the record
                // found on its current row.
                std::vector<std::string> Shown;
                for (int Row = 0; Row < Side.Grid->VisibleRecordCount(); ++Row)
                    Shown.push_back(Side.Grid->DisplayText(0, Row));
                EXPECT_EQ(Shown.size(), std::min<size_t>(4, Order.size()));
                EXPECT_NE(std::search(Order.begin(), Order.end(), Shown.begin(), Shown.end()),
                          Order.end());
                EXPECT_EQ(Shown[static_cast<size_t>(Side.Grid->ActiveRecord())], First[0]);
            }
            // The far server is asked once, however many spellings are absent.
            EXPECT_EQ(Far.RoundTrips() - Before, 1);
        }
    }
    Form.reset();
    UnregisterAlias("TYPENEAR");
    UnregisterAlias("TYPEFAR");
}

// A proxy that holds each chunk back, as a network does, forwards every byte in order in
// both directions (a text of a megabyte, many chunks each way, comes back as it went), counts
// the same round trips, and makes each of them take the delay both ways at least.
TEST(DelayingRoundTripProxy, ForwardsEveryByteInOrderAndEachRoundTripWaitsTheDelayBothWays) {
    testing_support::TPostgresTestDatabase Db{"SELECT 1"};
    const int64_t Startup = StartupRoundTrips(Db.ConnInfo());
    const std::chrono::milliseconds Delay{5};
    TRoundTripProxy Proxy(Db.ConnInfo(), Delay);
    std::string Text;
    for (int I = 0; Text.size() < 1'000'000; ++I)
        Text += std::to_string(I) + ' ';

    const auto Start = std::chrono::steady_clock::now();
    PGconn* Conn = PQconnectdb(Proxy.ConnInfo().c_str());
    ASSERT_EQ(PQstatus(Conn), CONNECTION_OK) << PQerrorMessage(Conn);
    const char* Values[] = {Text.c_str()};
    PGresult* Echo = PQexecParams(Conn, "SELECT $1::text", 1, nullptr, Values, nullptr, nullptr, 0);
    const auto Took = std::chrono::steady_clock::now() - Start;
    ASSERT_EQ(PQresultStatus(Echo), PGRES_TUPLES_OK) << PQerrorMessage(Conn);
    EXPECT_TRUE(PQgetvalue(Echo, 0, 0) == Text);
    PQclear(Echo);
    PQfinish(Conn);
    EXPECT_EQ(Proxy.RoundTrips(), Startup + 1);
    EXPECT_GE(Took, (Startup + 1) * 2 * Delay);
}

}  // namespace
