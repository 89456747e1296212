// The accepting cursor: moves of the cursor beneath, skipping the records it refuses.
#include "platform/data/AcceptingCursor.h"

#include <utility>

namespace platform {

TAcceptingCursor::TAcceptingCursor(std::unique_ptr<TCursor> Records, std::function<bool()> Accepts)
    : FRecords(std::move(Records)), FAccepts(std::move(Accepts)) {}

// Start is remembered only once the cursor has stood on a record, since before that there is no
// identity to go back to; a walk from the end that finds no accepted record then returns there.
bool TAcceptingCursor::FromEnd(bool (TCursor::*ToEnd)(), bool (TCursor::*Onwards)()) {
    TCursor& Records = *FRecords;
    String Start = FOnRecord ? Records.Identity() : String();
    bool Found = (Records.*ToEnd)();
    while (Found && !FAccepts())
        Found = (Records.*Onwards)();
    if (!Found && !Start.empty())
        Records.GotoIdentity(Start);
    // Once any move has found a record the cursor counts as placed, so later moves that find
    // nothing return to where it stands.
    FOnRecord = FOnRecord || Found;
    return Found;
}

// Starts from the current record: with records A, B, C and only A and C accepted, Next from A
// passes B and stops on C, while Next from C finds nothing and returns to C.
bool TAcceptingCursor::Onwards(bool (TCursor::*Move)()) {
    TCursor& Records = *FRecords;
    String Start = Records.Identity();
    while ((Records.*Move)())
        if (FAccepts())
            return true;
    Records.GotoIdentity(Start);
    return false;
}

bool TAcceptingCursor::First() {
    return FromEnd(&TCursor::First, &TCursor::Next);
}

bool TAcceptingCursor::Last() {
    return FromEnd(&TCursor::Last, &TCursor::Prior);
}

bool TAcceptingCursor::Next() {
    return Onwards(&TCursor::Next);
}

bool TAcceptingCursor::Prior() {
    return Onwards(&TCursor::Prior);
}

bool TAcceptingCursor::GotoIdentity(const String& Identity) {
    String Start = FOnRecord ? FRecords->Identity() : String();
    // A record that the cursor beneath finds but Accepts refuses counts as not found.
    if (FRecords->GotoIdentity(Identity) && FAccepts()) {
        FOnRecord = true;
        return true;
    }
    if (!Start.empty())
        FRecords->GotoIdentity(Start);
    return false;
}

bool TAcceptingCursor::GotoRowOrAfter(const TRow& Row) {
    if (!FRecords->GotoRowOrAfter(Row))
        return false;
    while (!FAccepts())
        if (!FRecords->Next())
            return false;
    FOnRecord = true;
    return true;
}

int64_t TAcceptingCursor::RecordCount() {
    String Start = FOnRecord ? FRecords->Identity() : String();
    int64_t Count = 0;
    // Reads every record beneath, so its cost follows the whole set, not only the accepted part.
    for (bool On = FRecords->First(); On; On = FRecords->Next())
        Count += FAccepts() ? 1 : 0;
    if (!Start.empty())
        FRecords->GotoIdentity(Start);
    return Count;
}

}  // namespace platform
