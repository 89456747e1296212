// Data-aware controls besides the grid: an edit box bound to one field, and a navigator
// whose buttons move through a dataset's records and edit them.
#pragma once

#include <memory>

#include "platform/controls/StdCtrls.h"
#include "platform/data/DB.h"

namespace platform {

// An edit box showing one field of the current record of a data source's dataset. Typing
// into it edits the record: the first change puts the dataset into edit mode, and the text
// goes into the field when the record is posted or left, when the edit loses the focus, and
// on Return. Escape puts the field's text back; with nothing typed, it drops the record's
// changes (Cancel), as in the grid. Nothing can be typed when the edit, the field or the
// dataset is read-only. MaxLength follows the field's Size.
class TDBEdit : public TCustomEdit {
  public:
    explicit TDBEdit(TComponent* AOwner);
    ~TDBEdit() override;

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    const String& GetDataField() const;
    // Fails with EDatabaseError when the open dataset has no such field.
    void SetDataField(const String& Value);
    // The field shown, or null.
    TField* GetField() const;
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // Whether the text was typed since the field's was shown.
    bool GetModified() const { return FModified; }

  protected:
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DefaultKeyDown(Word& Key, TShiftState Shift) override;
    void DefaultKeyPress(char& Key) override;
    void DoExit() override;

  private:
    class TEditDataLink;
    friend class TEditDataLink;
    // Shows the field's text, unless the user is typing into the edit.
    void DataChange();
    // Puts the typed text into the field.
    void UpdateData();
    // Whether typing may change the field now.
    bool CanEditField() const;
    // Shows Text as the field's, not as typing.
    void ShowFieldText(const String& Text);

    std::unique_ptr<TEditDataLink> FDataLink;
    bool FReadOnly = false;
    bool FModified = false;
    bool FShowingField = false;  // the edit sets the field's text itself
};

enum TNavigateBtn : uint8_t {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};
using TNavButtonSet = TSet<TNavigateBtn, uint16_t>;
using TNavClickEvent = std::function<void(TObject* Sender, TNavigateBtn Button)>;

// A row of buttons acting on a data source's dataset: First, Prior, Next, Last, Insert,
// Delete, Edit, Post, Cancel and Refresh, each with a drawn glyph. A button is enabled only
// when it can act (Next not at the end, Post only while editing, ...); a click on an enabled
// one acts, then fires OnClick. Delete asks "Delete record?" (MessageDlg) first while
// ConfirmDelete is set. VisibleButtons chooses the buttons shown, which share the width.
class TDBNavigator : public TControl {
  public:
    explicit TDBNavigator(TComponent* AOwner);
    ~TDBNavigator() override;

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    TNavButtonSet GetVisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(TNavButtonSet Value);
    bool GetConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool Value) { FConfirmDelete = Value; }

    // Whether a button can act now.
    bool ButtonEnabled(TNavigateBtn Button) const;
    // Where a visible button is, in client coordinates; empty for a hidden one.
    TRect ButtonRect(TNavigateBtn Button) const;
    // Does what the button does (when it is visible and enabled), as a click on it.
    void BtnClick(TNavigateBtn Button);

    void Paint(TCanvas& Canvas) override;

    TNavClickEvent OnClick;

  protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    class TNavDataLink;
    TDataSet* ActiveDataSet() const;
    // The visible button at a client point, or -1.
    int ButtonAt(int X, int Y) const;

    std::unique_ptr<TNavDataLink> FDataLink;
    TNavButtonSet FVisibleButtons{nbFirst, nbPrior,  nbNext, nbLast,   nbInsert,
                                  nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};
    bool FConfirmDelete = true;
    int FPressed = -1;  // the button the mouse went down on
};

}  // namespace platform
