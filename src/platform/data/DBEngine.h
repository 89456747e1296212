// The database engines behind the datasets: connections, prepared statements, the
// catalogue (columns and indexes of a table) and the alias registry that maps a
// database name to an engine and its target.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"

namespace platform {

// An error of a database, a dataset or a field; the message names what failed.
class EDatabaseError : public Exception {
  public:
    using Exception::Exception;
};

// A value as it comes from or goes to an engine.
// Text is in the platform's code page (CodePage.h), except for text an engine read that
// the code page cannot hold: see Unconverted.
struct TValue {
    enum TKind : uint8_t { vkNull, vkInteger, vkFloat, vkText, vkBlob };
    TKind Kind = vkNull;
    // Text only: the engine's text holds characters that the code page lacks, so Text keeps
    // the engine's own bytes (UTF-8) as they are stored. Bound again, such a value gives the
    // engine exactly the stored text, never the '?' it shows as (ShownText).
    bool Unconverted = false;
    int64_t Integer = 0;
    double Float = 0;
    String Text;  // text, or the bytes of a blob

    static TValue Null() { return {}; }
    static TValue FromInteger(int64_t V) { return {vkInteger, false, V, 0, {}}; }
    static TValue FromFloat(double V) { return {vkFloat, false, 0, V, {}}; }
    static TValue FromText(String V) { return {vkText, false, 0, 0, std::move(V)}; }
    static TValue FromBlob(String V) { return {vkBlob, false, 0, 0, std::move(V)}; }
    // Text of an engine that the code page cannot hold, kept as the engine's UTF-8.
    static TValue FromUnconvertedText(String Utf8) { return {vkText, true, 0, 0, std::move(Utf8)}; }
    bool IsNull() const { return Kind == vkNull; }
    friend bool operator==(const TValue& A, const TValue& B);
};

// The text of a value in the platform's code page: Text, or for Unconverted text, its
// characters with '?' for each that the code page lacks.
String ShownText(const TValue& Value);

using TRow = std::vector<TValue>;

// A table or column name as SQL text gives it whatever its letters: enclosed in double
// quotes, each double quote inside doubled ("a""b").
String QuoteSqlName(const String& Name);

enum TDatabaseEngine : uint8_t { deSQLite, dePostgreSQL };

// The byte that marks a parameter in SQL text written before its placeholders are numbered
// (TSqlCondition, the table cursor's conditions); no name may hold it.
inline constexpr char SqlParamMark = '\x01';
// The placeholder of parameter Number (1-based) in an engine's SQL: "?" for SQLite, "$n"
// for PostgreSQL.
String SqlPlaceholder(TDatabaseEngine Engine, int Number);
// MarkedSql with every SqlParamMark replaced by the engine's placeholder, numbered from
// Number on; Number ends one past the last.
String ReplaceParamMarks(const String& MarkedSql, TDatabaseEngine Engine, int& Number);

namespace engine {

// How an engine orders a column's text: by its bytes; by its bytes with the letters a to z
// folded (SQLite's NOCASE); or otherwise (a language's collation), which no byte range
// describes.
enum TTextOrder : uint8_t { toBytes, toBytesFoldingAToZ, toOther };

// A column of a table as the catalogue declares it.
struct TColumnInfo {
    String Name;
    String DeclaredType;         // as written in the schema, e.g. "VARCHAR(40)"
    int PrimaryKeyPosition = 0;  // 1-based position in the primary key, 0 when not part of it
    bool AutoIncrement = false;
    bool NotNull = false;
    bool HasDefault = false;         // the engine fills it when an insert gives no value
    TTextOrder TextOrder = toBytes;  // by its collation
    friend bool operator==(const TColumnInfo&, const TColumnInfo&) = default;
};

// An index of a table; Fields are the column names in index order.
struct TIndexInfo {
    String Name;
    std::vector<String> Fields;
    bool Primary = false;
    bool Unique = false;
};

// A prepared statement. Parameters are numbered from 1.
class Statement {
  public:
    virtual ~Statement() = default;
    virtual void Bind(int Index, const TValue& Value) = 0;
    // Runs the statement on first call; moves to the next result row. False when done.
    virtual bool Step() = 0;
    virtual int ColumnCount() const = 0;
    virtual String ColumnName(int Index) const = 0;
    // The declared type of a result column that comes straight from a table column,
    // else empty.
    virtual String ColumnDeclaredType(int Index) const = 0;
    virtual TValue Column(int Index) const = 0;
    // The values of every column of the current row.
    virtual TRow Row() const;
    // Ends the current run and clears the bindings, so the statement can run again.
    virtual void Reset() = 0;
    // Says that every run gives few rows (a LIMIT bounds them), so that the engine may take
    // a run's rows at once rather than one by one.
    virtual void SetFewRows() {}
    // Whether the runs so far sorted their rows in the engine rather than reading them in
    // order from an index; such a run costs a sort of every row it selects, however few it
    // gives. False when the engine does not tell.
    virtual bool SortsRows() const { return false; }
};

// A bounded statement to run with its parameters (RunTogether), and what it gave.
struct TStatementRun {
    String Sql;
    std::vector<TValue> Params;
};
struct TRunResult {
    std::vector<TRow> Rows;
    bool Sorted = false;  // the engine sorted the rows itself (Statement::SortsRows)
};

// A connection to one database. Errors are thrown as EDatabaseError with the engine's
// own message.
class Connection {
  public:
    virtual ~Connection() = default;
    // Runs bounded statements (their rows are few: a LIMIT bounds them) in turn and gives
    // each one's rows; the first that fails fails the whole with its error, and those after
    // it do not run. A server engine sends them together, in one round trip, within one
    // transaction, so that a read after a write sees it. The connection's statements are
    // kept for the next run (CachedStatement).
    virtual std::vector<TRunResult> RunTogether(const std::vector<TStatementRun>& Runs);
    // True when RunTogether costs about one statement's wait however many it runs (a
    // server's round trip), so that reads that might be needed are worth sending with those
    // that are.
    virtual bool RunsTogetherAtOnce() const { return false; }
    // True when a round trip takes longer than the engine's extra work for one statement
    // that does what several would (a server across a network): a search then asks once,
    // where on a near server a few plain statements in turn cost less.
    virtual bool RoundTripsAreSlow() const { return false; }
    virtual std::unique_ptr<Statement> Prepare(const String& Sql) = 0;
    // A statement prepared once for this connection and kept for the next caller with the
    // same SQL. REQUIRES: every run of it is read to its end (or fails) before the next.
    Statement& CachedStatement(const String& Sql);
    // Drops a cached statement, e.g. after a run of it failed.
    void ForgetStatement(const String& Sql) { FStatementCache.erase(Sql); }
    // Runs a statement that returns no rows. Held reads end first.
    void Execute(const String& Sql);
    // How many statements that may change the database (Execute, Write) ran on this
    // connection so far.
    uint64_t Writes() const { return FWrites; }
    // Runs a statement that changes the database with its parameters, and gives the rows it
    // returns (those of a RETURNING clause). Held reads end first. A statement that fails in
    // a transaction leaves the transaction as it was before it.
    std::vector<TRow> Write(const String& Sql, const std::vector<TValue>& Params);
    // Runs a statement that changes the database (as Write) and then, seeing the change,
    // the bounded reads Reads (as RunTogether); gives the write's rows, then each read's. A
    // server engine sends them together, in one round trip; a failure of any leaves the
    // database as it was before the write.
    std::vector<TRunResult> WriteThenRead(const TStatementRun& Written,
                                          const std::vector<TStatementRun>& Reads);
    // Transactions: from StartTransaction to Commit or Rollback every statement of the
    // connection belongs to one transaction; outside one, each statement commits by itself.
    // Held reads end first. Starting a second one, or ending none, fails with EDatabaseError.
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
    // A statement that a cursor keeps open between reads of its rows holds what the engine
    // holds for a read in progress (SQLite: its read lock). The connection ends (resets)
    // such reads before it executes a statement, so that no change of the database here
    // waits for them; their cursors see that with HoldsRead.
    void HoldRead(Statement& Read) { FHeldReads.insert(&Read); }
    bool HoldsRead(const Statement& Read) const { return FHeldReads.count(&Read) > 0; }
    // Ends a held read (resets it) and forgets it. REQUIRES: Read is not destroyed before.
    void LetGoRead(Statement& Read);
    // Forgets what the connection remembers of a table's structure; true when it
    // remembered something.
    virtual bool ForgetTable(const String& Table) {
        (void)Table;
        return false;
    }
    // Fails with EDatabaseError naming the table when it does not exist.
    virtual std::vector<TColumnInfo> TableColumns(const String& Table) = 0;
    virtual std::vector<TIndexInfo> TableIndexes(const String& Table) = 0;
    // The identifier enclosed in double quotes, as both engines read it (QuoteSqlName).
    String QuoteIdentifier(const String& Name) const { return QuoteSqlName(Name); }
    // A name as SQL text must give it: unchanged where the engine reads it unquoted as
    // the same name, else quoted.
    virtual String NameInSql(const String& Name) const;
    virtual TDatabaseEngine Engine() const = 0;
    // The placeholder of parameter Index (1-based) in SQL text (SqlPlaceholder).
    String Placeholder(int Index) const { return SqlPlaceholder(Engine(), Index); }
    // Whether NULL sorts before every other value in an ascending ORDER BY.
    virtual bool NullsSortFirst() const = 0;
    // A row id that breaks ties in tables without a primary key, or empty.
    virtual String RowIdColumn() const = 0;
    // An SQL condition that Column begins with Prefix, whose pattern (PrefixPattern, the
    // engine's wildcards escaped) is the value of parameter Param; letters folded when
    // CaseInsensitive (every letter the engine knows, as FoldCase does). No letter beyond
    // ASCII folds into ASCII, so an ASCII prefix needs a to z folded only, which the engines
    // do faster.
    virtual String PrefixCondition(const String& Column, const String& Param, const String& Prefix,
                                   bool CaseInsensitive) const = 0;
    virtual String PrefixPattern(const String& Prefix, bool CaseInsensitive) const = 0;
    // The collation, as SQL names it after COLLATE, that compares text by its bytes; a
    // column declared with another (one that ignores case) is compared exactly through it.
    virtual String ByteCollation() const = 0;
    // An SQL condition that Column equals Value, the value of parameter Param, with letters
    // folded (a to z only for an ASCII value, as for PrefixCondition).
    virtual String EqualsIgnoringCaseCondition(const String& Column, const String& Param,
                                               const String& Value) const = 0;
    // An SQL condition that Column holds the value of parameter Param, nulls equal to nulls.
    virtual String NullSafeEquals(const String& Column, const String& Param) const = 0;
    // An SQL expression (its parameters marked with SqlParamMark and appended to Params)
    // for the value the engine gave Column of Table in the last insert of this session, as
    // a statement sent with the insert sees it; empty where the engine cannot tell.
    virtual String ValueGivenByLastInsert(const String& Table, const String& Column,
                                          std::vector<TValue>& Params) const {
        (void)Table;
        (void)Column;
        (void)Params;
        return "";
    }
    // True when the connection is known to be lost (its server ended it); such a
    // connection is not shared any more.
    virtual bool IsBroken() const { return false; }

