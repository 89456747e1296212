// The data grid: shows a window of a dataset's records around the current one, one column
// per field (default columns) or per persistent column, under titles that can be clicked.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/data/DB.h"
#include "platform/controls/Grids.h"

namespace platform {

class TCustomDBGrid;
class TColumn;

// The look of a column's title. The caption is the field's display label (the FieldName
// while there is no field) until it is set; the font follows the grid's TitleFont until it
// is changed or assigned.
class TColumnTitle : public TPersistent {
  public:
    explicit TColumnTitle(TColumn* Column);
    ~TColumnTitle() override;
    TColumnTitle(const TColumnTitle&) = delete;
    TColumnTitle& operator=(const TColumnTitle&) = delete;

    TColumn* GetColumn() const { return FColumn; }
    String GetCaption() const;
    void SetCaption(const String& Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(const TFont* Value) { FFont->Assign(Value); }
    // True while the font follows the grid's TitleFont.
    bool GetParentFont() const { return !FFontAssigned; }

  private:
    friend class TCustomDBGrid;
    // Takes the grid's TitleFont while the font has not been changed.
    void TitleFontChanged();
    // The title looks different: its grid paints again.
    void Changed();

    TColumn* FColumn;
    String FCaption;
    bool FCaptionAssigned = false;
    TColor FColor = clBtnFace;
    std::unique_ptr<TFont> FFont;
    bool FFontAssigned = false;
    bool FFollowingGrid = false;
};

// One column of a data grid: the field it shows (by name), its width and its title.
// Columns are made by their collection (TDBGridColumns::Add).
class TColumn : public TCollectionItem {
  public:
    ~TColumn() override;

    const String& GetFieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    // The field of the grid's dataset named FieldName, or null (no grid, no dataset, no
    // such field).
    TField* GetField() const;
    // The grid whose columns hold this column, or null.
    TCustomDBGrid* GetGrid() const;
    TColumnTitle* GetTitle() const { return FTitle.get(); }
    // The width set, or else the default for the field's type.
    int GetWidth() const;
    void SetWidth(int Value);
    // A read-only column shows its field but opens no editor.
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

  private:
    friend class TDBGridColumns;
    explicit TColumn(TCollection* Collection);

    String FFieldName;
    int FWidth = -1;  // -1: the default width
    bool FReadOnly = false;
    std::unique_ptr<TColumnTitle> FTitle;
};

enum TDBGridColumnsState : uint8_t { csDefault, csCustomized };

// The columns of a data grid. In the csDefault state they are made from the dataset's
// fields and remade whenever those change; in the csCustomized state they are the
// persistent columns that the application (or a form) gave.
class TDBGridColumns : public TCollection {
  public:
    // Grid may be null: then the columns belong to no grid.
    explicit TDBGridColumns(TCustomDBGrid* Grid);

    TCustomDBGrid* GetGrid() const { return FGrid; }
    // REQUIRES: 0 <= Index < Count().
    TColumn* GetColumn(int Index) const { return static_cast<TColumn*>(Items(Index)); }
    TColumn* operator[](int Index) const { return GetColumn(Index); }
    // Adds a persistent column. Columns made from the fields give way to it: the state
    // becomes csCustomized.
    TColumn* Add();

    TDBGridColumnsState GetState() const { return FState; }
    // csDefault remakes the columns from the fields; csCustomized keeps the columns there
    // are as persistent ones.
    void SetState(TDBGridColumnsState Value);
    // In the csDefault state: one fresh column per field of the grid's dataset.
    void RebuildColumns();

  protected:
    void Update(TCollectionItem* Item) override;

  private:
    TCustomDBGrid* FGrid;
    TDBGridColumnsState FState = csDefault;
};

using TDBGridClickEvent = std::function<void(TColumn* Column)>;

// What a data grid lets the user do: edit the records in place (typing, F2, a double
// click), keep the editor shown on the current cell, move across cells with Tab, be asked
// before Ctrl+Delete deletes a record, and move down with Return.
enum TDBGridOption : uint8_t {
    dgEditing,
    dgAlwaysShowEditor,
    dgTabs,
    dgConfirmDelete,
    dgEnterMovesDown
};
using TDBGridOptions = TSet<TDBGridOption, uint8_t>;

// Asked before the grid deletes the current record; Delete arrives true.
using TDeleteConfirmEvent = std::function<void(TCustomDBGrid* Grid, bool& Delete)>;

// A grid over the records of a data source. Row 0 holds the titles, column 0 the record
// indicator; data column k is grid column k + 1. The rows below the titles show as many
// records around the dataset's current one as fit, and the current cell's row is the
// current record: moving the dataset moves the row, and clicking a row (or the keys up,
// down, page up and down, Ctrl+Home and Ctrl+End) moves the dataset.
//
// Editing (dgEditing): typing a character, F2, Return or a double click on a data cell
// opens an editor with the field's text, and the first change of it starts editing the
// record. Return writes the cell into the record (and with dgEnterMovesDown moves down);
// Tab and Shift+Tab write it and move across the cells; Escape first drops the cell's
// typing, a second Escape cancels the record's changes. Leaving the record posts it, and a
// post that fails leaves the grid on the record with the error passed on. Insert inserts a
// record, Down on the last record appends one, Ctrl+Delete deletes the current record
// (asking OnDeleteConfirm with dgConfirmDelete). Read-only grids and columns, read-only,
// calculated and lookup fields, and datasets that cannot be edited open no editor. The
// indicator shows the record's state: an arrow browsing, an I-beam editing, a star
// inserting.
class TCustomDBGrid : public TCustomGrid {
  public:
    explicit TCustomDBGrid(TComponent* AOwner);
    ~TCustomDBGrid() override;

    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    TDBGridColumns* GetColumns() const { return FColumns.get(); }
    TFont* GetTitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(const TFont* Value) { FTitleFont->Assign(Value); }

