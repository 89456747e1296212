// Datasets that write: editing the current record or a new one, posting it to the database and
// showing it in its place, cancelling, deleting, and the notices that editing sends the links.
#include "platform/data/DB.h"

#include "platform/data/DBCursor.h"

#include <utility>

namespace platform {

TDataSetState TDataSet::GetState() const {
    if (!GetActive())
        return dsInactive;
    return FCalculating ? dsCalcFields : FState;
}

bool TDataSet::GetModified() const {
    for (bool Changed : FChanged)
        if (Changed)
            return true;
    return false;
}

String TDataSet::ReadOnlyReason() const {
    return "This dataset cannot be edited";
}

TRow TDataSet::WriteRecord(const TRow*, const TRow&, const std::vector<bool>&) {
    throw EDatabaseError(NamedMessage(ReadOnlyReason()));
}

void TDataSet::DeleteRecord(const TRow&) {
    throw EDatabaseError(NamedMessage(ReadOnlyReason()));
}

void TDataSet::CheckEditable() const {
    CheckActive();
    const String Reason = ReadOnlyReason();
    if (!Reason.empty())
        throw EDatabaseError(NamedMessage(Reason));
}

void TDataSet::Edit() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckEditable();
    if (BeforeEdit)
        BeforeEdit(this);
    StartEditing(dsEdit);
    NotifyEditingChanged();
    if (AfterEdit)
        AfterEdit(this);
}

void TDataSet::Insert() {
    StartNewRecord(false);
}

void TDataSet::Append() {
    // The new record shows after the last one; once posted it goes where the order puts it.
    CheckBrowseMode();
    CheckEditable();
    Last();
    StartNewRecord(true);
}

void TDataSet::StartNewRecord(bool AfterCurrent) {
    CheckBrowseMode();
    CheckEditable();
    if (BeforeInsert)
        BeforeInsert(this);
    StartEditing(dsInsert);
    FInsertsAfterCurrent = AfterCurrent;
    CalculateFields();
    // The defaults OnNewRecord sets count as the user's values: they are written.
    if (OnNewRecord)
        OnNewRecord(this);
    NotifyEditingChanged();
    NotifyDataSetChanged();
    if (AfterInsert)
        AfterInsert(this);
}

void TDataSet::StartEditing(TDataSetState State) {
    const size_t Columns = FColumnNames.size();
    if (State == dsEdit)
        FOldRow = *CurrentRow();
    else
        FOldRow.assign(Columns, TValue::Null());
    FEditRow = FOldRow;
    FChanged.assign(Columns, false);
    FState = State;
    FInsertsAfterCurrent = false;
}

bool TDataSet::PeekCursorRecord(const std::function<void()>& Visit) {
    CheckActive();
    if (IsEmpty())
        return false;
    {
        TFlagGuard Peeking(FPeeking);
        CalculateFields();
        Visit();
    }
    CalculateFields();
    return true;
}

void TDataSet::SetFieldValue(TField* Field, const TValue& Value) {
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(NamedMessage("Dataset not in edit or insert mode"));
    const size_t Column = static_cast<size_t>(Field->FColumn);
    TValue Previous = FEditRow[Column];
    const bool WasChanged = FChanged[Column];
    FEditRow[Column] = Value;
    FChanged[Column] = true;
    // OnValidate sees the new value and may refuse it: the field keeps its value.
    if (Field->OnValidate) {
        try {
            Field->OnValidate(Field);
        } catch (...) {
            FEditRow[Column] = std::move(Previous);
            FChanged[Column] = WasChanged;
            throw;
        }
    }
    CalculateFields();
    if (Field->OnChange)
        Field->OnChange(Field);
    NotifyFieldChanged(Field);
}

void TDataSet::UpdateRecord() {
    ForEachAttachedLink([](TDataLink* Link) {
        if (Link->GetActive())
            Link->UpdateData();
    });
}

void TDataSet::CheckRequiredFields() const {
    for (TField* Field : FFields)
        if (Field->FFieldKind == fkData && Field->FRequired && Field->FColumn >= 0 &&
            FEditRow[static_cast<size_t>(Field->FColumn)].IsNull())
            throw EDatabaseError(NamedMessage("Field '" + Field->GetFieldName() +
                                              "' must have a value"));
}

TRow TDataSet::WriteEditedRecord() {
    for (;;) {
        try {
            return WriteRecord(FState == dsEdit ? &FOldRow : nullptr, FEditRow, FChanged);
        } catch (EDatabaseError& Error) {
            TDataAction Action = daFail;
            if (OnPostError)
                OnPostError(this, Error, Action);
            if (Action == daRetry)
                continue;
            if (Action == daAbort)
                throw EAbort();
            throw;
        }
    }
}

