// Text beyond ASCII at the engines' edge: names with accents round-trip byte-exactly in
// each code page, text a code page lacks shows as '?' and is flagged without breaking its
// row, yet is found, ordered and written back as stored, on both engines; and UTF-8 that is
// not valid is never stored.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/CodePage.h"
#include "platform/data/DBTables.h"
#include "support/CodePageScope.h"
#include "support/DataSetProbes.h"
#include "support/TestDatabase.h"

using namespace platform;
using testing_support::EngineOf;
using testing_support::TCodePageScope;
using testing_support::tePostgreSQL;
using testing_support::teSQLite;
using testing_support::TTestDatabase;
using testing_support::TTestEngine;

namespace {

const char* CodePageName(TCodePage CodePage) {
    return CodePage == cpUTF8 ? "UTF-8" : CodePage == cpWindows1250 ? "1250" : "1252";
}

// A name as the database stores it (UTF-8) and as each single-byte code page holds it;
// null where the code page lacks one of its characters, which then reads as Shown.
struct TName {
    const char* Language;
    const char* Utf8;
    const char* In1250;
    const char* In1252;
    const char* Shown1250;
    const char* Shown1252;
};

const TName Names[] = {
    {"German", "Ärztehaus Müller", "\xC4rztehaus M\xFCller", "\xC4rztehaus M\xFCller", "", ""},
    {"German", "Straße",
     "Stra\xDF"
     "e",
     "Stra\xDF"
     "e",
     "", ""},
    {"French", "Hélène Noël", nullptr, "H\xE9l\xE8ne No\xEBl", "H\xE9l?ne No\xEBl", ""},
    {"French", "Cœur", nullptr, "C\x9Cur", "C?ur", ""},
    {"Serbian", "Šabac Žabalj",
     "\x8A"
     "abac \x8E"
     "abalj",
     "\x8A"
     "abac \x8E"
     "abalj",
     "", ""},
    {"Serbian", "Đorđe Petrović",
     "\xD0or\xF0"
     "e Petrovi\xE6",
     nullptr, "", "?or?e Petrovi?"},
    {"Greek", "Αθήνα", nullptr, nullptr, "?????", "?????"},
};

const char* InCodePage(const TName& Name, TCodePage CodePage) {
    return CodePage == cpUTF8 ? Name.Utf8 : CodePage == cpWindows1250 ? Name.In1250 : Name.In1252;
}
const char* ShownIn(const TName& Name, TCodePage CodePage) {
    return CodePage == cpWindows1250 ? Name.Shown1250 : Name.Shown1252;
}

std::string Quoted(const std::string& Text) {
    std::string Result = "'";
    for (char C : Text)
        Result += C == '\'' ? std::string("''") : std::string(1, C);
    return Result + "'";
}

// The names table, in UTF-8, with the names at ids 1, 2, ... and an ASCII name after them.
std::string NamesSql() {
    std::string Sql =
        "CREATE TABLE names (id INTEGER PRIMARY KEY, lang VARCHAR(10), name VARCHAR(40));"
        "INSERT INTO names VALUES ";
    int Id = 0;
    for (const TName& Name : Names)
        Sql += "(" + std::to_string(++Id) + ", " + Quoted(Name.Language) + ", " +
               Quoted(Name.Utf8) + "), ";
    return Sql + "(" + std::to_string(++Id) + ", 'English', 'Smith');";
}

class TextTest : public ::testing::TestWithParam<TTestEngine> {
  protected:
    TextTest() : Db(TTestDatabase::Make(GetParam(), NamesSql())) {}

    // A table of the database, opened in the code page now in force.
    TTable* OpenTable(const String& Name, const String& Order = "") {
        auto* Table = new TTable(&Owner);
        Table->SetDatabaseName(Db->DatabaseName());
        Table->SetTableName(Name);
        Table->SetIndexFieldNames(Order);
        Table->Open();
        return Table;
    }
    // The database's connection for the code page now in force, held by the test.
    engine::Connection& Database() {
        Connection = ConnectDatabase(Db->DatabaseName());
        return *Connection;
    }
    std::unique_ptr<engine::Statement> Prepare(const String& Sql) {
        return Database().Prepare(Sql);
    }
    String Param(int Index) { return Database().Placeholder(Index); }

