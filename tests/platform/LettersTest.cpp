// Names with letters beyond ASCII on both engines: Locate and the dataset filters ignore
// their case by every letter, never by a to z alone, and an order declared to ignore case
// walks and seeks as the engine sorts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/LetterCase.h"
#include "platform/data/DBTables.h"
#include "support/DataSetProbes.h"
#include "support/TestDatabase.h"

using namespace platform;
using testing_support::EngineOf;
using testing_support::teSQLite;
using testing_support::TTestDatabase;
using testing_support::TTestEngine;

namespace {

// German, French, Serbian in Latin letters and Greek; each accented name beside an ASCII
// one that only looks alike, so that a match by a to z (or by stripped accents) shows.
const char* const FirmsSql = R"(
CREATE TABLE firms ("Id" INTEGER PRIMARY KEY, "Name" VARCHAR(40) NOT NULL, "City" VARCHAR(30));
CREATE INDEX firms_name ON firms ("Name");
CREATE INDEX firms_city ON firms ("City");
INSERT INTO firms VALUES
 (1, 'Arzt Weber', 'Bonn'),
 (2, 'Ärztehaus Müller', 'München'),
 (3, 'Bäckerei Öztürk', 'Köln'),
 (4, 'Straße der Einheit', 'Düsseldorf'),
 (5, 'Crème et Café', 'Genève'),
 (6, 'Éloïse Écoles', 'Orléans'),
 (7, 'Sećerana', 'Zrenjanin'),
 (8, 'Šećerana Đurđević', 'Čačak'),
 (9, 'ĆEVAPI KOD ĐOKICE', 'Niš'),
 (10, 'Σοφία Παπαδοπούλου', 'Αθήνα'),
 (11, 'ΟΔΟΣ ΑΙΟΛΟΥ', 'Αθήνα'),
 (12, 'ärztekammer', 'Wien')
)";

class Letters : public ::testing::TestWithParam<TTestEngine> {
  protected:
    Letters() : Db(TTestDatabase::Make(GetParam(), FirmsSql)) {}

    TTable* OpenFirms(const String& Order) {
        auto* Table = new TTable(&Owner);
        Table->SetDatabaseName(Db->DatabaseName());
        Table->SetTableName("firms");
        Table->SetIndexFieldNames(Order);
        Table->Open();
        return Table;
    }

    TQuery* OpenFirmsQuery() {
        auto* Query = new TQuery(&Owner);
        Query->SetDatabaseName(Db->DatabaseName());
        Query->GetSQL()->SetText("SELECT * FROM firms ORDER BY \"Id\"");
        Query->Open();
        return Query;
    }

    static std::vector<int> Ids(TDataSet* Data) {
        std::vector<int> Result;
        for (Data->First(); !Data->GetEOF(); Data->Next())
            Result.push_back(Data->FieldByName("Id")->GetAsInteger());
        return Result;
    }

    std::unique_ptr<TTestDatabase> Db;
    TComponent Owner{nullptr};
};

struct TLocateCase {
    const char* Field;
    const char* Value;
    TLocateOptions Options;
    int Id;  // the first found in the order of Id; 0: none found
};

