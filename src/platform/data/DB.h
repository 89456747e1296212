// Datasets, fields, data sources and data links: the data layer that data-aware
// components bind to. A dataset is a cursor over ordered records; data links hear of
// its changes through a data source.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/data/DBEngine.h"

namespace platform {

enum TFieldType : uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic
};

enum TFieldKind : uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TLocateOption : uint8_t { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption, uint8_t>;

using TBookmark = String;

// What a dataset is doing: closed, browsing, editing the current record, inserting a new one,
// or calculating the fields of a record.
enum TDataSetState : uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
// What to do after a post failed: report the error, end silently (EAbort), or try again.
enum TDataAction : uint8_t { daFail, daAbort, daRetry };
// Which columns a post or delete checks still hold what was read, beside the record's
// identity: all of them, those changed, or none.
enum TUpdateMode : uint8_t { upWhereAll, upWhereChanged, upWhereKeyOnly };

// How a dataset's Filter text compares: ignoring letter case; with a trailing "*" of an
// "=" value taken literally rather than as "begins with".
enum TFilterOption : uint8_t { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSet<TFilterOption, uint8_t>;

// An SQL condition with its parameters. Each parameter is marked in Condition by
// SqlParamMark, the n-th mark standing for Params[n].
struct TSqlCondition {
    String Condition;
    std::vector<TValue> Params;

    bool IsEmpty() const { return Condition.empty(); }
    // Condition with every mark replaced by the engine's placeholder, numbered from
    // FirstParam on ("?" for SQLite, "$n" for PostgreSQL).
    String WithPlaceholders(TDatabaseEngine Engine, int FirstParam = 1) const;
};

// The field type of a column declared with DeclaredType ("VARCHAR(40)", "INTEGER", ...).
TFieldType FieldTypeOfDeclaration(const String& DeclaredType, bool AutoIncrement);
// True for the types whose values are numbers (integers, floats, currency, BCD, counters).
bool IsNumericFieldType(TFieldType Type);

class TDataSet;
class TDataSource;
class TDataLink;
class TCursor;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
// A failed post: the handler may set Action to daAbort or daRetry (it arrives daFail).
using TDataSetErrorEvent =
    std::function<void(TDataSet* DataSet, EDatabaseError& Error, TDataAction& Action)>;
class TField;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
// Decides whether the current record passes the filter; Accept arrives true.
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

// One column of a dataset. Data fields read the current record; a calculated field holds
// what the dataset's OnCalcFields wrote for the current record; a lookup field shows a
// field of the record of another dataset whose key fields match this record's.
class TField : public TComponent {
  public:
    explicit TField(TComponent* AOwner);
    ~TField() override;

    const String& GetFieldName() const { return FFieldName; }
    // REQUIRES: the field is not bound to an open dataset.
    void SetFieldName(const String& Value);
    // The label for the user; the field name unless set.
    String GetDisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const String& Value) { FDisplayLabel = Value; }
    TFieldType GetDataType() const { return FDataType; }
    void SetDataType(TFieldType Value);
    TFieldKind GetFieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value);
    bool IsBlob() const;
    // The 0-based position in the dataset's fields, or -1.
    int GetIndex() const;

    TDataSet* GetDataSet() const { return FDataSet; }
    // Adds the field to Value's fields (after the fields it has), or removes it with null.
    // REQUIRES: the dataset is closed.
    void SetDataSet(TDataSet* Value);