    std::unique_ptr<TTestDatabase> Db;
    std::shared_ptr<engine::Connection> Connection;
    TComponent Owner{nullptr};
};

TEST_P(TextTest, NamesRoundTripByteExactlyInEachCodePage) {
    for (TCodePage CodePage : {cpUTF8, cpWindows1250, cpWindows1252}) {
        SCOPED_TRACE(CodePageName(CodePage));
        TCodePageScope Scope(CodePage);
        Db->Execute("DELETE FROM names");
        int Id = 0;
        for (const TName& Name : Names) {
            const char* Text = InCodePage(Name, CodePage);
            if (Text == nullptr)
                continue;
            SCOPED_TRACE(Name.Utf8);
            ++Id;
            // Written in the code page: the database holds the name's UTF-8.
            auto Insert = Prepare("INSERT INTO names VALUES (" + Param(1) + ", " + Param(2) + ", " +
                                  Param(3) + ")");
            Insert->Bind(1, TValue::FromInteger(Id));
            Insert->Bind(2, TValue::FromText(Name.Language));
            Insert->Bind(3, TValue::FromText(Text));
            EXPECT_FALSE(Insert->Step());
            EXPECT_EQ(Db->Column("SELECT name FROM names WHERE id = " + std::to_string(Id)),
                      std::vector<std::string>{Name.Utf8});
            // Read back and searched for in the code page: the same bytes.
            TTable* Table = OpenTable("names");
            ASSERT_TRUE(Table->Locate("name", Text, {}));
            EXPECT_EQ(Table->FieldByName("name")->GetAsString(), Text);
            EXPECT_FALSE(Table->FieldByName("name")->HasLostCharacters());
            EXPECT_EQ(Table->FieldByName("id")->GetAsInteger(), Id);
            delete Table;
        }
    }
}

TEST_P(TextTest, SQLTextCarriesNamesInTheCodePage) {
    // A table and a column named in Serbian, made and read through SQL text in 1250.
    TCodePageScope Scope(cpWindows1250);
    const String Table = "\x9Aifre";  // "šifre"
    const String Column =
        "\xE8"
        "lan_\x9E"
        "e";  // "član_že"
    Prepare("CREATE TABLE " + QuoteSqlName(Table) + " (id INTEGER PRIMARY KEY, " +
            QuoteSqlName(Column) + " VARCHAR(20))")
        ->Step();
    Prepare("INSERT INTO " + QuoteSqlName(Table) +
            " VALUES (1, '\xC8"
            "a\x9A"
            "a')")
        ->Step();
    EXPECT_EQ(Db->Column("SELECT \"član_že\" FROM \"šifre\""), std::vector<std::string>{"Čaša"});
    Db->Execute("CREATE INDEX \"šifre_član\" ON \"šifre\" (\"član_že\")");
    // The catalogue gives the names in the code page, and the table opens in their order.
    TTable* Opened = OpenTable(Table, Column);
    EXPECT_EQ(Opened->FieldByName(Column)->GetAsString(),
              "\xC8"
              "a\x9A"
              "a");
    Opened->GetIndexDefs()->Update();
    bool Listed = false;
    for (int I = 0; I < Opened->GetIndexDefs()->Count(); ++I) {
        TIndexDef* Index = Opened->GetIndexDefs()->GetIndexDef(I);
        Listed = Listed || (Index->Name == "\x9Aifre_\xE8lan" && Index->Fields == Column);
    }
    EXPECT_TRUE(Listed);
}

TEST_P(TextTest, ConnectionsKeepTheCodePageTheyOpenedWith) {
    TTable* InUtf8 = OpenTable("names");
    TCodePageScope Scope(cpWindows1252);
    TTable* In1252 = OpenTable("names");
    EXPECT_EQ(In1252->FieldByName("name")->GetAsString(), "\xC4rztehaus M\xFCller");
    InUtf8->Refresh();
    EXPECT_EQ(InUtf8->FieldByName("name")->GetAsString(), "Ärztehaus Müller");
}

TEST_P(TextTest, TextTheCodePageLacksShowsQuestionMarksAndIsFlagged) {
    for (TCodePage CodePage : {cpWindows1250, cpWindows1252}) {
        SCOPED_TRACE(CodePageName(CodePage));
        TCodePageScope Scope(CodePage);
        TTable* Table = OpenTable("names");
        int Count = 0;
        for (const TName& Name : Names) {
            SCOPED_TRACE(Name.Utf8);
            ASSERT_FALSE(Table->GetEOF());
            TField* Field = Table->FieldByName("name");
            bool Lost = InCodePage(Name, CodePage) == nullptr;
            EXPECT_EQ(Field->GetAsString(),
                      Lost ? ShownIn(Name, CodePage) : InCodePage(Name, CodePage));
            EXPECT_EQ(Field->HasLostCharacters(), Lost);
            // The rest of the row reads as ever.
            EXPECT_EQ(Table->FieldByName("id")->GetAsInteger(), ++Count);
            EXPECT_EQ(Table->FieldByName("lang")->GetAsString(), Name.Language);
            EXPECT_FALSE(Table->FieldByName("lang")->HasLostCharacters());
            Table->Next();
        }
        EXPECT_EQ(Table->FieldByName("name")->GetAsString(), "Smith");
        delete Table;
    }
}

TEST_P(TextTest, TextWithLostCharactersIsWrittenBackAsStoredNeverAsQuestionMarks) {
    TCodePageScope Scope(cpWindows1252);
    TTable* Table = OpenTable("names");
    ASSERT_TRUE(Table->Locate("lang", "Greek", {}));
    TField* Name = Table->FieldByName("name");
    ASSERT_TRUE(Name->HasLostCharacters());
    // The value of the field, written to another row and searched for, is the stored text.
    auto Update = Prepare("UPDATE names SET name = " + Param(1) + " WHERE lang = 'English'");
    Update->Bind(1, Name->GetValue());
    EXPECT_FALSE(Update->Step());
    EXPECT_EQ(Db->Column("SELECT name FROM names WHERE lang = 'English'"),
              std::vector<std::string>{"Αθήνα"});
    auto Count = Prepare("SELECT count(*) FROM names WHERE name = " + Param(1));
    Count->Bind(1, Name->GetValue());
    ASSERT_TRUE(Count->Step());
    EXPECT_EQ(Count->Column(0).Integer, 2);
    // Its text as shown, written back, would store the question marks it shows.
    Count->Reset();
    Count->Bind(1, TValue::FromText(Name->GetAsString()));
    ASSERT_TRUE(Count->Step());
    EXPECT_EQ(Count->Column(0).Integer, 0);
}

TEST_P(TextTest, OrderByTextWithLostCharactersVisitsEveryRowOnceAndKeepsItsPlace) {
    // Many names that differ only in characters 1252 lacks, so that every window of the
    // cursor begins and ends on such a key.
    std::string Sql = "CREATE INDEX names_name ON names (name); INSERT INTO names VALUES ";
    const char* Greek[] = {"α", "β", "γ", "δ", "ε", "ζ", "η", "θ"};
    for (int I = 0; I < 160; ++I)
        Sql += std::string(I > 0 ? ", " : "") + "(" + std::to_string(1000 + I) + ", 'Greek', '" +
               Greek[I % 8] + Greek[(I / 8) % 8] + Greek[I / 64] + "')";
    Db->Execute(Sql);
    std::vector<std::string> Expected = Db->Column("SELECT id FROM names ORDER BY name, id");

    TCodePageScope Scope(cpWindows1252);
    TTable* Table = OpenTable("names", "name");
    EXPECT_EQ(testing_support::WalkForward(Table, "id"), Expected);
    EXPECT_EQ(testing_support::WalkBackward(Table, "id"), Expected);
    // A bookmark on such a row, and a change of order, come back to it.
    ASSERT_TRUE(Table->Locate("id", "1077", {}));
    TBookmark Mark = Table->GetBookmark();
    Table->First();
    Table->SetBookmark(Mark);
    EXPECT_EQ(Table->FieldByName("id")->GetAsInteger(), 1077);
    Table->SetIndexFieldNames("");
    EXPECT_EQ(Table->FieldByName("id")->GetAsInteger(), 1077);
}

TEST_P(TextTest, LocateThatScansComparesStoredTextAsASeekDoes) {
    // A table seeks with the engine; a query is scanned row by row. Both compare text the
    // code page lacks as stored, so the '?' such text shows finds nothing.
    TCodePageScope Scope(cpWindows1250);
    TTable* Table = OpenTable("names");
    auto* Query = new TQuery(&Owner);
    Query->SetDatabaseName(Db->DatabaseName());
    Query->GetSQL()->SetText("SELECT id, lang, name FROM names ORDER BY id");
    Query->Open();
    struct TCase {
        const char* Value;
        TLocateOptions Options;
        int64_t Id;  // of the row found, 0 for none
    } Cases[] = {
        {"H\xE9l?ne No\xEBl", {}, 0},  // as "Hélène Noël" shows in 1250
        {"H\xE9l?", {loPartialKey}, 0},
        {"C?ur", {loCaseInsensitive}, 0},
        {"?????", {}, 0},
        {"?", {loPartialKey}, 0},
        {"H\xE9l", {loPartialKey}, 3},
        {"h\xE9l", {loPartialKey, loCaseInsensitive}, 3},
        {"c", {loPartialKey, loCaseInsensitive}, 4},
        {"\xD0or\xF0"
         "e Petrovi\xE6",
         {},
         6},
    };
    for (TDataSet* DataSet : {static_cast<TDataSet*>(Table), static_cast<TDataSet*>(Query)}) {
        SCOPED_TRACE(DataSet == Table ? "table" : "query");
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(Case.Value);
            DataSet->Last();
            EXPECT_EQ(DataSet->Locate("name", Case.Value, Case.Options), Case.Id != 0);
            EXPECT_EQ(DataSet->FieldByName("id")->GetAsInteger(), Case.Id != 0 ? Case.Id : 8);
        }
    }
}

