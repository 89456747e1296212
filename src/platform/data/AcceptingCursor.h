// The accepting cursor: the records of another cursor that a test passes, for a dataset
// whose filter the engine cannot apply (an OnFilterRecord handler).
#pragma once

#include <functional>
#include <memory>

#include "platform/data/DBCursor.h"

namespace platform {

// Shows only the records of another cursor that Accepts passes; Accepts decides on the
// other cursor's current record. Moves skip the records it refuses; a move that finds no
// record leaves the cursor where it was.
class TAcceptingCursor : public TCursor {
  public:
    TAcceptingCursor(std::unique_ptr<TCursor> Records, std::function<bool()> Accepts);

    bool First() override;
    bool Last() override;
    bool Next() override;
    bool Prior() override;
    const TRow& Current() const override { return FRecords->Current(); }
    String Identity() const override { return FRecords->Identity(); }
    bool GotoIdentity(const String& Identity) override;
    // Walks every record, and comes back.
    int64_t RecordCount() override;
    void PrepareFirstRead() override { FRecords->PrepareFirstRead(); }
    bool GotoRowOrAfter(const TRow& Row) override;

  private:
    // From an end (First, Last) towards the other, to the first record accepted.
    bool FromEnd(bool (TCursor::*ToEnd)(), bool (TCursor::*Onwards)());
    // From the current record onwards to the next one accepted, or back where it was.
    bool Onwards(bool (TCursor::*Move)());

    std::unique_ptr<TCursor> FRecords;
    std::function<bool()> FAccepts;
    bool FOnRecord = false;
};

}  // namespace platform