  protected:
    void EndHeldReads();
    // RunTogether for statements whose first changes the database (WriteThenRead): when
    // they all ran, what the engine committed stands, and nothing found besides may fail it.
    virtual std::vector<TRunResult> RunTogetherAfterWrite(const std::vector<TStatementRun>& Runs) {
        return RunTogether(Runs);
    }

  private:
    // After a write in a transaction failed with Error (REQUIRES: called from the handler that
    // caught it): takes the transaction back to where it was before the write and passes the
    // error on; where the engine ended the transaction instead, the error passes on saying so.
    [[noreturn]] void TakeBackToSavepoint(const EDatabaseError& Error);
    std::vector<TRow> RunWrite(const String& Sql, const std::vector<TValue>& Params);

    std::map<String, std::unique_ptr<Statement>> FStatementCache;
    std::set<Statement*, std::less<>> FHeldReads;
    uint64_t FWrites = 0;
};

// The PostgreSQL collation under which lower(), upper() and ILIKE know the letters of every
// script (ICU's root locale); the "C" collation knows a to z only.
inline constexpr const char* PostgresLetterCollation = "\"und-x-icu\"";
// The collation to fold or upper-case text by where it meets Value: "C" for an ASCII
// value (no letter beyond ASCII folds into ASCII, and a to z alone are faster), else
// PostgresLetterCollation.
const char* PostgresCollationFor(const String& Value);

// A name of letters, digits and "_" that does not begin with a digit.
bool IsPlainIdentifier(const String& Name);

// Text as a pattern that matches exactly it: for LIKE with backslash as the escape ('%',
// '_' and '\' escaped), and for GLOB ('*', '?' and '[' each in a class of its own).
String LikeEscaped(const String& Text);
String GlobEscaped(const String& Text);

// Both engines give and take text as UTF-8. A connection converts text between the code
// page that was set when it opened (GetCodePage) and UTF-8, for its whole life, at its
// edge only: in a single-byte code page, SQL text and bound text are converted to UTF-8
// (unconverted text goes back as it was read), and text read back is converted to the code
// page; text with characters the code page lacks reads as TValue::FromUnconvertedText, so
// one such value never fails its row. Names (of columns, tables, indexes) and messages of
// the engine come in the code page, '?' for each character it lacks. In UTF-8, text passes
// as it is, with no conversion and no copy of its own.

// Text the engine gave (UTF-8, Size bytes) as a value of the code page: converted, or
// unconverted when the code page lacks one of its characters. Inline, so that reading
// text in UTF-8 costs no more than making the string.
inline TValue TextFromEngine(const char* Utf8, size_t Size, TCodePage CodePage) {
    if (CodePage == cpUTF8)
        return TValue::FromText(String(Utf8, Size));
    String Stored(Utf8, Size);
    bool Lost = false;
    String Converted = UTF8ToCodePage(Stored, CodePage, &Lost);
    return Lost ? TValue::FromUnconvertedText(std::move(Stored))
                : TValue::FromText(std::move(Converted));
}
// A name or message of the engine in the code page, '?' for each character it lacks; the
// empty text for none.
String InCodePage(const char* Utf8, TCodePage CodePage);
// Text of the code page (SQL, a name, a bound value) as the engine takes it, UTF-8: in the
// UTF-8 code page, the text itself.
String TextForEngine(const String& Text, TCodePage CodePage);
// True when text is valid UTF-8.
bool IsValidUTF8(const String& Text);

// Opens an SQLite database file, which must exist. The file's text is UTF-8. In the UTF-8
// code page, a statement that changes the database refuses text (in its SQL or its
// parameters) that is not valid UTF-8, with EDatabaseError.
std::shared_ptr<Connection> ConnectSQLite(const String& Path);
// Connects to a PostgreSQL server with a libpq connection string. Every session's client
// encoding is UTF8, whatever the code page, so the server never has to convert to the code
// page (and never fails a row for a character it lacks). In the UTF-8 code page, text that
// is not valid UTF-8 fails its statement with the server's EDatabaseError.
std::shared_ptr<Connection> ConnectPostgreSQL(const String& ConnectionString);

}  // namespace engine

// Registers (or replaces) an alias: a name that stands for a database. For SQLite the
// target is a file path, for PostgreSQL a connection string.
void RegisterAlias(const String& Name, TDatabaseEngine Engine, const String& Target);
void UnregisterAlias(const String& Name);
bool IsAlias(const String& Name);

// The engine of a database name: the alias's engine, or SQLite for a file path.
TDatabaseEngine EngineOfDatabase(const String& DatabaseName);
// True when the database is a local file (SQLite), whose tables are sequenced and can be
// ordered only by their indexes; false for a server database.
bool IsLocalDatabase(const String& DatabaseName);

// The connection for a database name: an alias (letter case ignored), or else the path
// of an SQLite file, which must exist. Datasets of one database share one connection
// for as long as any of them holds it, unless the code page changed in between: a
// connection keeps the code page it opened with, so datasets opened after SetCodePage get
// a connection of their own, and those already open keep reading as they did.
std::shared_ptr<engine::Connection> ConnectDatabase(const String& DatabaseName);

}  // namespace platform
