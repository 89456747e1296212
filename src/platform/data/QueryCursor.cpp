// The query cursor: steps its statement on, and runs it again to step back beyond its
// window.
#include "platform/data/QueryCursor.h"

#include "platform/data/BookmarkCodec.h"

#include <utility>

namespace platform {

TQueryCursor::TQueryCursor(std::shared_ptr<engine::Connection> Connection, const String& Sql,
                           std::vector<TValue> Params)
    : FConnection(std::move(Connection)),
      FSql(Sql),
      FParams(std::move(Params)),
      FStatement(FConnection->Prepare(Sql)) {
    BindParams(*FStatement);
    for (int I = 0; I < FStatement->ColumnCount(); ++I) {
        FNames.push_back(FStatement->ColumnName(I));
        FTypes.push_back(FStatement->ColumnDeclaredType(I));
    }
}

TQueryCursor::~TQueryCursor() {
    FConnection->LetGoRead(*FStatement);
}

const TRow& TQueryCursor::Current() const {
    return FWindow[static_cast<size_t>(FPosition - FWindowStart)];
}

void TQueryCursor::BindParams(engine::Statement& Statement) const {
    for (size_t I = 0; I < FParams.size(); ++I)
        Statement.Bind(static_cast<int>(I) + 1, FParams[I]);
}

void TQueryCursor::EndRun() {
    // A reset statement has forgotten its parameters.
    FConnection->LetGoRead(*FStatement);
    FStatement->Reset();
    BindParams(*FStatement);
}

void TQueryCursor::Restart() {
    EndRun();
    FWindow.clear();
    FWindowStart = 0;
    FNextRow = 0;
    FExhausted = false;
}

bool TQueryCursor::ReadNext() {
    if (FExhausted)
        return false;
    // A run in progress holds what the engine holds for a read (the server's lock on the
    // tables it reads): the connection ends it before it changes the database, so that the
    // change does not wait for this very program.
    if (FNextRow > 0 && !FConnection->HoldsRead(*FStatement))
        ReadAgainUpToNextRow();
    if (FExhausted || !FStatement->Step()) {
        FExhausted = true;
        FKnownCount = FNextRow;
        EndRun();
        return false;
    }
    if (FNextRow == 0)
        FConnection->HoldRead(*FStatement);
    FWindow.push_back(FStatement->Row());
    if (FWindow.size() > WindowSize) {
        FWindow.pop_front();
        ++FWindowStart;
    }
    ++FNextRow;
    return true;
}

void TQueryCursor::ReadAgainUpToNextRow() {
    // The connection ended the run: a new run reads on from where the old one was, past the
    // rows already read, and ends early when fewer rows are left now.
    BindParams(*FStatement);
    FConnection->HoldRead(*FStatement);
    for (int64_t Row = 0; Row < FNextRow; ++Row)
        if (!FStatement->Step()) {
            FExhausted = true;
            return;
        }
}

bool TQueryCursor::GotoPosition(int64_t Position) {
    if (Position < 0)
        return false;
    if (Position < FWindowStart)
        Restart();
    while (Position >= FNextRow)
        if (!ReadNext())
            break;
    if (Position >= FNextRow || Position < FWindowStart) {
        // Not there: return to the current row, which the reading may have passed.
        if (FPosition >= 0 && (FPosition < FWindowStart || FPosition >= FNextRow)) {
            int64_t Current = FPosition;
            FPosition = -1;
            GotoPosition(Current);
        }
        return false;
    }
    FPosition = Position;
    return true;
}

bool TQueryCursor::First() {
    return GotoPosition(0);
}

bool TQueryCursor::Last() {
    while (ReadNext()) {
    }
    return FKnownCount > 0 && GotoPosition(FKnownCount - 1);
}

bool TQueryCursor::Next() {
    return GotoPosition(FPosition + 1);
}

bool TQueryCursor::Prior() {
    return FPosition > 0 && GotoPosition(FPosition - 1);
}

String TQueryCursor::Identity() const {
    return EncodeValues({TValue::FromInteger(FPosition)});
}

bool TQueryCursor::GotoIdentity(const String& Identity) {
    std::vector<TValue> Values = DecodeValues(Identity);
    if (Values.size() != 1 || Values[0].Kind != TValue::vkInteger)
        throw EDatabaseError("Invalid bookmark");
    return GotoPosition(Values[0].Integer);
}

int64_t TQueryCursor::RecordCount() {
    if (FKnownCount >= 0)
        return FKnownCount;
    // Count with a second statement, leaving this one where it is.
    std::unique_ptr<engine::Statement> Counter =
        FConnection->Prepare(SelectFromStatement("COUNT(*)", FSql));
    BindParams(*Counter);
    return Counter->Step() ? Counter->Column(0).Integer : 0;
}

String SelectFromStatement(const String& SelectList, const String& Statement) {
    String Query = Statement;
    while (!Query.empty() &&
           (Query.back() == ';' || static_cast<unsigned char>(Query.back()) <= 32))
        Query.pop_back();
    return "SELECT " + SelectList + " FROM (" + Query + "\n) AS q";
}

}  // namespace platform
