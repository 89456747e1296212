// Updates, inserts and deletes of a table's records, each one statement with a RETURNING clause,
// so that what the engine made of the record comes back in the same run.
#include "platform/data/TableWriter.h"

#include <utility>

namespace platform {

namespace {

// The one-character parameter mark that every statement here is built with. ForEngine turns each
// occurrence into the engine's own placeholder, so the order of marks in the text must match the
// order of Params.
const String Mark(1, SqlParamMark);

}  // namespace

TTableWriter::TTableWriter(TTableWriterSetup Setup) : FSetup(std::move(Setup)) {
    // FQuoted runs parallel to Columns, so a column position indexes Old, New, Changed, Writable
    // and FQuoted alike.
    for (size_t I = 0; I < FSetup.Columns.size(); ++I) {
        FQuoted.push_back(QuoteSqlName(FSetup.Columns[I]));
        // For columns A and B this builds " RETURNING qA, qB", where qA is the quoted A; with no
        // columns FReturning stays empty.
        FReturning += (I == 0 ? " RETURNING " : ", ") + FQuoted.back();
    }
}

String TTableWriter::ForEngine(const String& MarkedSql) const {
    // Every statement gets its own counter, starting at 1.
    int Number = 1;
    return ReplaceParamMarks(MarkedSql, FSetup.Connection->Engine(), Number);
}

// For identity columns 0 and 2 and Old = (5, x, NULL), this gives " WHERE q0 = ? AND q2 IS NULL"
// and appends only 5 to Params. With no identity columns it gives the empty text and no WHERE.
String TTableWriter::WhereIdentity(const TRow& Old, std::vector<TValue>& Params) const {
    String Sql;
    for (int Column : FSetup.IdentityColumns) {
        const TValue& Value = Old[static_cast<size_t>(Column)];
        Sql += (Sql.empty() ? " WHERE " : " AND ") + FQuoted[static_cast<size_t>(Column)];
        // "= NULL" never matches in SQL, so a null key is matched with IS NULL and takes no
        // parameter.
        if (Value.IsNull()) {
            Sql += " IS NULL";
            continue;
        }
        Sql += " = " + Mark;
        Params.push_back(Value);
    }
    return Sql;
}

void TTableWriter::AddStillAsRead(String& Sql, size_t Column, const TRow& Old,
                                  std::vector<TValue>& Params) const {
    // The connection builds the comparison, so a column read as null still matches a null; the
    // parameter is Old's value.
    Sql += " AND " + FSetup.Connection->NullSafeEquals(FQuoted[Column], Mark);
    Params.push_back(Old[Column]);
}

String TTableWriter::WhereStillAsRead(const TRow& Old, const std::vector<bool>& Changed,
                                      std::vector<TValue>& Params) const {
    // The identity as read, so that a record whose key the user changed is found.
    String Sql = WhereIdentity(Old, Params);
    for (size_t Column = 0; Column < FQuoted.size(); ++Column) {
        // upWhereAll checks every writable column; upWhereChanged checks only the Changed ones,
        // including changed columns that are not written. Any other mode checks the identity
        // alone.
        const bool Checked = FSetup.UpdateMode == upWhereAll
                                 ? FSetup.Writable[Column]
                                 : FSetup.UpdateMode == upWhereChanged && Changed[Column];
        if (Checked)
            AddStillAsRead(Sql, Column, Old, Params);
    }
    return Sql;
}

TRow TTableWriter::Update(const TRow& Old, const TRow& New, const std::vector<bool>& Changed) {
    std::optional<engine::TStatementRun> Run = UpdateRun(Old, New, Changed);
    // Nothing to write, so the engine is not called and the record stays as read.
    if (!Run)
        return Old;
    return Updated(FSetup.Connection->Write(Run->Sql, Run->Params), Old, New, Changed);
}

std::optional<engine::TStatementRun> TTableWriter::UpdateRun(const TRow& Old, const TRow& New,
                                                             const std::vector<bool>& Changed) const {
    String Set;
    std::vector<TValue> Params;
    for (size_t Column = 0; Column < FQuoted.size(); ++Column) {
        // A column enters SET only when it is both changed and writable, the same rule
        // IdentityAfterUpdate and AlreadyUpdatedOrFail use.
        if (!Changed[Column] || !FSetup.Writable[Column])
            continue;
        Set += (Set.empty() ? " SET " : ", ") + FQuoted[Column] + " = " + Mark;
        Params.push_back(New[Column]);
    }
    if (Set.empty())
        return std::nullopt;
    // The WHERE parameters are appended after the SET ones, matching the order of their marks in
    // the text.
    const String Where = WhereStillAsRead(Old, Changed, Params);
    return engine::TStatementRun{
        ForEngine("UPDATE " + QuoteSqlName(FSetup.Table) + Set + Where + FReturning), Params};
}

TRow TTableWriter::Updated(std::vector<TRow> Rows, const TRow& Old, const TRow& New,
                           const std::vector<bool>& Changed) {
    // No row means the WHERE found no record still holding what was read; that case is resolved by
    // reading the record again.
    if (Rows.size() != 1)
        return AlreadyUpdatedOrFail(Old, New, Changed);
    return std::move(Rows[0]);
}

TRow TTableWriter::AlreadyUpdatedOrFail(const TRow& Old, const TRow& New,
                                        const std::vector<bool>& Changed) {
    std::vector<TValue> Params;
    // The record is looked up by its identity alone, as it was read, so it is found whatever its
    // other columns now hold.
    const String Where = WhereIdentity(Old, Params);
    std::vector<TRow> Rows = FSetup.Connection->Write(
        ForEngine("SELECT " + FReturning.substr(String(" RETURNING ").size()) + " FROM " +
                  QuoteSqlName(FSetup.Table) + Where),
        Params);
    if (Rows.empty())
        throw EDatabaseError("Record deleted by another user");
    // Only the columns the update would write are compared. If New set B to 7 and the row holds 7,
    // the record counts as already updated; if it holds 6, this throws.
    for (size_t Column = 0; Column < FQuoted.size(); ++Column)
        if (Changed[Column] && FSetup.Writable[Column] && !(Rows[0][Column] == New[Column]))
            throw EDatabaseError("Record changed by another user");
    return std::move(Rows[0]);
}

std::vector<TValue> TTableWriter::IdentityAfterUpdate(const TRow& Old, const TRow& New,
                                                      const std::vector<bool>& Changed) const {
    std::vector<TValue> Identity;
    for (int Column : FSetup.IdentityColumns) {
        const size_t C = static_cast<size_t>(Column);
        // A key column takes New's value only when the update writes it, as UpdateRun decides.
        Identity.push_back(Changed[C] && FSetup.Writable[C] ? New[C] : Old[C]);
    }
    return Identity;
}

TRow TTableWriter::Insert(const TRow& New, const std::vector<bool>& Given) {
    engine::TStatementRun Run = InsertRun(New, Given);
    return Inserted(FSetup.Connection->Write(Run.Sql, Run.Params));
}

engine::TStatementRun TTableWriter::InsertRun(const TRow& New, const std::vector<bool>& Given) const {
    String Names, Values;
    std::vector<TValue> Params;
    for (size_t Column = 0; Column < FQuoted.size(); ++Column) {
        // Only columns both Given and writable are sent, so the hidden row id is never inserted.
        if (!Given[Column] || !FSetup.Writable[Column])
            continue;
        Names += (Names.empty() ? "" : ", ") + FQuoted[Column];
        Values += (Values.empty() ? "" : ", ") + Mark;
        Params.push_back(New[Column]);
    }
    const String Into = "INSERT INTO " + QuoteSqlName(FSetup.Table);
    // With no column to send, the engine fills every column itself.
    const String Sql = Names.empty() ? Into + " DEFAULT VALUES"
                                     : Into + " (" + Names + ") VALUES (" + Values + ")";
    return {ForEngine(Sql + FReturning), Params};
}

TRow TTableWriter::Inserted(std::vector<TRow> Rows) const {
    // Any count other than one row, none or several, fails.
    if (Rows.size() != 1)
        throw EDatabaseError("The new record of table '" + FSetup.Table + "' was not added");
    return std::move(Rows[0]);
}

void TTableWriter::Delete(const TRow& Old) {
    engine::TStatementRun Run = DeleteRun(Old);
    Deleted(FSetup.Connection->Write(Run.Sql, Run.Params), Old);
}

engine::TStatementRun TTableWriter::DeleteRun(const TRow& Old) const {
    std::vector<TValue> Params;
    String Where = WhereIdentity(Old, Params);
    // Outside upWhereKeyOnly, every writable column of a comparable type is checked, whether
    // changed or not.
    if (FSetup.UpdateMode != upWhereKeyOnly)
        for (size_t Column = 0; Column < FQuoted.size(); ++Column)
            if (FSetup.Writable[Column] && FSetup.Comparable[Column])
                AddStillAsRead(Where, Column, Old, Params);
    // This reads IdentityColumns[0], so the setup is expected to name at least one identity
    // column. One returned column is enough to count the rows removed.
    const String Identity = FQuoted[static_cast<size_t>(FSetup.IdentityColumns[0])];
    return {ForEngine("DELETE FROM " + QuoteSqlName(FSetup.Table) + Where + " RETURNING " + Identity),
            Params};
}

void TTableWriter::Deleted(const std::vector<TRow>& Rows, const TRow& Old) {
    // FailConflict always throws, so a delete matching no row never passes silently.
    if (Rows.size() != 1)
        FailConflict(Old);
}

void TTableWriter::FailConflict(const TRow& Old) {
    std::vector<TValue> Params;
    // The record is looked up by identity only: a row still present means one of the checked
    // columns no longer held what was read.
    const String Where = WhereIdentity(Old, Params);
    const String Identity = FQuoted[static_cast<size_t>(FSetup.IdentityColumns[0])];
    std::vector<TRow> Rows = FSetup.Connection->Write(
        ForEngine("SELECT " + Identity + " FROM " + QuoteSqlName(FSetup.Table) + Where), Params);
    throw EDatabaseError(Rows.empty() ? "Record deleted by another user"
                                     : "Record changed by another user");
}

}  // namespace platform