    // The number of records shown, and the row among them (from 0) of the current record.
    int VisibleRecordCount() const { return static_cast<int>(FRecordTexts.size()); }
    int ActiveRecord() const { return FActiveRecord; }
    // The text shown for data column DataCol (from 0) in the record row VisibleRow (from
    // 0); empty outside the records shown.
    String DisplayText(int DataCol, int VisibleRow) const;
    // The text of a grid cell: row 0 the title captions, column 0 at the current record
    // its state (">" browsing, "I" editing, "*" inserting), else the record texts.
    String CellText(int ACol, int ARow) const;

    void SetBounds(int Left, int Top, int Width, int Height) override;

    // The cells of the records shown (titles in their own looks, the record indicator on
    // the current record's row, numbers right-aligned), then a vertical scroll bar at the
    // right edge. Reads nothing from the dataset but its BOF and EOF flags.
    void Paint(TCanvas& Canvas) override;
    // Where the scroll bar's thumb stands (0 the top, 1 the bottom) and how much of the
    // track it fills, estimated from the records shown without counting the dataset: at
    // the top while the first record is shown or at BOF, at the bottom while the last is
    // shown or at EOF, else in the middle; the whole track when all records are shown.
    double ScrollPosition() const;
    double ScrollProportion() const;

    TDBGridOptions GetOptions() const { return FDBOptions; }
    void SetOptions(TDBGridOptions Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // The field of the current cell's column, or null.
    TField* SelectedField() const;

    TDBGridClickEvent OnTitleClick;
    TDeleteConfirmEvent OnDeleteConfirm;

  protected:
    // A title was clicked (pressed and released on the same title); fires OnTitleClick.
    virtual void TitleClick(TColumn* Column);
    // The data link's notices: the dataset opened or closed, changed as a whole, moved,
    // or changed its fields.
    virtual void LinkActive();
    virtual void DataChanged();
    virtual void Scrolled(int Distance);
    virtual void LayoutChanged();

    bool SelectCell(int ACol, int ARow) override;
    String GetEditText(int ACol, int ARow) const override;
    void SetEditText(int ACol, int ARow, const String& Value) override;
    bool CanEditCell(int ACol, int ARow) const override;
    void EditorKeyDown(Word& Key, TShiftState Shift) override;
    void EditorTextChanged() override;
    void DblClick() override;
    void DoEnter() override;
    void DrawCell(TCanvas& Canvas, int ACol, int ARow, const TRect& Rect,
                  TGridDrawState State) override;
    TColor FixedCellColor(int ACol, int ARow) const override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    class TGridDataLink;
    friend class TDBGridColumns;

    // The dataset while the link is active, else null.
    TDataSet* ActiveDataSet() const;
    // The columns changed: lays them out and reads the records again.
    void ColumnsChanged();
    void LayoutColumns();
    // Default columns made anew from the fields, or the persistent ones laid out again.
    void UpdateColumns();
    // How many record rows fit below the titles.
    int RecordCapacity() const;
    // How many record rows lie below the current record's row.
    int RowsBelowActive() const;
    // Reads the records around the current one and shows the current one's row; an open
    // editor goes without writing.
    void ReadRecords();
    void ShowRecords();
    std::vector<String> CurrentRecordTexts(const std::vector<TField*>& Fields) const;
    void ShowActiveRow();
    void MoveByKey(Word Key, TShiftState Shift);
    // Editing: the keys that act on records, the dataset's notices of a field's change and
    // of its state, and a control's pending typing put into the record.
    bool EditingKeyDown(Word Key, TShiftState Shift);
    void FieldChanged(TField* Field);
    void EditingChanged();
    void UpdateData();
    // The field a data column edits, when it may be edited now.
    TField* EditableField(int ACol) const;
    // Tab and Shift+Tab: the next (previous) data column, on to the next (previous) record
    // from the last (first) one.
    void MoveAcross(bool Back);
    void DeleteCurrentRecord();
    // With dgAlwaysShowEditor, shows the editor on the current cell while the grid has the
    // focus.
    void ShowEditorIfAlways();
    void TitleFontChanged();
    bool IsDestroying() const { return GetComponentState().Contains(csDestroying); }

    std::unique_ptr<TGridDataLink> FDataLink;
    std::unique_ptr<TFont> FTitleFont;
    std::unique_ptr<TDBGridColumns> FColumns;
    std::vector<std::vector<String>> FRecordTexts;  // [visible row][data column]
    int FActiveRecord = 0;
    // The records shown reach the dataset's first (last) record.
    bool FFirstShown = true;
    bool FLastShown = true;
    int FPressedTitle = -1;  // the grid column whose title the mouse went down on
    bool FFollowingDataSet = false;
    TDBGridOptions FDBOptions{dgEditing, dgTabs, dgConfirmDelete};
    bool FReadOnly = false;
};

class TDBGrid : public TCustomDBGrid {
  public:
    using TCustomDBGrid::TCustomDBGrid;
};

}  // namespace platform