    // The value of the current record. Null when the dataset has no current record.
    TValue GetValue() const;
    bool IsNull() const { return GetValue().IsNull(); }
    // The value as text: numbers in decimal, booleans "True"/"False", dates and times
    // as the database stores them (ISO 8601), null as the empty text.
    // Text that holds characters the code page lacks shows '?' for each (see
    // HasLostCharacters).
    String GetAsString() const;
    // True when the current value is text with characters that the platform's code page
    // cannot hold: GetAsString shows each as '?', while GetValue keeps the text as the
    // database stores it, so that it still finds, orders and writes back as stored. Text
    // the user edits from GetAsString would store those '?': a caller who writes values
    // asks this first.
    bool HasLostCharacters() const { return GetValue().Unconverted; }
    int64_t GetAsInteger() const;
    double GetAsFloat() const;
    bool GetAsBoolean() const;
    // Writes the field: a data field while its dataset edits or inserts a record, a
    // calculated field while the dataset calculates fields. A data field's new value goes
    // through OnValidate (which may refuse it by throwing: the field keeps its value), then
    // OnChange, and the data links hear of the change. Fails with EDatabaseError for a
    // read-only field or a dataset not editing.
    void SetValue(const TValue& Value);
    // Text as a value of the field's type: a whole number in range for an integer field, a
    // decimal number, True or False (or 1, 0, yes, no, ...) for a boolean, a date 'YYYY-MM-DD',
    // a time 'HH:MM[:SS]' or both for dates and times, the text itself for text; the empty
    // text is null for every type but text. Text of another type fails with EDatabaseError
    // naming the field and the text; the record keeps its other values.
    void SetAsString(const String& Value);
    void SetAsInteger(int64_t Value) { SetValue(TValue::FromInteger(Value)); }
    void SetAsFloat(double Value) { SetValue(TValue::FromFloat(Value)); }
    void SetAsBoolean(bool Value) { SetValue(TValue::FromInteger(Value ? 1 : 0)); }
    // Makes the value null.
    void Clear() { SetValue(TValue::Null()); }
    // The value as the record was read (null for a record being inserted).
    TValue GetOldValue() const;

    // A read-only field refuses new values.
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // A required field must have a value when the record is posted. Data fields of columns
    // declared NOT NULL without a default are required when the dataset opens.
    bool GetRequired() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    // The declared length of a text column ("VARCHAR(40)": 40), else 0.
    int GetSize() const { return FSize; }

    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;

    // Lookup fields: the record of the lookup dataset whose LookupKeyFields equal this
    // dataset's KeyFields gives the value of its LookupResultField.
    TDataSet* GetLookupDataSet() const;
    // Watched: a lookup dataset that is destroyed is forgotten.
    void SetLookupDataSet(TDataSet* Value);
    String KeyFields;
    String LookupKeyFields;
    String LookupResultField;

  private:
    friend class TDataSet;
    // False when Text is no value of the field's type (a fraction for an integer, a date
    // that is no date of the calendar, ...): then no value of the field equals Text, and
    // the engines are not asked, since one would fail where another finds nothing.
    bool CanEqualText(const String& Text) const;

    // The text as a value of the field's type, or EDatabaseError.
    TValue ValueOfText(const String& Text) const;

    TComponentRef<TDataSet> FLookupDataSet{this};
    bool FReadOnly = false;
    bool FRequired = false;
    int FSize = 0;
    String FFieldName;
    String FDisplayLabel;
    TFieldType FDataType = ftUnknown;
    TFieldKind FFieldKind = fkData;
    TDataSet* FDataSet = nullptr;
    int FColumn = -1;       // position of a data field in the record's values
    bool FDefault = false;  // made by the dataset when it opened; freed when it closes
};

// The index definitions of a table, as the database declares them.
class TIndexDef : public TCollectionItem {
  public:
    using TCollectionItem::TCollectionItem;
    String Name;
    // The index's field names joined by ";".
    String Fields;
    bool Primary = false;
    bool Unique = false;
    const String& GetFields() const { return Fields; }
};

class TIndexDefs : public TCollection {
  public:
    explicit TIndexDefs(TDataSet* DataSet);
    // Re-reads the definitions from the database.
    void Update();
    TIndexDef* GetIndexDef(int Index) const { return static_cast<TIndexDef*>(Items(Index)); }
    TIndexDef* operator[](int Index) const { return GetIndexDef(Index); }

