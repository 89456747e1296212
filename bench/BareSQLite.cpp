// The bare SQLite engine: the large table's file read through the SQLite C API.
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#include "BareEngine.h"
#include "BenchSupport.h"

namespace varnbench {

namespace {

// Index of Name in SelectList, where Id is column 0; ReadRow and the locator take the name from
// this column.
constexpr int NameColumn = 1;

}  // namespace

namespace {

// Set for the whole process by SetReadRowTexts. It picks which of ReadRow's two loops runs; the
// other loop's condition is false at once.
bool ReadsTexts = false;

}  // namespace

void SetReadRowTexts(bool Texts) {
    ReadsTexts = Texts;
}

std::string ReadRow(sqlite3_stmt* Statement) {
    int64_t Sink = 0;
    // Text mode asks for every column as text, so SQLite converts numbers to text. A null column
    // gives a null pointer and adds nothing.
    for (int C = 0; ReadsTexts && C < sqlite3_column_count(Statement); ++C) {
        const unsigned char* Text = sqlite3_column_text(Statement, C);
        Sink += Text != nullptr ? *Text + sqlite3_column_bytes(Statement, C) : 0;
    }
    // Typed mode reads each column in its stored type. Nulls and blobs fall to the default case
    // and add nothing.
    for (int C = 0; !ReadsTexts && C < sqlite3_column_count(Statement); ++C) {
        switch (sqlite3_column_type(Statement, C)) {
            case SQLITE_INTEGER:
                Sink += sqlite3_column_int64(Statement, C);
                break;
            case SQLITE_FLOAT:
                Sink += static_cast<int64_t>(sqlite3_column_double(Statement, C));
                break;
            case SQLITE_TEXT:
                Sink += *sqlite3_column_text(Statement, C) + sqlite3_column_bytes(Statement, C);
                break;
            default:
                break;
        }
    }
    // Sink is kept only so that the optimiser cannot drop the column reads above.
    benchmark::DoNotOptimize(Sink);
    // The Name's bytes are copied by their length, not up to a terminator.
    auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(Statement, NameColumn));
    return std::string(Text, static_cast<size_t>(sqlite3_column_bytes(Statement, NameColumn)));
}

