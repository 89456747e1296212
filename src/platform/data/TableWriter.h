// Writing a table's records back: each statement finds its record by the identity it was read
// with (primary key or row id), checks that the record still holds what was read, and gives
// back the record as the engine then holds it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBEngine.h"

namespace platform {

struct TTableWriterSetup {
    std::shared_ptr<engine::Connection> Connection;
    String Table;
    std::vector<String> Columns;       // a record's columns, as the table cursor reads them
    std::vector<int> IdentityColumns;  // positions of the primary key (or row id) columns
    std::vector<bool> Writable;        // per column: written when set (not the hidden row id)
    std::vector<bool> Comparable;      // per column: of a type whose values the engine compares
    TUpdateMode UpdateMode = upWhereChanged;
};

class TTableWriter {
  public:
    explicit TTableWriter(TTableWriterSetup Setup);

    // Writes the columns Changed of New into the record Old. Fails with EDatabaseError
    // ("Record changed by another user", "Record deleted by another user", or the engine's
    // reason) having written nothing. A record found changed that already holds New's values
    // in those columns is taken as written, as it is now.
    TRow Update(const TRow& Old, const TRow& New, const std::vector<bool>& Changed);
    // Adds a record of the columns Given of New; the engine fills the others.
    TRow Insert(const TRow& New, const std::vector<bool>& Given);
    // Removes the record Old, checking (but in upWhereKeyOnly) that the row still holds what
    // was read in every column of a type the engine compares: a delete takes the whole
    // record. Fails as Update does, having removed nothing.
    void Delete(const TRow& Old);

    // The statements of Update, Insert and Delete, to be run with others (Connection::WriteThenRead),
    // and what their rows tell: the record as the engine then holds it, or the failure.
    // UpdateRun gives none when no column is to be written.
    std::optional<engine::TStatementRun> UpdateRun(const TRow& Old, const TRow& New,
                                                   const std::vector<bool>& Changed) const;
    TRow Updated(std::vector<TRow> Rows, const TRow& Old, const TRow& New,
                 const std::vector<bool>& Changed);
    engine::TStatementRun InsertRun(const TRow& New, const std::vector<bool>& Given) const;
    TRow Inserted(std::vector<TRow> Rows) const;
    engine::TStatementRun DeleteRun(const TRow& Old) const;
    void Deleted(const std::vector<TRow>& Rows, const TRow& Old);
    // The identity of the record Update writes, as it is once written.
    std::vector<TValue> IdentityAfterUpdate(const TRow& Old, const TRow& New,
                                            const std::vector<bool>& Changed) const;

  private:
    // " WHERE" the identity of Old, a null key column matched by IS NULL (an SQLite key
    // that is not the row id may hold one), as the cursor finds it; appends the parameters.
    String WhereIdentity(const TRow& Old, std::vector<TValue>& Params) const;
    // " WHERE" the identity of Old and, by the update mode, the columns that must still hold
    // Old's values (Changed: those the user set); appends the parameters.
    String WhereStillAsRead(const TRow& Old, const std::vector<bool>& Changed,
                            std::vector<TValue>& Params) const;
    // Appends " AND" Column still holding Old's value, and its parameter.
    void AddStillAsRead(String& Sql, size_t Column, const TRow& Old,
                        std::vector<TValue>& Params) const;
    // The statement with its parameter marks as the engine's placeholders.
    String ForEngine(const String& MarkedSql) const;
    // No record matched: it was deleted, or it changed.
    [[noreturn]] void FailConflict(const TRow& Old);
    // No record matched the update: the record as it is now when it already holds the
    // update's values (an earlier try stored them, and its answer was lost; or another user
    // made the same change), else the conflict's error.
    TRow AlreadyUpdatedOrFail(const TRow& Old, const TRow& New, const std::vector<bool>& Changed);

    TTableWriterSetup FSetup;
    std::vector<String> FQuoted;
    String FReturning;  // " RETURNING" every column
};

}  // namespace platform