  protected:
    using TCollection::Update;

  private:
    TDataSet* FDataSet;
};

// A source of records. The records are reached through a cursor that subclasses make;
// the dataset keeps the current record, the fields and the data sources that show it.
class TDataSet : public TComponent {
  public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    void Open();
    void Close();
    bool GetActive() const { return FCursor != nullptr; }
    // While an opening dataset tells its links that it became active: the notice that its
    // data changed follows, so a link may leave reading the records to that notice.
    bool IsOpening() const { return FOpening; }
    // While the dataset is being loaded from a form, opening waits for Loaded.
    void SetActive(bool Value);

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    // REQUIRES: 0 <= Index < FieldCount().
    TField* Fields(int Index) const;
    // The field named Name (letter case ignored), or null.
    TField* FindField(const String& Name) const;
    // Fails with EDatabaseError "Field 'Name' not found" when there is none.
    TField* FieldByName(const String& Name) const;

    // Navigation. Each fails with EDatabaseError on a closed dataset.
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves Distance records forward (negative: back); gives the number moved.
    int MoveBy(int Distance);
    // Makes each of up to |Count| records after (Count > 0) or before (Count < 0) the
    // current one current in turn, nearest first, calls Visit, and returns to the current
    // record; data links hear nothing of it. Gives the number of records visited.
    int PeekRecords(int Count, const std::function<void()>& Visit);
    bool GetEOF() const { return FEOF; }
    bool GetBOF() const { return FBOF; }
    bool IsEmpty() const { return FEOF && FBOF; }
    // Counts the records; this asks the database each time.
    int64_t RecordCount();

    // Identifies the current record of this dataset; empty when there is none.
    TBookmark GetBookmark() const;
    // Returns to the record of a bookmark of this dataset. Fails with EDatabaseError
    // for a bookmark of another dataset or a record that no longer exists.
    void SetBookmark(const TBookmark& Value);

    // Moves to the first record, in the current order, whose fields KeyFields (joined by
    // ";") match Values; gives false and stays put when none does. loCaseInsensitive folds
    // the letters of the code page (FoldCase); loPartialKey matches values that begin with
    // the given text.
    bool Locate(const String& KeyFields, const std::vector<String>& Values, TLocateOptions Options);
    bool Locate(const String& KeyFields, const String& Value, TLocateOptions Options) {
        return Locate(KeyFields, std::vector<String>{Value}, Options);
    }
    // The ResultFields of the first record whose KeyFields equal KeyValues, without moving;
    // an empty vector when none matches.
    std::vector<TValue> Lookup(const String& KeyFields, const std::vector<TValue>& KeyValues,
                               const String& ResultFields);

    // Re-reads the records from the database, staying on the current record if it exists.
    void Refresh();

    // Editing. Edit makes the current record editable (on an empty dataset it inserts);
    // Insert and Append start a new record, which OnNewRecord may fill. Post writes the
    // record and makes it the current record, in its place in the current order; a record
    // that no longer belongs to the dataset (its filter, its master's range) leaves it, and
    // the record after it (else the last) becomes current. A post that fails leaves the
    // dataset editing, the user's values in place, and nothing written; OnPostError may ask
    // to try again. Cancel drops the changes; Delete removes the current record, and the
    // record after it (else the last) becomes current; a delete that fails changes nothing.
    // Each fails with EDatabaseError on a closed dataset or one that cannot be edited.
    TDataSetState GetState() const;
    void Edit();
    void Insert();
    void Append();
    // While a record is inserted: whether it shows after the record the cursor stands on
    // (Append, at the end) rather than before it (Insert).
    bool InsertsAfterCurrent() const { return FState == dsInsert && FInsertsAfterCurrent; }
    // While a record is edited or inserted, the current record is the one being edited:
    // this makes the record the cursor stands on current for Visit (data links hear
    // nothing), as PeekRecords does for its neighbours. False when there is none.
    bool PeekCursorRecord(const std::function<void()>& Visit);
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending change (drops a new record nobody changed), so that the dataset browses.
    // Moves, searches, a new order or filter and Close call it first: when the post fails,
    // they fail with it and nothing else happens.
    void CheckBrowseMode();
    // Whether the record being edited has changes.
    bool GetModified() const;
    // The reason the records cannot be changed ("This dataset cannot be edited"), or empty
    // when they can.
    virtual String ReadOnlyReason() const;
    bool CanModify() const { return GetActive() && ReadOnlyReason().empty(); }