void TDataSet::Post() {
    CheckActive();
    UpdateRecord();
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(NamedMessage("Dataset not in edit or insert mode"));
    if (BeforePost)
        BeforePost(this);
    CheckRequiredFields();
    // Nothing changed: nothing to write, the record is as it was read.
    if (FState == dsEdit && !GetModified()) {
        EndEditing();
        if (AfterPost)
            AfterPost(this);
        return;
    }
    // Until the database has the record, the dataset stays editing with the user's values.
    // Once it has it, the record is shown before any handler runs, so that whatever a
    // handler does finds the dataset browsing the written record.
    const bool InTransaction = ConnectionInTransaction();
    TRow Written = WriteEditedRecord();
    const TDataSetState State = FState;
    TRow Edited = std::move(FEditRow), Old = std::move(FOldRow);
    std::vector<bool> Changed = std::move(FChanged);
    LeaveEditing();
    try {
        ShowWrittenRow(Written);
    } catch (const EDatabaseError&) {
        if (!InTransaction || ConnectionInTransaction() || !GetActive())
            throw;
        // A read after the write ended the transaction the write belonged to: nothing of it
        // is stored, and the record stays with the person, as a failed post leaves it.
        FState = State;
        FEditRow = std::move(Edited);
        FOldRow = std::move(Old);
        FChanged = std::move(Changed);
        CalculateFields();
        NotifyDataSetChanged();
        throw;
    }
    NotifyEditingChanged();
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::Cancel() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(this);
    EndEditing();
    if (AfterCancel)
        AfterCancel(this);
}

void TDataSet::LeaveEditing() {
    FState = dsBrowse;
    FEditRow.clear();
    FOldRow.clear();
    FChanged.clear();
}

void TDataSet::EndEditing() {
    LeaveEditing();
    CalculateFields();
    NotifyEditingChanged();
    NotifyDataSetChanged();
}

void TDataSet::Delete() {
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw EDatabaseError(NamedMessage("Cannot perform this operation on an empty dataset"));
    CheckEditable();
    if (BeforeDelete)
        BeforeDelete(this);
    // The record as read, whatever was typed into it meanwhile.
    const TRow Old = FCursor->Current();
    DeleteRecord(Old);
    const bool WasEditing = FState == dsEdit;
    LeaveEditing();
    ShowWrittenRow(Old);
    if (WasEditing)
        NotifyEditingChanged();
    if (AfterDelete)
        AfterDelete(this);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // Links that follow this dataset (detail tables) post first, and controls put in what
    // they show, also while the controls are disabled.
    ForEachAttachedLink([](TDataLink* Link) {
        if (Link->GetActive())
            Link->CheckBrowseMode();
    });
    if (FState != dsEdit && FState != dsInsert)
        return;
    UpdateRecord();
    if (GetModified())
        Post();
    else
        Cancel();
}

void TDataSet::ShowWrittenRow(const TRow& Row) {
    // The database holds the change: a failure to read the records again must not undo the
    // dataset's state, nor report the write as failed. A connection lost outside a
    // transaction is replaced and the records read once more; if that fails too, the dataset
    // keeps the cursor it had, with the records as they were read before the write, until it
    // is refreshed. Only a read that ended the transaction the write belonged to fails: the
    // write is undone with it.
    const bool InTransaction = ConnectionInTransaction();
    std::unique_ptr<TCursor> Cursor;
    bool Placed = false;
    for (int Attempt = 0; Attempt < 2 && !Cursor; ++Attempt) {
        try {
            Cursor = MakeCursor(false);
            Placed = Cursor->GotoRowOrAfter(Row) || Cursor->Last();
        } catch (const EDatabaseError&) {
            Cursor.reset();
            if (InTransaction && !ConnectionInTransaction())
                throw;
            if (InTransaction || !ConnectionLost())
                break;
        }
    }
    if (Cursor) {
        FCursor = std::move(Cursor);
        FBOF = !Placed;
        FEOF = !Placed;
    }
    CalculateFields();
    NotifyDataSetChanged();
}

void TDataSet::NotifyEditingChanged() {
    ForEachLink([](TDataLink* Link) {
        if (Link->GetActive())
            Link->EditingChanged();
    });
}

void TDataSet::NotifyFieldChanged(TField* Field) {
    ForEachLink([Field](TDataLink* Link) {
        if (Link->GetActive())
            Link->RecordChanged(Field);
    });
}

}  // namespace platform
