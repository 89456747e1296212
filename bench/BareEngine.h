// The bare engines: the large table read through each engine's own C API, the work that
// the data layer is measured against. Each read folds the Name of every record it reads
// into a checksum, as the data layer's side does, so that both can be compared.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

struct sqlite3_stmt;
struct pg_result;

namespace varnbench {

// The table's columns in the table's order, as TTable selects them.
extern const char* const SelectList;

// Read every column of a row of SelectList, as the data layer's cursor does, and give the
// Name column as a string, as reading a field's AsString does: the current row of a
// statement, or a row of a result.
std::string ReadRow(sqlite3_stmt* Statement);
std::string ReadRow(const pg_result* Result, int Row);

// Whether ReadRow takes every column's text, as a hand-written screen that shows the rows
// does (a grid draws texts), rather than each column's value in its own type. The server
// gives texts either way; SQLite writes numbers as text when asked for it. Off unless a
// benchmark of a form that shows its rows turns it on.
void SetReadRowTexts(bool Texts);

// The byte range that holds every text beginning with Prefix: from Prefix to Prefix with
// its last byte raised. An index on the column can seek it. REQUIRES: Prefix is non-empty
// and its last byte is below 0xFF.
std::pair<std::string, std::string> PrefixRange(const std::string& Prefix);

// A case-insensitive prefix search as a skip scan over a byte-ordered index: each spelling
// of the prefix by letter case (BEN, BEn, ..., ben) is a range of its own. Seeking from the
// first spelling, the text found either begins with a spelling (the answer) or lies between
// two spellings, and the search goes on from the first spelling after it.
// Whether Text begins with Prefix, letters a to z in any case.
bool BeginsInAnyCase(const std::string& Text, const std::string& Prefix);
// The first spelling of Prefix, all capitals.
std::string FirstSpelling(const std::string& Prefix);
// The smallest spelling of Prefix that sorts after Text, which begins with no spelling of
// it; empty when there is none.
std::string SpellingBeyond(const std::string& Prefix, const std::string& Text);

// Finds the first record in Name order (Id breaking ties) whose Name begins with a prefix,
// with statements prepared once.
class TBareLocator {
  public:
    virtual ~TBareLocator() = default;
    // Folds the found record's Name into Sum (and the Names of those shown after it);
    // false when no name has the prefix.
    virtual bool Find(const std::string& Prefix, uint64_t& Sum) = 0;
};

// Reads an ordered result on from where it stands, as a table's Next does.
class TBareScroller {
  public:
    virtual ~TBareScroller() = default;
    // Moves on Count rows, folding each row's Name into Sum; false when the end came first.
    virtual bool Next(int Count, uint64_t& Sum) = 0;
};

// One connection of a bare engine.
class TBareConnection {
  public:
    virtual ~TBareConnection() = default;
    // Reads the first Count rows in the order OrderBy (the text after ORDER BY) with a
    // statement made for this read.
    virtual void ReadFirst(const std::string& OrderBy, int Count, uint64_t& Sum) = 0;
    // Reads Count rows in the order OrderBy (columns that identify a row) from a record on,
    // whose values of those columns (none null) Key gives as SQL literals, with a statement
    // made for this read.
    virtual void ReadFromRecord(const std::string& OrderBy, const std::string& Key, int Count,
                                uint64_t& Sum) = 0;
    // Reads the last Count rows in the order of Column, from the end backwards with a
    // statement made for this read, folding them in the order's direction.
    virtual void ReadLast(const std::string& Column, int Count, uint64_t& Sum) = 0;
    // Shown: the rows folded for a record found, it and those after it in the order, as a
    // grid shows them with the record in its top row.
    virtual std::unique_ptr<TBareLocator> Locator(bool CaseInsensitive, int Shown = 1) = 0;
    // A scroller standing before the first row of the order.
    virtual std::unique_ptr<TBareScroller> Scroller(const std::string& OrderBy) = 0;
};

class TBareEngine {
  public:
    virtual ~TBareEngine() = default;
    // The heading of the engine's figures, naming the engine and its API.
    virtual std::string Heading() const = 0;
    // What a dataset's DatabaseName is set to for the large table: a path or an alias.
    virtual std::string DatabaseName() const = 0;
    virtual int64_t Rows() const = 0;
    // A new connection.
    virtual std::unique_ptr<TBareConnection> Connect() const = 0;
    // A connection open for the whole run.
    virtual TBareConnection& Held() = 0;
};

enum TEngineKind { ekSQLite, ekPostgreSQL };

// The bare engine of a kind, made on first use: the SQLite one on the large table's file
// (made then when missing), the PostgreSQL one on the server of VARN_PG_CONNINFO, into
// which it first copies the large table.
TBareEngine& BareEngine(TEngineKind Kind);
// Closes the bare engines made so far.
void ReleaseBareEngines();

// Each kind's engine, defined beside its API.
std::unique_ptr<TBareEngine> MakeBareSQLite();
std::unique_ptr<TBareEngine> MakeBarePostgres();

// Calls Register with each engine's heading ("SQLite", "PostgreSQL") and kind: SQLite, then
// PostgreSQL when WithPostgres.
void ForEachEngine(
    bool WithPostgres,
    const std::function<void(const std::string& Engine, TEngineKind Kind)>& Register);

// The main of a benchmark program: Register registers its benchmarks (on PostgreSQL too
// when WithPostgres: a server is named), then they run, the summary is printed under Title,
// ReleaseHeld lets go of what the program itself holds, and the bare engines and the large
// table file go. Gives the program's exit status.
int RunBenchmarkProgram(int argc, char** argv,
                        const std::function<void(bool WithPostgres)>& Register,
                        const std::string& Title, const std::function<void()>& ReleaseHeld = {});

}  // namespace varnbench
