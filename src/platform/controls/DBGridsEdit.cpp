// Editing in the data grid: the in-place editor on a record's field, the keys that insert,
// append, delete and cancel records, and what the grid does when the record changes under it.
#include "platform/controls/DBGrids.h"

namespace platform {

void TCustomDBGrid::SetOptions(TDBGridOptions Value) {
    FDBOptions = Value;
    if (!CanEditCell(GetCol(), GetRow()))
        HideEditor();
    ShowEditorIfAlways();
}

void TCustomDBGrid::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (Value)
        HideEditor();
}

TField* TCustomDBGrid::SelectedField() const {
    int Col = GetCol();
    return Col >= 1 && Col <= FColumns->Count() ? FColumns->GetColumn(Col - 1)->GetField()
                                                : nullptr;
}

TField* TCustomDBGrid::EditableField(int ACol) const {
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr || !FDBOptions.Contains(dgEditing) || FReadOnly || ACol < 1 ||
        ACol > FColumns->Count() || !DataSet->CanModify())
        return nullptr;
    TColumn* Column = FColumns->GetColumn(ACol - 1);
    TField* Field = Column->GetField();
    if (Column->GetReadOnly() || Field == nullptr || Field->GetFieldKind() != fkData ||
        Field->GetReadOnly())
        return nullptr;
    return Field;
}

bool TCustomDBGrid::CanEditCell(int ACol, int ARow) const {
    return ARow - 1 == FActiveRecord && EditableField(ACol) != nullptr;
}

String TCustomDBGrid::GetEditText(int ACol, int) const {
    TField* Field = EditableField(ACol);
    return Field != nullptr ? Field->GetAsString() : String();
}

void TCustomDBGrid::SetEditText(int ACol, int, const String& Value) {
    TField* Field = EditableField(ACol);
    if (Field == nullptr || Field->GetAsString() == Value)
        return;
    TDataSet* DataSet = ActiveDataSet();
    DataSet->Edit();
    Field->SetAsString(Value);
}

void TCustomDBGrid::EditorTextChanged() {
    // The first change of the text starts editing the record, so that the indicator and
    // the other controls show it at once.
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr || DataSet->GetState() != dsBrowse)
        return;
    // In an empty dataset this inserts a record, which the grid shows anew: the typing
    // goes back into the editor on it.
    const String Typed = InplaceEditor()->GetText();
    DataSet->Edit();
    if (!GetEditorMode()) {
        ShowEditor();
        if (GetEditorMode())
            InplaceEditor()->SetText(Typed);
    }
}

void TCustomDBGrid::EditorKeyDown(Word& Key, TShiftState Shift) {
    TInplaceEdit* Editor = InplaceEditor();
    switch (Key) {
        case VK_ESCAPE:
            // Escape drops the cell's typing; with nothing typed, it goes to the grid,
            // which cancels the record's changes.
            if (Editor->GetText() != GetEditText(GetCol(), GetRow())) {
                TCustomGrid::EditorKeyDown(Key, Shift);
                ShowEditorIfAlways();
                return;
            }
            DiscardEditor();
            KeyDown(Key, Shift);
            return;
        case VK_RETURN:
            HideEditor();
            Key = 0;
            if (FDBOptions.Contains(dgEnterMovesDown)) {
                // Leaving the record posts it, whose handlers may free the grid.
                TDestroyWatch Self(this);
                if (TDataSet* DataSet = ActiveDataSet())
                    DataSet->MoveBy(1);
                if (Self.Gone())
                    return;
            }
            ShowEditorIfAlways();
            return;
        case VK_TAB:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_F5:
            HideEditor();
            KeyDown(Key, Shift);
            return;
        default:
            return;
    }
}

void TCustomDBGrid::DblClick() {
    TCustomGrid::DblClick();
    ShowEditor();
}

void TCustomDBGrid::DoEnter() {
    TCustomGrid::DoEnter();
    ShowEditorIfAlways();
}

void TCustomDBGrid::ShowEditorIfAlways() {
    if (FDBOptions.Contains(dgAlwaysShowEditor) && Focused() && !GetEditorMode())
        ShowEditor();
}