TEST_P(TextTest, EveryByteOfASingleByteCodePageRoundTrips) {
    // Bytes a code page leaves undefined stand for the control characters of the same
    // codes, so that any text of the code page is stored and comes back as it was.
    Db->Execute("CREATE TABLE bytes (id INTEGER PRIMARY KEY, b VARCHAR(200))");
    for (TCodePage CodePage : {cpWindows1250, cpWindows1252}) {
        SCOPED_TRACE(CodePageName(CodePage));
        TCodePageScope Scope(CodePage);
        String All;
        for (int B = 0x80; B <= 0xFF; ++B)
            All += static_cast<char>(B);
        auto Insert = Prepare("INSERT INTO bytes VALUES (" + Param(1) + ", " + Param(2) + ")");
        Insert->Bind(1, TValue::FromInteger(CodePage));
        Insert->Bind(2, TValue::FromText(All));
        EXPECT_FALSE(Insert->Step());
        // Stored as 128 characters, one for each byte.
        EXPECT_EQ(Db->Column("SELECT length(b) FROM bytes WHERE id = " + std::to_string(CodePage)),
                  std::vector<std::string>{"128"});
        auto Select = Prepare("SELECT b FROM bytes WHERE b = " + Param(1));
        Select->Bind(1, TValue::FromText(All));
        ASSERT_TRUE(Select->Step());
        EXPECT_EQ(Select->Column(0), TValue::FromText(All));
    }
}