    TDataSetNotifyEvent BeforeEdit, AfterEdit, BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete;
    TDataSetErrorEvent OnPostError;

    // While controls are disabled, data links hear nothing; the last EnableControls
    // tells them that the dataset changed. Calls nest.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Prefixes a message with the dataset's name, for errors.
    String NamedMessage(const String& Message) const;

    // True when records have a fixed sequence (a local table); false for server data.
    virtual bool IsSequenced() const { return false; }

    // Called for each record that becomes current, to fill the calculated fields.
    TDataSetNotifyEvent OnCalcFields;

    // Filtering. While Filtered, the dataset shows only the records that meet the Filter
    // text (a condition over its data fields, read as TFilter::Parse reads it under
    // FilterOptions; blank: every record) and that OnFilterRecord accepts. The text is
    // applied by the database; OnFilterRecord is asked record by record after it.
    // Each setter on an open dataset applies the new filter at once, staying on the current
    // record if it still passes, else on the first that does; the links hear one change.
    // A text that does not parse, or that the engine refuses, fails with EDatabaseError and
    // changes nothing; when the database fails while applying, the error passes on and the
    // dataset is left closed with its previous filter. On a closed dataset the filter is applied when it opens.
    const String& GetFilter() const { return FFilter; }
    void SetFilter(const String& Value);
    bool GetFiltered() const { return FFiltered; }
    void SetFiltered(bool Value);
    TFilterOptions GetFilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions Value);
    const TFilterRecordEvent& GetOnFilterRecord() const { return FOnFilterRecord; }
    void SetOnFilterRecord(TFilterRecordEvent Value);

    // The data sources that show this dataset.
    const std::vector<TDataSource*>& DataSources() const { return FDataSources; }
    // Whether a data link hears of this dataset through one of its sources: a control shows
    // it, or a detail table follows it.
    bool HasDataLinks() const;

  protected:
    void Loaded() override;
    // Makes the cursor over the records. At Open (InitializeFields true) it first reads
    // the structure and binds the fields with BindFields; when the cursor is remade for a
    // new order or filter, the fields stay as they are.
    virtual std::unique_ptr<TCursor> OpenCursor(bool InitializeFields) = 0;
    // Forgets what is remembered of the records' structure (a table's columns), so that
    // the next open reads it anew; true when there was something to forget.
    virtual bool ForgetStructure() { return false; }
    // Called when the cursor is gone (closed, or failed to open), to let go of resources.
    virtual void CursorClosed() {}
    // Whether the cursor's connection to its database is known to be lost.
    virtual bool ConnectionLost() const { return false; }
    // Whether the dataset's connection is in a transaction: a lost session then ends the
    // transaction, which the person must hear of, rather than a read going on elsewhere.
    virtual bool ConnectionInTransaction() const { return false; }
    // Writes a record: Old as it was read (null for a new record), New as edited, Changed
    // telling the columns set since; gives the record as the database now holds it (what it
    // made for a new one too). Fails with EDatabaseError, having written nothing.
    virtual TRow WriteRecord(const TRow* Old, const TRow& New, const std::vector<bool>& Changed);
    // Removes the record Old (as it was read). Fails with EDatabaseError, having removed
    // nothing.
    virtual void DeleteRecord(const TRow& Old);
    // Re-reads the index definitions into Defs (datasets without indexes: none).
    virtual void ReadIndexDefs(TIndexDefs& Defs);
    // Replaces the open cursor by another (a new order or filter) and tells the links,
    // staying on the current record when KeepPosition and it is still there, else on the
    // first. When making the new cursor fails, the dataset closes and the error passes on.
    void ReopenCursor(bool KeepPosition);
    // Closes without posting: the database failed, and the cursor cannot go on.
    void CloseAfterFailure();

    TCursor* GetCursor() const { return FCursor.get(); }
    // The Filter text as an SQL condition for Engine over the data fields' columns; empty
    // when no text filter applies. REQUIRES: the fields are bound. Fails with
    // EDatabaseError when the text does not parse.
    TSqlCondition FilterCondition(TDatabaseEngine Engine) const;
    // What a column declares beyond its type: whether a new record needs a value for it
    // (NOT NULL without a default), and a text column's length.
    struct TColumnTraits {
        bool Required = false;
        int Size = 0;
    };
    // Binds the data fields to the record's columns: the application's data fields by
    // name, or else one default field per column (in front of the application's
    // calculated and lookup fields). Columns beyond Types.size() are hidden. Traits, when
    // given (one per column), set the fields' sizes and the default fields' Required.
    void BindFields(const std::vector<String>& Columns, const std::vector<TFieldType>& Types,
                    const std::vector<TColumnTraits>& Traits = {});

    // Notices to the data links.
    void NotifyActiveChanged();
    void NotifyEditingChanged();
    void NotifyFieldChanged(TField* Field);
    void NotifyDataSetChanged();
    void NotifyScrolled(int Distance);
    void NotifyLayoutChanged();
    // The current record's values, or null when there is none.
    const TRow* CurrentRow() const;

  private:
    friend class TField;
    friend class TDataSource;
    friend class TIndexDefs;
    friend class TControlsDisabled;
    void CheckActive() const;
    // Lets go of what a failed Open made: the cursor, the default fields, the connection.
    void ReleaseFailedOpen();
    bool CursorMove(bool (TCursor::*Move)());
    // Reads through the cursor (Read(cursor)). After a lost connection the cursor is made
    // anew (RenewCursor) and the read tried once more, or, when the loss ended a transaction,
    // the error passes on with the dataset open outside it; a database failing under it
    // otherwise leaves the cursor nothing to read from (a table dropped elsewhere, a server
    // gone): the dataset closes and the error passes on.
    template <typename TRead>
    auto ReadThroughCursor(TRead&& Read) -> decltype(Read(std::declval<TCursor&>()));
    // Searches through the cursor (Search(cursor)); a search the database refuses leaves the
    // dataset as it was, and one whose connection is lost goes as a failed read does.
    template <typename TSearch>
    auto SearchThroughCursor(TSearch&& Search) -> decltype(Search(std::declval<TCursor&>()));
    // Makes the cursor again, on the record it stood on (on a new connection when its own is
    // lost), or when OrTheNearest and that is gone (a rolled back insert), on the record after
    // it, else the last; the links hear nothing. False when that cannot be done.
    bool RenewCursor(bool OrTheNearest);
    // The cursor a subclass made, wrapped to ask OnFilterRecord when that applies.
    std::unique_ptr<TCursor> MakeCursor(bool InitializeFields);
    // Puts Cursor in place of the open cursor, placed by Place (else on its first record), and
    // tells the links. A failure to place it closes the dataset.
    void ReplaceCursor(std::unique_ptr<TCursor> Cursor,
                       const std::function<bool(TCursor&)>& Place);
    // Places a new cursor on the current record, when KeepPosition and it is still there.
    std::function<bool(TCursor&)> PlaceOnCurrentRecord(bool KeepPosition) const;
    // The new cursor on the record Row, as written, or the record after it (else the last);
    // the links hear of it. A failure to read leaves the cursor as it was, but for one that
    // ended the dataset's transaction, which passes on.
    void ShowWrittenRow(const TRow& Row);
    void CheckEditable() const;
    // Starts editing a copy of the current record, or a new record (Insert and Append).
    void StartEditing(TDataSetState State);
    void StartNewRecord(bool AfterCurrent);
    // Tells the links to put what they show into the record (a control's pending typing).
    void UpdateRecord();
    // Writes the record being edited, asking OnPostError on a failure.
    TRow WriteEditedRecord();
    void CheckRequiredFields() const;
    // Drops the record being edited and browses, telling nobody.
    void LeaveEditing();
    // Drops the record being edited, and tells the links.
    void EndEditing();
    void SetFieldValue(TField* Field, const TValue& Value);
    bool AcceptsCurrentRecord();
    struct TFilterState;
    TFilterState CurrentFilterState() const;
    // Makes State the filter; on an open dataset checks its text first and reopens.
    void ChangeFilter(TFilterState State);
    // First and Last: to the record at one end, or to nothing when there is none.
    void MoveToEnd(bool (TCursor::*Move)(), bool& AtThisEnd, bool& AtOtherEnd);
    // Next and Prior: one record towards an end (Distance 1 or -1), unless already there.
    void Step(bool (TCursor::*Move)(), int Distance, bool& AtEndAhead, bool& AtEndBehind);
    void AfterMove(int Distance);
    void CalculateFields();
    void FreeDefaultFields();
    // Each link still attached as Action goes: none while the controls are disabled.
    void ForEachLink(const std::function<void(TDataLink*)>& Action);
    // Each link still attached, also while the controls are disabled: a control's pending
    // text and a detail's pending change are the person's, whatever the program disabled.
    void ForEachAttachedLink(const std::function<void(TDataLink*)>& Action);
    // The notice of EnableControls, each link's handler on its own, their errors dropped.
    void NotifyLinksAfterFailure() noexcept;
    // The most records after the current one that a link shows.
    int RecordsShownAfterCurrent();
    bool LocateByScanning(const std::vector<TField*>& Fields, const std::vector<String>& Values,
                          TLocateOptions Options);
    TValue LookupValue(const TField* Field) const;

    std::unique_ptr<TCursor> FCursor;
    std::vector<TField*> FFields;
    std::vector<TValue> FCalcValues;
    std::vector<TDataSource*> FDataSources;
    bool FBOF = true;
    bool FEOF = true;
    bool FCalculating = false;
    bool FStreamedActive = false;
    bool FOpening = false;
    int FDisableCount = 0;
    bool FActiveWhenDisabled = false;
    uint64_t FSerial;
    String FFilter;
    bool FFiltered = false;
    TFilterOptions FFilterOptions;
    TFilterRecordEvent FOnFilterRecord;
    std::vector<String> FColumnNames;  // the record's columns, as bound
    bool FFilteringRecord = false;     // OnFilterRecord is deciding on the cursor's record
    bool FPeeking = false;             // PeekRecords shows the cursor's records, not the edited
    TDataSetState FState = dsBrowse;   // while active
    TRow FEditRow;                     // the record being edited or inserted
    TRow FOldRow;                      // as it was read (nulls for a new record)
    std::vector<bool> FChanged;        // per column of FEditRow: set since editing began
    bool FInsertsAfterCurrent = false;  // the new record was appended
};

