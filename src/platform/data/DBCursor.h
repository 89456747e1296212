// Cursors: how a dataset walks the records of a database. A table cursor is a window
// over the engine's ordered result, moved by seeking on the order's key; a query cursor
// reads its statement's rows in sequence.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/data/DB.h"
#include "platform/data/DBEngine.h"

namespace platform {

class TCursor {
  public:
    virtual ~TCursor() = default;
    // Each move gives false when there is no record to move to; the cursor then stays
    // where it was (First and Last: the dataset is empty).
    virtual bool First() = 0;
    virtual bool Last() = 0;
    virtual bool Next() = 0;
    virtual bool Prior() = 0;
    // REQUIRES: the cursor is on a record.
    virtual const TRow& Current() const = 0;
    // A text that identifies the current record within this cursor's data.
    virtual String Identity() const = 0;
    // Moves to the record of an identity; false when it is no longer there.
    virtual bool GotoIdentity(const String& Identity) = 0;
    virtual int64_t RecordCount() = 0;
    // The first record in the cursor's order whose Columns match Values; the cursor
    // moves there and gives true, or stays and gives false. Empty when the cursor cannot
    // search by itself and the dataset has to scan.
    virtual std::optional<bool> Locate(const std::vector<int>& Columns,
                                       const std::vector<String>& Values, bool CaseInsensitive,
                                       bool PartialKey);
    // The values of ResultColumns of the first record whose KeyColumns equal KeyValues,
    // without moving; empty when the cursor cannot look up by itself.
    virtual std::optional<std::optional<TRow>> Lookup(const std::vector<int>& KeyColumns,
                                                      const std::vector<TValue>& KeyValues,
                                                      const std::vector<int>& ResultColumns);
};

// Reads the rows of a statement in order, keeping a window of recent rows; moving back
// beyond the window runs the statement again. Record identity is the row's position.
class TQueryCursor : public TCursor {
  public:
    // Params are bound to the statement's placeholders, in order.
    TQueryCursor(std::shared_ptr<engine::Connection> Connection, const String& Sql,
                 std::vector<TValue> Params = {});
    // The result's column names and declared types.
    const std::vector<String>& ColumnNames() const { return FNames; }
    const std::vector<String>& ColumnTypes() const { return FTypes; }

    bool First() override;
    bool Last() override;
    bool Next() override;
    bool Prior() override;
    const TRow& Current() const override;
    String Identity() const override;
    bool GotoIdentity(const String& Identity) override;
    int64_t RecordCount() override;

  private:
    bool GotoPosition(int64_t Position);
    bool ReadNext();
    void Restart();
    void BindParams(engine::Statement& Statement) const;

    std::shared_ptr<engine::Connection> FConnection;
    String FSql;
    std::vector<TValue> FParams;
    std::unique_ptr<engine::Statement> FStatement;
    std::vector<String> FNames;
    std::vector<String> FTypes;
    std::deque<TRow> FWindow;  // rows FWindowStart .. FWindowStart + size - 1
    int64_t FWindowStart = 0;
    int64_t FNextRow = 0;    // position of the row the statement gives next
    int64_t FPosition = -1;  // current row
    bool FExhausted = false;
    int64_t FKnownCount = -1;
    static constexpr size_t WindowSize = 256;
};

}  // namespace platform