namespace {

class TStatement {
  public:
    TStatement(sqlite3* Db, const std::string& Sql) : FDb(Db) {
        // On failure the message carries both the SQL and SQLite's own error text.
        if (sqlite3_prepare_v2(Db, Sql.c_str(), static_cast<int>(Sql.size()), &FStmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(Sql + ": " + sqlite3_errmsg(Db));
    }
    ~TStatement() { sqlite3_finalize(FStmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // True for a row and false at the end. Any other code throws with the connection's last error.
    bool Step() {
        int Rc = sqlite3_step(FStmt);
        if (Rc == SQLITE_ROW)
            return true;
        if (Rc == SQLITE_DONE)
            return false;
        throw std::runtime_error(sqlite3_errmsg(FDb));
    }
    // Returns the statement to before its first row so it can be stepped again. The callers rebind
    // before each new search.
    void Reset() { sqlite3_reset(FStmt); }
    int64_t Integer(int Column) const { return sqlite3_column_int64(FStmt, Column); }
    std::string Text(int Column) const {
        auto* Bytes = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, Column));
        return std::string(Bytes, static_cast<size_t>(sqlite3_column_bytes(FStmt, Column)));
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so Text may be a temporary that is gone before
    // the step.
    void BindText(int Index, const std::string& Text) {
        sqlite3_bind_text(FStmt, Index, Text.data(), static_cast<int>(Text.size()),
                          SQLITE_TRANSIENT);
    }
    std::string ReadRow() const { return varnbench::ReadRow(FStmt); }

  private:
    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
};

// Seeks the Name index, whose entries end with the row id (Id), so that the first entry at
// or after a text is the record sought in Name, Id order, read in the same step.
class TLocator : public TBareLocator {
  public:
    // Prepared once, with Shown fixed into its LIMIT. The case-sensitive form also bounds Name
    // from above by ?2. The case-insensitive form only seeks from ?1, because the skip scan tests
    // each name it finds.
    TLocator(sqlite3* Db, bool CaseInsensitive, int Shown)
        : FCaseInsensitive(CaseInsensitive),
          FShown(Shown),
          FStatement(Db,
                     std::string("SELECT ") + SelectList +
                         (CaseInsensitive ? R"( FROM people WHERE "Name" >= ?1)"
                                          : R"( FROM people WHERE "Name" >= ?1 AND "Name" < ?2)") +
                         R"( ORDER BY "Name", "Id" LIMIT )" + std::to_string(Shown)) {}

    // The case-sensitive form is one seek over the prefix's byte range. For example, "Ben" reads
    // names from "Ben" up to, but not including, "Beo".
    bool Find(const std::string& Prefix, uint64_t& Sum) override {
        if (!FCaseInsensitive) {
            auto [Low, High] = PrefixRange(Prefix);
            FStatement.BindText(1, Low);
            FStatement.BindText(2, High);
            return Read(Sum);
        }
        // The skip scan over the spellings of the prefix (BareEngine.h).
        std::string Spelling = FirstSpelling(Prefix);
        // Each round seeks the first name at or after Spelling. For prefix "be" the first spelling
        // is "BE". If that finds "Bzzz", SpellingBeyond keeps the head "B", finds no spelling of
        // 'e' above 'z', and raises 'B' to 'b', so the next seek starts at "bE". The loop ends
        // when no spelling lies beyond.
        while (!Spelling.empty()) {
            FStatement.BindText(1, Spelling);
            // No row at or after this spelling means no later name can have the prefix. The
            // statement is reset so the next Find can use it.
            if (!FStatement.Step()) {
                FStatement.Reset();
                return false;
            }
            std::string Name = FStatement.Text(NameColumn);
            if (BeginsInAnyCase(Name, Prefix)) {
                // FoldShown steps on from the found row, so the reset has to come after it.
                FoldShown(Sum);
                FStatement.Reset();
                return true;
            }
            // The reset is needed before ?1 can be rebound for the next spelling.
            FStatement.Reset();
            Spelling = SpellingBeyond(Prefix, Name);
        }
        return false;
    }

  private:
    // Steps once and folds when a row is found. It resets whatever the outcome, so the next Find
    // starts from a fresh statement.
    bool Read(uint64_t& Sum) {
        bool Found = FStatement.Step();
        if (Found)
            FoldShown(Sum);
        FStatement.Reset();
        return Found;
    }
    // Folds the row found and the rows shown after it.
    void FoldShown(uint64_t& Sum) {
        Fold(Sum, FStatement.ReadRow());
        // The caller has already stepped onto the first row. This loop stops early at the end of
        // the table, so fewer than FShown rows may be folded.
        for (int Row = 1; Row < FShown && FStatement.Step(); ++Row)
            Fold(Sum, FStatement.ReadRow());
    }

    bool FCaseInsensitive;
    int FShown;
    TStatement FStatement;
};

// Reads on through one statement that is never reset, so each Next continues from the row where
// the last one stopped.
class TScroller : public TBareScroller {
  public:
    TScroller(sqlite3* Db, const std::string& OrderBy)
        : FStatement(Db, std::string("SELECT ") + SelectList + " FROM people ORDER BY " + OrderBy) {
    }

    // Returns false as soon as a step finds no row, with the rows before it already folded. For
    // example, Count 10 with 4 rows left folds 4 rows and returns false.
    bool Next(int Count, uint64_t& Sum) override {
        for (int I = 0; I < Count; ++I) {
            if (!FStatement.Step())
                return false;
            Fold(Sum, FStatement.ReadRow());
        }
        return true;
    }

  private:
    TStatement FStatement;
};

class TConnection : public TBareConnection {
  public:
    // A failed sqlite3_open_v2 can still hand back a handle, so it is closed before the throw.
    explicit TConnection(const std::string& Path) {
        // The same flags as the data layer's connections.
        if (sqlite3_open_v2(Path.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(FDb);
            throw std::runtime_error("Cannot open " + Path);
        }
    }
    ~TConnection() override { sqlite3_close(FDb); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // Each read prepares its own statement, and TStatement's destructor finalizes it on return.
    void ReadFirst(const std::string& OrderBy, int Count, uint64_t& Sum) override {
        TStatement First(FDb, std::string("SELECT ") + SelectList + " FROM people ORDER BY " +
                                  OrderBy + " LIMIT " + std::to_string(Count));
        while (First.Step())
            Fold(Sum, First.ReadRow());
    }
    // The row-value comparison goes column by column. So the read starts at the record Key names,
    // or at the first one after it in the order.
    void ReadFromRecord(const std::string& OrderBy, const std::string& Key, int Count,
                        uint64_t& Sum) override {
        TStatement From(FDb, std::string("SELECT ") + SelectList + " FROM people WHERE (" +
                                 OrderBy + ") >= (" + Key + ") ORDER BY " + OrderBy +
                                 " LIMIT " + std::to_string(Count));
        while (From.Step())
            Fold(Sum, From.ReadRow());
    }
    // DESC reads the rows from the end backwards. The names are stored, then folded in reverse so
    // the sum follows the ascending order. For example, Count 3 over Ids 1 to 10 reads 10, 9, 8
    // and folds 8, 9, 10.
    void ReadLast(const std::string& Column, int Count, uint64_t& Sum) override {
        TStatement Last(FDb, std::string("SELECT ") + SelectList + " FROM people ORDER BY " +
                                 Column + " DESC LIMIT " + std::to_string(Count));
        std::vector<std::string> Names;
        while (Last.Step())
            Names.push_back(Last.ReadRow());
        for (auto Name = Names.rbegin(); Name != Names.rend(); ++Name)
            Fold(Sum, *Name);
    }
    std::unique_ptr<TBareLocator> Locator(bool CaseInsensitive, int Shown) override {
        return std::make_unique<TLocator>(FDb, CaseInsensitive, Shown);
    }
    std::unique_ptr<TBareScroller> Scroller(const std::string& OrderBy) override {
        return std::make_unique<TScroller>(FDb, OrderBy);
    }
    // COUNT(*) yields one row, so Step's result is not checked.
    int64_t Count() {
        TStatement Count(FDb, "SELECT COUNT(*) FROM people");
        Count.Step();
        return Count.Integer(0);
    }

  private:
    sqlite3* FDb = nullptr;
};

class TEngine : public TBareEngine {
  public:
    // Members are initialised in declaration order: FPath first, then FHeld opens that path, then
    // FRows counts through FHeld. TLargeDbFile::Get makes the file on first use.
    TEngine() : FPath(TLargeDbFile::Get().Path()), FHeld(FPath), FRows(FHeld.Count()) {}

    std::string Heading() const override {
        return "SQLite, " + std::to_string(FRows) + " rows; bare: the SQLite C API";
    }
    std::string DatabaseName() const override { return FPath; }
    int64_t Rows() const override { return FRows; }
    std::unique_ptr<TBareConnection> Connect() const override {
        return std::make_unique<TConnection>(FPath);
    }
    TBareConnection& Held() override { return FHeld; }

  private:
    std::string FPath;
    TConnection FHeld;
    int64_t FRows;
};

}  // namespace

std::unique_ptr<TBareEngine> MakeBareSQLite() {
    return std::make_unique<TEngine>();
}

}  // namespace varnbench
