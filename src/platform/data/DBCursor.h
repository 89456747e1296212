// Cursors: how a dataset walks the records of a database. TCursor is what a dataset moves;
// the table cursor (TableCursor.h), the query cursor (QueryCursor.h) and the accepting
// cursor (AcceptingCursor.h) are its kinds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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
    // Prepares the statement the cursor's first read runs, so that a statement the engine
    // refuses (too deep, say) fails before the cursor is used or replaces another.
    virtual void PrepareFirstRead() {}
    // How many records after a record found by Locate are wanted next (a grid shows them):
    // the cursor reads them with the record where it can, rather than in a read of their own.
    virtual void SetReadAhead(int Count) { (void)Count; }
    // Moves to the record Row (a record's values, as a table's cursor reads them) or, when it
    // is not among the cursor's records, to the first record after Row's place in the order;
    // false when there is none (the cursor may then be anywhere).
    virtual bool GotoRowOrAfter(const TRow& Row);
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

}  // namespace platform