// Keeps a dataset's controls disabled (DisableControls) from its start until it is ended.
// End enables them again with the change notice that brings; either end gives the dataset
// back the disable count it had before the scope, even when the work inside left its own
// calls unbalanced. The destructor runs no handler (it may run while an error unwinds): a
// scope left without an end only gives the count back, and the links hear nothing, so the
// owner ends it on every way out (EndAfterFailure where the work failed).
class TControlsDisabled {
  public:
    explicit TControlsDisabled(TDataSet& DataSet);
    ~TControlsDisabled();
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

    // Ends the scope, enabling the controls with the notice that brings; an error of a data
    // link's handler passes on. REQUIRES: not ended yet.
    void End();
    // Ends the scope now without a notice, for work the links must not see as a change
    // of the dataset. REQUIRES: not ended yet.
    void EndQuietly();
    // Ends the scope after the work inside failed (called from the handler that catches
    // the failure): the links hear of what the work did (it may have moved or closed the
    // dataset), and an error of their handlers is dropped, since the work's error is the one
    // to pass on. Does nothing when already ended.
    void EndAfterFailure() noexcept;
    // Runs Work inside the scope and gives what it gives; when it fails, ends the scope
    // after the failure (EndAfterFailure) and passes its error on.
    template <typename TWork>
    auto Run(TWork&& Work) -> decltype(Work()) {
        try {
            return Work();
        } catch (...) {
            EndAfterFailure();
            throw;
        }
    }

