// The table cursor: a window over the engine's ordered result of one table, moved by seeking
// on the order's key, so that no read counts or holds all the records.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBCursor.h"

namespace platform {

// A window read with a write (TTable's posts and deletes), for the next cursor: the records
// from Key's place in the order on, as the engine held them after the write.
struct TWrittenWindow {
    TRow Key;
    std::vector<TRow> Rows;
    bool ReachesEnd = false;  // no record follows them
    std::vector<TRow> Before;  // the records before Key's place, in the order
    bool BeforeReachesEnd = false;
};

// What a table cursor reads: the columns of one table, a filter of equalities and a
// further condition, and the order. OrderColumns must identify a record (end with the
// primary key or row id).
struct TTableCursorSetup {
    std::shared_ptr<engine::Connection> Connection;
    String Table;
    std::vector<String> Columns;       // selected, in field order
    std::vector<int> OrderColumns;     // positions in Columns, most significant first
    std::vector<int> IdentityColumns;  // positions in Columns of the primary key or row id
    std::vector<int> FilterColumns;    // positions in Columns that must equal FilterValues
    std::vector<TValue> FilterValues;
    TSqlCondition Where;                         // a further condition every record meets, or empty
    std::vector<bool> TextColumns;               // per column: holds text
    std::vector<engine::TTextOrder> TextOrders;  // per column: how the engine orders it
    std::vector<bool> NotNullColumns;            // per column: declared NOT NULL (or a key)
    // The record the cursor is first sent to by GotoIdentity, every column as it was last
    // read (a re-sorted table's current record): its window is then read from it on in
    // one statement, rather than the record alone and then the records about it.
    std::optional<TRow> StartRow;
    // The window GotoRowOrAfter reads, when it was read already with the write of that row.
    std::optional<TWrittenWindow> WrittenWindow;
    // The first read takes FirstWindow rows; reading on in the same direction doubles the
    // window up to MaxWindow, so that long scans need few statements.
    int FirstWindow = 32;
    int MaxWindow = 1024;
};

class TTableCursor : public TCursor {
  public:
    explicit TTableCursor(TTableCursorSetup Setup);
    ~TTableCursor() override;
    TTableCursor(const TTableCursor&) = delete;
    TTableCursor& operator=(const TTableCursor&) = delete;
    bool First() override;
    bool Last() override;
    bool Next() override;
    bool Prior() override;
    const TRow& Current() const override;
    String Identity() const override;
    bool GotoIdentity(const String& Identity) override;
    int64_t RecordCount() override;
    void PrepareFirstRead() override;
    void SetReadAhead(int Count) override { FReadAhead = Count; }
    bool GotoRowOrAfter(const TRow& Row) override;
    std::optional<bool> Locate(const std::vector<int>& Columns, const std::vector<String>& Values,
                               bool CaseInsensitive, bool PartialKey) override;
    std::optional<std::optional<TRow>> Lookup(const std::vector<int>& KeyColumns,
                                              const std::vector<TValue>& KeyValues,
                                              const std::vector<int>& ResultColumns) override;

    // The reads to send with a write so that the next cursor of the same setup finds its
    // window read (TTableCursorSetup::WrittenWindow): the window from Row's place on (a
    // deleted record's), or from the record of Identity on as the write leaves it, and the
    // window before that place.
    std::vector<engine::TStatementRun> WindowFromRowRuns(const TRow& Row) const;
    std::vector<engine::TStatementRun> WindowFromIdentityRuns(
        const std::vector<TValue>& Identity) const;
    // The same for a new record whose one identity column the engine gave a value
    // (Connection::ValueGivenByLastInsert); none where the engine cannot tell it.
    std::vector<engine::TStatementRun> WindowFromInsertedRuns() const;
    // The window the runs From..From+Count of Results read, for the record Row as written;
    // none where they could not read it (sought from an identity: the record found is not
    // Row, or its key holds a null).
    std::optional<TWrittenWindow> WrittenWindow(const TRow& Row,
                                                std::vector<engine::TRunResult>& Results,
                                                size_t From, size_t Count,
                                                bool FromIdentity) const;