const TLocateCase LocateCases[] = {
    // prefixes ignoring case
    {"Name", "ärz", {loCaseInsensitive, loPartialKey}, 2},
    {"Name", "ÄRZTEK", {loCaseInsensitive, loPartialKey}, 12},
    {"Name", "arz", {loCaseInsensitive, loPartialKey}, 1},
    {"Name", "bäckerei ö", {loCaseInsensitive, loPartialKey}, 3},
    {"Name", "STRASSE", {loCaseInsensitive, loPartialKey}, 0},  // ß is no pair of letters
    {"Name", "crème ET", {loCaseInsensitive, loPartialKey}, 5},
    {"Name", "éloïse é", {loCaseInsensitive, loPartialKey}, 6},
    {"Name", "šeć", {loCaseInsensitive, loPartialKey}, 8},
    {"Name", "Sećerana đ", {loCaseInsensitive, loPartialKey}, 0},
    {"Name", "ćevapi kod đ", {loCaseInsensitive, loPartialKey}, 9},
    {"Name", "σοφ", {loCaseInsensitive, loPartialKey}, 10},
    {"Name", "οδος α", {loCaseInsensitive, loPartialKey}, 11},
    {"City", "čač", {loCaseInsensitive, loPartialKey}, 8},
    {"City", "MÜN", {loCaseInsensitive, loPartialKey}, 2},
    // whole values ignoring case
    {"Name", "šećerana đurđević", {loCaseInsensitive}, 8},
    {"Name", "ärztehaus MÜLLER", {loCaseInsensitive}, 2},
    {"Name", "σοφία παπαδοπούλου", {loCaseInsensitive}, 10},
    {"Name", "ärztehaus", {loCaseInsensitive}, 0},
    {"City", "AΘΉΝΑ", {loCaseInsensitive}, 0},  // a Latin A is no Greek alpha
    {"City", "ΑΘΉΝΑ", {loCaseInsensitive}, 10},
    // letter case kept
    {"Name", "Šeć", {loPartialKey}, 8},
    {"Name", "šeć", {loPartialKey}, 0},
    {"Name", "ärzte", {loPartialKey}, 12},
};

// Locate finds the same records through each of its ways: the seek in the order's leading
// field, a search in another order, and a scan of a query's rows.
TEST_P(Letters, LocateIgnoresTheCaseOfEveryLetter) {
    struct {
        TDataSet* Data;
        const char* Way;
        bool InIdOrder;
    } Ways[] = {{OpenFirms("Name"), "seek in the order", false},
                {OpenFirms("City"), "search in another order", false},
                {OpenFirms(""), "search in the key's order", true},
                {OpenFirmsQuery(), "scan of a query", true}};
    for (const auto& Way : Ways) {
        TDataSet* Data = Way.Data;
        for (const TLocateCase& Case : LocateCases) {
            SCOPED_TRACE(std::string(Case.Field) + " '" + Case.Value + "' by " + Way.Way);
            // The first match in the dataset's own order: a walk over every record.
            int Expected = 0;
            for (Data->First(); !Data->GetEOF() && Expected == 0; Data->Next()) {
                String Text = Data->FieldByName(Case.Field)->GetAsString();
                bool Matches =
                    !Case.Options.Contains(loCaseInsensitive) ? Text.rfind(Case.Value, 0) == 0
                    : Case.Options.Contains(loPartialKey)     ? BeginsWithLetters(Text, Case.Value)
                                                              : SameLetters(Text, Case.Value);
                if (Matches)
                    Expected = Data->FieldByName("Id")->GetAsInteger();
            }
            if (Way.InIdOrder) {
                EXPECT_EQ(Expected, Case.Id);
            }
            Data->First();
            EXPECT_EQ(Data->Locate(Case.Field, Case.Value, Case.Options), Expected != 0);
            if (Expected != 0) {
                EXPECT_EQ(Data->FieldByName("Id")->GetAsInteger(), Expected);
            }
        }
    }
}

TEST_P(Letters, FiltersIgnoringCaseMatchAccentedLettersInBothCases) {
    struct {
        const char* Filter;
        TFilterOptions Options;
        std::vector<int> Ids;
    } Cases[] = {
        {"Name CONTAINING 'MÜLLER'", {}, {2}},
        {"Name CONTAINING 'đurđ'", {}, {8}},
        {"City CONTAINING 'αθή'", {}, {10, 11}},
        {"Name CONTAINING 'ärzte'", {}, {2, 12}},
        {"Name CONTAINING 'arzt'", {}, {1}},
        {"Name = 'ärztehaus müller'", {foCaseInsensitive}, {2}},
        {"Name = 'ärz*'", {foCaseInsensitive}, {2, 12}},
        {"Name = 'šećerana*'", {foCaseInsensitive}, {8}},
        {"Name STARTING WITH 'σοφ'", {foCaseInsensitive}, {10}},
        {"Name LIKE 'ćevapi%'", {foCaseInsensitive}, {9}},
        {"Name = 'straße der einheit'", {foCaseInsensitive}, {4}},
        {"City = 'čačak'", {foCaseInsensitive}, {8}},
        {"UPPER(Name) = 'ÄRZTEKAMMER'", {}, {12}},
        {"UPPER(City) STARTING WITH 'KÖ'", {}, {3}},
        {"UPPER(Name) = UPPER(City)", {}, {}},
        // letter case kept
        {"Name = 'ärz*'", {}, {12}},
        {"Name STARTING WITH 'Šeć'", {}, {8}},
        {"Name LIKE 'šeć%'", {}, {}},
    };
    TTable* Firms = OpenFirms("");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Filter);
        Firms->SetFilterOptions(Case.Options);
        Firms->SetFilter(Case.Filter);
        Firms->SetFiltered(true);
        EXPECT_EQ(Ids(Firms), Case.Ids);
    }
}