// The keys that act on records rather than cells; true when the key was one of them.
bool TCustomDBGrid::EditingKeyDown(Word Key, TShiftState Shift) {
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet == nullptr)
        return false;
    const bool MayEdit = FDBOptions.Contains(dgEditing) && !FReadOnly && DataSet->CanModify();
    switch (Key) {
        case VK_ESCAPE:
            if (DataSet->GetState() != dsEdit && DataSet->GetState() != dsInsert)
                return false;
            DataSet->Cancel();
            return true;
        case VK_INSERT: {
            if (!MayEdit || !Shift.Empty())
                return false;
            // The dataset's handlers (AfterInsert, OnNewRecord) may free the grid.
            TDestroyWatch Self(this);
            DataSet->Insert();
            if (!Self.Gone())
                ShowEditorIfAlways();
            return true;
        }
        case VK_DELETE:
            if (!MayEdit || !Shift.Contains(ssCtrl))
                return false;
            DeleteCurrentRecord();
            return true;
        case VK_UP:
            // Up from an appended record nobody changed drops it: the last record shows
            // again, current.
            if (DataSet->InsertsAfterCurrent() && !DataSet->GetModified()) {
                DataSet->Cancel();
                return true;
            }
            return false;
        case VK_DOWN: {
            // Down on the last record appends one, unless a new record nobody changed is
            // there already.
            if (!MayEdit || !Shift.Empty() || DataSet->IsEmpty() ||
                (DataSet->GetState() == dsInsert && !DataSet->GetModified()))
                return false;
            // The dataset's handlers (AfterPost, AfterInsert, OnNewRecord) may free the grid.
            TDestroyWatch Self(this);
            if (DataSet->MoveBy(1) == 0 && DataSet->GetEOF() && !Self.Gone()) {
                DataSet->Append();
                if (!Self.Gone())
                    ShowEditorIfAlways();
            }
            return true;
        }
        case VK_TAB:
            if (!FDBOptions.Contains(dgTabs))
                return false;
            MoveAcross(Shift.Contains(ssShift));
            return true;
        case VK_F5:
            // Reads the records again, as the database holds them now; a record being
            // edited is posted first, and stays with the user when that fails (Escape
            // drops the changes, and F5 then shows what another user stored).
            if (!Shift.Empty())
                return false;
            DataSet->Refresh();
            return true;
        default:
            return false;
    }
}

void TCustomDBGrid::MoveAcross(bool Back) {
    const int First = 1, Last = std::max(1, FColumns->Count());
    int Col = GetCol() + (Back ? -1 : 1);
    if (Col >= First && Col <= Last) {
        SetCol(Col);
    } else if (TDataSet* DataSet = ActiveDataSet()) {
        // Beyond the row's last (first) cell: the next (previous) record's first (last).
        // Leaving the record posts it, whose handlers may free the grid.
        TDestroyWatch Self(this);
        const bool Moved = DataSet->MoveBy(Back ? -1 : 1) != 0;
        if (Self.Gone())
            return;
        if (Moved)
            SetCol(Back ? Last : First);
    }
    ShowEditorIfAlways();
}

void TCustomDBGrid::DeleteCurrentRecord() {
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet->IsEmpty() && DataSet->GetState() != dsInsert)
        return;
    if (FDBOptions.Contains(dgConfirmDelete) && OnDeleteConfirm) {
        // The question may free the grid, or take its dataset away: the key ends there.
        TDestroyWatch Self(this);
        bool Delete = true;
        OnDeleteConfirm(this, Delete);
        if (Self.Gone() || !Delete || (DataSet = ActiveDataSet()) == nullptr)
            return;
    }
    DiscardEditor();
    DataSet->Delete();
}

void TCustomDBGrid::FieldChanged(TField*) {
    // The current record's texts change in place: the grid reads no other records.
    if (IsDestroying() || FActiveRecord < 0 || FActiveRecord >= VisibleRecordCount())
        return;
    std::vector<TField*> Fields;
    for (int I = 0; I < FColumns->Count(); ++I)
        Fields.push_back(FColumns->GetColumn(I)->GetField());
    FRecordTexts[static_cast<size_t>(FActiveRecord)] = CurrentRecordTexts(Fields);
    Invalidate();
}

void TCustomDBGrid::EditingChanged() {
    // The indicator shows the new state; an editor left from a record whose editing ended
    // elsewhere (a navigator's Cancel, say) goes without writing.
    TDataSet* DataSet = ActiveDataSet();
    if (DataSet != nullptr && DataSet->GetState() == dsBrowse)
        DiscardEditor();
    Invalidate();
}

void TCustomDBGrid::UpdateData() {
    // The dataset is about to post or leave the record: the cell's typing goes in first.
    if (GetEditorMode())
        HideEditor();
}

}  // namespace platform