TEST_P(TextTest, NamesAndMessagesOfTheEngineComeInTheCodePage) {
    Db->Execute("CREATE VIEW greek AS SELECT id, name AS \"όνομα\" FROM names");
    TCodePageScope Scope(cpWindows1250);
    // A column name the code page lacks reads as '?'; one it holds, converted.
    auto Select = Prepare("SELECT id AS \"\x9Aifra\", greek.* FROM greek");
    EXPECT_EQ(Select->ColumnName(0), "\x9Aifra");
    EXPECT_EQ(Select->ColumnName(2), "?????");
    // The engine's message names the missing table in the code page.
    try {
        Prepare("SELECT * FROM \"\x9Aifre\"")->Step();
        ADD_FAILURE() << "a missing table was read";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(E.Message().find("\x9Aifre"), String::npos) << E.Message();
        EXPECT_EQ(E.Message().find("š"), String::npos) << E.Message();
    }
}

using SQLiteTextTest = TextTest;

TEST_P(SQLiteTextTest, InUTF8TextThatIsNotValidUTF8IsNeverStored) {
    const String Invalid = "Caf\xE9";  // a byte of 1252, not UTF-8
    auto Insert = Prepare("INSERT INTO names VALUES (50, 'French', ?)");
    Insert->Bind(1, TValue::FromText("Café"));  // valid: accepted
    EXPECT_FALSE(Insert->Step());
    Insert->Reset();
    try {
        Insert->Bind(1, TValue::FromText(Invalid));
        ADD_FAILURE() << "invalid UTF-8 was bound";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), "Parameter 1 is not valid UTF-8 text and cannot be stored");
    }
    EXPECT_THROW(Prepare("INSERT INTO names VALUES (51, 'French', '" + Invalid + "')"),
                 EDatabaseError);
    EXPECT_EQ(Db->Column("SELECT count(*) FROM names WHERE id >= 50"),
              std::vector<std::string>{"1"});
    // Reading is no change: such a parameter finds what holds those bytes, here nothing.
    auto Select = Prepare("SELECT count(*) FROM names WHERE name = ?");
    Select->Bind(1, TValue::FromText(Invalid));
    ASSERT_TRUE(Select->Step());
    EXPECT_EQ(Select->Column(0).Integer, 0);
}

using PostgresTextTest = TextTest;

TEST_P(PostgresTextTest, InUTF8TextThatIsNotValidUTF8IsNeverStored) {
    auto Insert = Prepare("INSERT INTO names VALUES (50, 'French', $1)");
    Insert->Bind(1, TValue::FromText("Caf\xE9"));
    EXPECT_THROW(Insert->Step(), EDatabaseError);
    EXPECT_EQ(Db->Column("SELECT count(*) FROM names WHERE id = 50"),
              std::vector<std::string>{"0"});
}

INSTANTIATE_TEST_SUITE_P(Engines, TextTest, ::testing::Values(teSQLite, tePostgreSQL), EngineOf);
INSTANTIATE_TEST_SUITE_P(Engines, SQLiteTextTest, ::testing::Values(teSQLite), EngineOf);
INSTANTIATE_TEST_SUITE_P(Engines, PostgresTextTest, ::testing::Values(tePostgreSQL), EngineOf);

}  // namespace