  private:
    // Marks a parameter in a condition's SQL until the engine's placeholder replaces it, as
    // in TSqlCondition.
    inline static const String ParamMark = String(1, SqlParamMark);
    enum TDirection { dForward, dBackward };
    struct TCondition {
        String Sql;
        std::vector<TValue> Params;
        bool OnBytes = false;  // compares text by its bytes, whatever the column's collation
    };
    using TConditions = std::vector<TCondition>;
    // The rows of a read in the order's own order, and whether no record lies beyond them in
    // the read's direction.
    struct TFetched {
        std::vector<TRow> Rows;
        bool ReachesEnd = false;
        bool FromHeldRead = false;
    };
    // A statement kept open between reads that reads on beyond the window in one direction.
    // Where the engine sorts the rows of a read itself, each read of a window costs a sort of
    // every record beyond it; reading on from one run costs the sort once.
    struct THeldRead {
        std::unique_ptr<engine::Statement> Statement;
        String Sql;
        TDirection Direction = dForward;
        bool Open = false;
    };

    // Reads up to a window of rows in the given direction: from the start or end when
    // Key is null, else those after (before) Key, or from Key on when Inclusive.
    TFetched Fetch(TDirection Direction, const TRow* Key, bool Inclusive);
    // The terms (SeekTerms, or one seek where that is exact) of a read in Direction beyond
    // Key, or from the start (end) when Key is null.
    std::vector<TConditions> TermsBeyond(TDirection Direction, const TRow* Key, bool Inclusive,
                                         const TConditions& Filter) const;
    // Reads, in one flight, the window from StartRow's key on (when given) and the first
    // window, and keeps them for GotoIdentity and First (FSpareStart, FSpareFirst), with
    // whether the cursor has StartRow's record at all (FSpareStartAbsent).
    void ReadFirstWindows(const TRow* StartRow);
    // The window of the runs From..From+Count of a read's terms, in the order's order.
    static TFetched GatherTerms(std::vector<engine::TRunResult>& Results, size_t From,
                                size_t Count, TDirection Direction, size_t WindowSize);
    // Whether the held read stands right beyond the window in Direction.
    bool HeldReadStandsAt(TDirection Direction);
    TFetched StartHeldRead(const String& Sql, const std::vector<TValue>& Params,
                           TDirection Direction, size_t WindowSize);
    TFetched ReadOn(size_t WindowSize);
    void EndHeldRead();
    // Whether one row-value comparison "(o1, ..., on) > (k1, ..., kn)" selects exactly the
    // rows beyond Key: SQL's NULL logic excludes every row that is null where it differs.
    bool RowValueSeekIsExact(TDirection Direction, const TRow& Key) const;
    int NextWindowSize(TDirection Direction);
    // Reads the window term by term (SeekTerms).
    TFetched FetchTermsInTurn(TDirection Direction, const TConditions& Filter,
                              const std::vector<TConditions>& Terms, size_t WindowSize);
    // Whether the engine sorted the rows of a bounded read itself in a run of it so far (on
    // any cursor of the connection).
    bool EngineSortedBefore(const String& Sql) const;
    // The statement that reads the same rows as TermSql's with Limit, whose engine sorts
    // only the records' identities and then reads the records of those it keeps; it takes
    // the same parameters.
    String KeysFirstSql(TDirection Direction, const TConditions& Filter, const TConditions& Term,
                        const String& Limit) const;
    // The statement that reads the rows of Filter and Term in the order's Direction (no
    // LIMIT); its parameters are appended to Params.
    String TermSql(TDirection Direction, const TConditions& Filter, const TConditions& Term,
                   std::vector<TValue>& Params) const;
    // Locate's searches: the first matching record in the order, in one statement or, for a
    // search on the column the order leads with, through that column's smallest match.
    bool SearchesFirstFreeOrderColumn(const std::vector<int>& Columns) const;
    // The statement that reads the first record of Conditions in the order, its parameters
    // marked (SqlParamMark), not numbered.
    engine::TStatementRun FirstRun(const TConditions& Conditions) const;
    static String MarkedWhere(const TConditions& Conditions);
    // Runs a statement whose parameters are marked.
    std::vector<TRow> RunMarked(const engine::TStatementRun& Marked);
    // A record found (none, or one), and on a server the windows before and after it, read
    // with it; the windows are missing where they could not be read with it.
    struct TFoundAround {
        std::vector<TRow> Rows;
        std::optional<TFetched> Before, After;
    };
    TFoundAround FindAround(const engine::TStatementRun& Find);
    // Shows a record found, with its windows when they came with it; false for none.
    bool ShowFound(TFoundAround Found);
    // A key whose values are those of the record a statement sent with finds (the common
    // table "varn_found"), and conditions on it made conditions on that record.
    TRow FoundKey() const;
    TConditions OnFoundKey(const TConditions& Conditions) const;
    // The statements that read the window beyond the record Find finds, in Direction.
    std::vector<engine::TStatementRun> RunsAroundFound(const engine::TStatementRun& Find,
                                                       TDirection Direction, bool Inclusive,
                                                       size_t WindowSize) const;
    // The record Conditions find first, then the window from it on.
    std::vector<engine::TStatementRun> FoundThenWindowRuns(const TConditions& Conditions) const;
    // Adds the conditions that each of Columns holds its value of Values (or is null).
    void AddKeyEquality(TConditions& Conditions, const std::vector<int>& Columns,
                        const std::vector<TValue>& Values) const;
    // The parameters of Conditions, in the order their marks stand in the SQL.
    static std::vector<TValue> ParamsOf(const TConditions& Conditions);
    engine::TStatementRun FirstByLeadingValueRun(int Column, const TConditions& Conditions) const;
    // The first record whose Column (text, the order's first free column) begins with
    // Prefix in any letter case; none when no record does.
    TFoundAround SeekPrefixInAnyCase(int Column, const String& Prefix);
    // The statement that reads the first record whose Column begins with a spelling of
    // Prefix, seeking every spelling in one statement; none where the column's order is not
    // the bytes'.
    std::optional<engine::TStatementRun> FirstOfAnySpellingRun(int Column,
                                                               const String& Prefix) const;
    // Runs a statement, reading the rows after its first only when ReadsOn says so of it.
    std::vector<TRow> RunFirstThenOn(const String& Sql, const std::vector<TValue>& Params,
                                     const std::function<bool(const TRow&)>& ReadsOn);
    // Adds the condition that Column (a position in Columns) holds exactly Value.
    void AddEquality(TConditions& Conditions, int Column, const String& Value) const;
    // Adds the range of Column's values that can begin with Prefix, as far as the index's
    // order can tell; true when the range holds exactly those that do, else PrefixCondition
    // decides within it.
    bool AddPrefixRange(TConditions& Conditions, int Column, const String& Prefix,
                        bool CaseInsensitive) const;
    bool IsTextColumn(int Column) const;
    engine::TTextOrder TextOrderOf(int Column) const;
    bool IsNotNullColumn(int Column) const;
    // The conditions, one set per term, that select the rows beyond Key, the terms in the
    // order's own order.
    std::vector<TConditions> SeekTerms(TDirection Direction, const TRow& Key, bool Inclusive) const;
    bool OnlyLeadingOrderColumnMayBeNull() const;
    std::vector<TConditions> LeadingNullSeekTerms(TDirection Direction, const TRow& Key,
                                                  bool Inclusive, bool NullsAreBeyond) const;
    // "(o_From, ..., o_n) > (?, ..., ?)" or its kin for Direction and Inclusive.
    String RowValueBeyond(TDirection Direction, bool Inclusive, size_t From) const;
    String SelectSql(const TConditions& Conditions, TDirection Direction, int& ParamNo) const;
    String WhereClause(const TConditions& Conditions, int& ParamNo) const;
    String OrderBy(TDirection Direction) const;
    TConditions FilterConditions() const;
    // Runs a bounded statement; Sorted, when given, tells whether the engine sorted its rows.
    std::vector<TRow> Run(const String& Sql, const std::vector<TValue>& Params,
                          bool* Sorted = nullptr);
    TRow KeyOf(const TRow& Row) const;
    String IdentityOf(const TRow& Row) const;
    // Shows rows read alone (a record found) as the window, at Position, unless there are
    // none.
    bool ShowWindow(std::vector<TRow> Rows, size_t Position);
    // Shows a read's rows: a read from an end (Key null) reaches that end behind it.
    bool ShowFetched(TFetched Fetched, TDirection Direction, bool FromEnd);

    TTableCursorSetup FSetup;
    std::vector<String> FQuoted;  // quoted column names
    String FSelectList;
    std::vector<TRow> FWindow;
    size_t FPosition = 0;
    TDirection FLastDirection = dForward;
    int FWindowSize = 0;
    // No record lies before the window's first row (behind) or after its last (ahead), as
    // the reads that made the window found.
    bool FEndBehind = false;
    bool FEndAhead = false;
    THeldRead FHeld;
    // Windows read ahead with the cursor's first reads, until another read: from the start
    // row on, and from the first record on while the connection has written nothing since.
    std::optional<TFetched> FSpareStart;
    std::optional<TFetched> FSpareFirst;
    bool FSpareStartAbsent = false;  // the cursor has no record of the start row's identity
    std::optional<TFetched> FSpareLast;  // read with a write that left no record after its place
    uint64_t FSpareWrites = 0;
    std::set<String> FSortedReads;  // reads (SQL without LIMIT) the engine sorted itself
    int FReadAhead = 0;             // records wanted after one that Locate finds
};

}  // namespace platform