// Sets the platform's code page for a scope, and UTF-8 again at its end.
struct TCodePageScope {
    explicit TCodePageScope(TCodePage CodePage) { SetCodePage(CodePage); }
    ~TCodePageScope() { SetCodePage(cpUTF8); }
};

// In a single-byte code page the platform's strings hold that code page's bytes, which the
// engines' edge converts; Locate and the filters then fold the code page's letters. A build
// whose engines hand over their UTF-8 unconverted has nothing here to check.
TEST_P(Letters, InASingleByteCodePageItsLettersFoldToo) {
    struct {
        TCodePage CodePage;
        String Value;  // sought with loCaseInsensitive and loPartialKey
        int Id;
        String Filter;  // with foCaseInsensitive
        std::vector<int> Ids;
    } Cases[] = {
        {cpWindows1252, "\xE4RZ", 2, "Name CONTAINING 'M\xDCLLER'", {2}},
        {cpWindows1252, "\xC9LO\xCF", 6, "Name = '\xE9lo\xEFse*'", {6}},
        {cpWindows1252, "cr\xC8me", 5, "City = 'gen\xC8VE'", {5}},
        {cpWindows1250,
         "\x9A"
         "e\xC6",
         8,
         "City = '\xE8"
         "a\xC8"
         "ak'",
         {8}},
        {cpWindows1250, "\xC4RZTEK", 12, "Name CONTAINING '\xF0ur\xD0'", {8}},
        {cpWindows1250,
         "\xE6"
         "evapi kod \xF0",
         9,
         "Name = '\xC6"
         "evapi*'",
         {9}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.CodePage) + " " + Case.Value);
        TCodePageScope CodePage(Case.CodePage);
        std::unique_ptr<TTable> ByName(OpenFirms("Name"));
        std::unique_ptr<TTable> ById(OpenFirms(""));
        ASSERT_TRUE(ById->Locate("Id", "2", {}));
        if (ById->FieldByName("Name")->GetAsString() != "\xC4rztehaus M\xFCller")
            GTEST_SKIP() << "the engines give their text unconverted";
        for (TTable* Table : {ByName.get(), ById.get()}) {
            Table->First();
            EXPECT_TRUE(Table->Locate("Name", Case.Value, {loCaseInsensitive, loPartialKey}));
            EXPECT_EQ(Table->FieldByName("Id")->GetAsInteger(), Case.Id);
        }
        ById->SetFilterOptions({foCaseInsensitive});
        ById->SetFilter(Case.Filter);
        ById->SetFiltered(true);
        EXPECT_EQ(Ids(ById.get()), Case.Ids);
    }
}

