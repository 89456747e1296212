// The query cursor: the rows of an SQL statement read in sequence, with a window of recent
// rows to step back in.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/data/DBCursor.h"

namespace platform {

// Reads the rows of a statement in order, keeping a window of recent rows; moving back
// beyond the window runs the statement again. Record identity is the row's position.
class TQueryCursor : public TCursor {
  public:
    // Params are bound to the statement's placeholders, in order.
    TQueryCursor(std::shared_ptr<engine::Connection> Connection, const String& Sql,
                 std::vector<TValue> Params = {});
    ~TQueryCursor() override;
    TQueryCursor(const TQueryCursor&) = delete;
    TQueryCursor& operator=(const TQueryCursor&) = delete;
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
    // Ends the statement's run, ready to run again.
    void EndRun();
    void ReadAgainUpToNextRow();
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

// "SELECT SelectList FROM (Statement\n) AS q": the rows of a query as a derived table to
// select from (the server needs it named), trailing ';' and blanks of Statement left out.
String SelectFromStatement(const String& SelectList, const String& Statement);

}  // namespace platform