  private:
    TDataSet& FDataSet;
    int FDisabledAt;  // the dataset's disable count once the scope disabled it
    bool FEnded = false;
};

// Connects data links to a dataset.
class TDataSource : public TComponent {
  public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;
    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    const std::vector<TDataLink*>& DataLinks() const { return FDataLinks; }

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    friend class TDataLink;
    friend class TDataSet;
    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FDataLinks;
};

// Hears of a dataset's changes through a data source. Subclasses override the notices.
// A data source that is destroyed, whatever its owner, is forgotten by its links, so the
// component that holds a link needs no watch of its own on the source.
class TDataLink : public TPersistent {
  public:
    TDataLink() = default;
    ~TDataLink() override;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    // The data source's dataset, or null.
    TDataSet* GetDataSet() const;
    // The link has a dataset and it is open.
    bool GetActive() const { return FActive; }

    // The data source is being destroyed and the link still points at it: the holder may
    // let go of it as of any other source (its SetDataSource(nullptr)), or free the link.
    // Afterwards the link lets go of it, with the active change that brings, if still
    // attached.
    TNotifyEvent OnDataSourceDestroying;

  protected:
    friend class TDataSet;
    friend class TDataSource;
    // The dataset was opened or closed, or the link was attached to another source.
    virtual void ActiveChanged() {}
    // The dataset changed as a whole: opened, re-sorted, refreshed, re-filtered.
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // The current record moved by Distance records.
    virtual void DataSetScrolled(int Distance);
    // The current record (or, with a field, one of its fields) changed.
    virtual void RecordChanged(TField* Field);
    // The dataset's fields were added, removed or rebound.
    virtual void LayoutChanged() { DataSetChanged(); }
    // The dataset began or ended editing or inserting a record (GetState tells which).
    virtual void EditingChanged() {}
    // The dataset is about to post, or to leave the record: a control puts what it shows
    // but has not yet written into the record.
    virtual void UpdateData() {}
    // The dataset is about to move, re-sort or change otherwise: a link whose own dataset
    // follows it (a detail table) posts its pending change first.
    virtual void CheckBrowseMode() {}
    // How many records after the current one the link shows (a grid: its rows below the
    // current record's). A dataset that searches reads them with the record it finds.
    virtual int RecordsShownAfter() const { return 0; }

  private:
    void UpdateActive();
    TDataSource* FDataSource = nullptr;
    bool FActive = false;
};

// A data link for one field of the dataset, as a data-aware control uses it.
class TFieldDataLink : public TDataLink {
  public:
    const String& GetFieldName() const { return FFieldName; }
    // Fails with EDatabaseError when the open dataset has no such field.
    void SetFieldName(const String& Value);
    // The field, while the dataset is open and has it; else null.
    TField* GetField() const;

    TNotifyEvent OnDataChange;
    TNotifyEvent OnActiveChange;

  protected:
    void ActiveChanged() override;
    void RecordChanged(TField* Field) override;

  private:
    String FFieldName;
};

}  // namespace platform