// Columns whose collation is no byte order: SQLite's NOCASE (a to z folded) and the
// server's ICU root collation (a language's order). With many records equal under it, the
// cursor's windows, seeks and searches follow the engine's order, and a search that keeps
// letter case still tells the spellings apart.
TEST_P(Letters, ACollationThatIsNoByteOrderWalksAndSeeksAsTheEngineSortsIt) {
    const bool Local = GetParam() == teSQLite;
    const std::string Collation = Local ? "COLLATE NOCASE" : "COLLATE \"und-x-icu\"";
    const char* const Spellings[] = {"ben", "BEN", "Ben", "adam", "Adam",    "zed", "Zed",
                                     "b",   "B",   "äbc", "Äbc",  "Ben-Hur", "bär", "Bär"};
    std::string Sql = "CREATE TABLE words (\"Id\" INTEGER PRIMARY KEY, \"Name\" TEXT " + Collation +
                      ", \"Word\" TEXT " + Collation +
                      " NOT NULL);"
                      "CREATE INDEX words_name ON words (\"Name\");"
                      "CREATE INDEX words_word ON words (\"Word\");"
                      "INSERT INTO words VALUES ";
    for (int Id = 1; Id <= 150; ++Id) {
        std::string Word = Spellings[(Id * 5) % 14];
        std::string Name = Id % 10 == 0 ? "NULL" : "'" + Word + "'";
        Sql += (Id > 1 ? "," : "") + std::string("(") + std::to_string(Id) + "," + Name + ",'" +
               Word + "')";
    }
    auto Words = TTestDatabase::Make(GetParam(), Sql);
    for (const char* Field : {"Name", "Word"}) {
        SCOPED_TRACE(Field);
        auto* Table = new TTable(&Owner);
        Table->SetDatabaseName(Words->DatabaseName());
        Table->SetTableName("words");
        Table->SetIndexFieldNames(Field);
        Table->Open();
        // The engine's own order, the ground truth; a null sorts as the engine puts it.
        const std::string Order = " FROM words ORDER BY \"" + std::string(Field) + "\", \"Id\"";
        std::vector<std::string> Expected = Words->Column("SELECT \"Id\"" + Order);
        std::vector<std::string> Texts =
            Words->Column("SELECT \"" + std::string(Field) + "\"" + Order);
        EXPECT_EQ(testing_support::WalkForward(Table), Expected);
        EXPECT_EQ(testing_support::WalkBackward(Table), Expected);

        struct {
            const char* Value;
            TLocateOptions Options;
        } Searches[] = {
            {"Ben", {loPartialKey}},
            {"BEN", {}},
            {"b", {}},
            {"Ze", {loPartialKey}},
            {"zE", {loPartialKey}},
            {"be", {loPartialKey, loCaseInsensitive}},
            {"ADAM", {loCaseInsensitive}},
            {"äb", {loPartialKey}},
            {"ÄB", {loPartialKey, loCaseInsensitive}},
            {"ben-", {loPartialKey, loCaseInsensitive}},
            {"Bä", {loPartialKey}},
            {"bär", {}},
        };
        for (const auto& Search : Searches) {
            SCOPED_TRACE(Search.Value);
            std::string First;
            for (size_t I = 0; I < Texts.size() && First.empty(); ++I) {
                const std::string& Text = Texts[I];
                bool Partial = Search.Options.Contains(loPartialKey);
                bool Matches =
                    Text != "NULL" &&
                    (Search.Options.Contains(loCaseInsensitive)
                         ? (Partial ? BeginsWithLetters(Text, Search.Value)
                                    : SameLetters(Text, Search.Value))
                         : (Partial ? Text.rfind(Search.Value, 0) == 0 : Text == Search.Value));
                if (Matches)
                    First = Expected[I];
            }
            Table->Last();
            EXPECT_EQ(Table->Locate(Field, Search.Value, Search.Options), !First.empty());
            EXPECT_EQ(Table->FieldByName("Id")->GetAsString(),
                      First.empty() ? Expected.back() : First);
        }
        // A bookmark returns to its record among the many that the order holds equal.
        Table->Locate("Id", "77", {});
        TBookmark Mark = Table->GetBookmark();
        Table->First();
        Table->SetBookmark(Mark);
        EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), "77");
        Table->Next();
        auto At = std::find(Expected.begin(), Expected.end(), "77");
        ASSERT_NE(At + 1, Expected.end());
        EXPECT_EQ(Table->FieldByName("Id")->GetAsString(), *(At + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Letters,
                         ::testing::Values(teSQLite, testing_support::tePostgreSQL), EngineOf);

}  // namespace
