// Datasets: opening and closing, navigation, searching, and calculated and lookup values (the
// notices that reach the data links are in DBNotices.cpp).
#include "platform/data/DB.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/core/CodePage.h"
#include "platform/core/LetterCase.h"
#include "platform/data/AcceptingCursor.h"
#include "platform/data/DBCursor.h"
#include "platform/data/DBFilter.h"

namespace platform {

TIndexDefs::TIndexDefs(TDataSet* DataSet)
    : TCollection([](TCollection* C) { return new TIndexDef(C); }), FDataSet(DataSet) {}

void TIndexDefs::Update() {
    WithUpdatesHeld(*this, [this] {
        Clear();
        FDataSet->ReadIndexDefs(*this);
    });
}

// ---- TDataSet ----

namespace {
std::atomic<uint64_t> NextDataSetSerial{1};
}

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), FSerial(NextDataSetSerial++) {}

TDataSet::~TDataSet() {
    Destroying();
    // Subclasses close in their own destructors; this only lets go of what is left.
    FCursor.reset();
    FreeDefaultFields();
    while (!FDataSources.empty())
        FDataSources.back()->SetDataSet(nullptr);
    for (TField* Field : FFields)
        Field->FDataSet = nullptr;
    FFields.clear();
}

String TDataSet::NamedMessage(const String& Message) const {
    return GetName().empty() ? Message : GetName() + ": " + Message;
}

void TDataSet::SetActive(bool Value) {
    if (GetComponentState().Contains(csLoading)) {
        FStreamedActive = Value;
        return;
    }
    if (Value)
        Open();
    else
        Close();
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (FStreamedActive)
        Open();
}

void TDataSet::Open() {
    if (GetActive())
        return;
    // A failure lets go of what the attempt made, and a database error may be a
    // structure remembered from before that is out of date: it is read again once.
    for (bool FirstAttempt = true;; FirstAttempt = false) {
        try {
            FCursor = MakeCursor(true);
            FState = dsBrowse;
            FBOF = true;
            FEOF = !FCursor->First();
            break;
        } catch (const EDatabaseError&) {
            ReleaseFailedOpen();
            if (FirstAttempt && ForgetStructure())
                continue;
            throw;
        } catch (...) {
            ReleaseFailedOpen();
            throw;
        }
    }
    CalculateFields();
    {
        TFlagGuard Opening(FOpening);
        NotifyActiveChanged();
    }
    NotifyDataSetChanged();
}

void TDataSet::ReleaseFailedOpen() {
    FCursor.reset();
    FreeDefaultFields();
    CursorClosed();
}

void TDataSet::Close() {
    if (!GetActive())
        return;
    // A pending change is posted first (a failing post keeps the dataset open, the change in
    // it); a dataset being destroyed has nobody left to post for, and drops it.
    if (!GetComponentState().Contains(csDestroying))
        CheckBrowseMode();
    CloseAfterFailure();
}

void TDataSet::CloseAfterFailure() {
    if (!GetActive())
        return;
    FState = dsBrowse;
    FEditRow.clear();
    FOldRow.clear();
    FChanged.clear();
    FCursor.reset();
    FreeDefaultFields();
    for (TField* Field : FFields)
        Field->FColumn = -1;
    FCalcValues.clear();
    FBOF = FEOF = true;
    CursorClosed();
    NotifyActiveChanged();
}

void TDataSet::FreeDefaultFields() {
    std::vector<TField*> Defaults;
    for (TField* Field : FFields)
        if (Field->FDefault)
            Defaults.push_back(Field);
    for (TField* Field : Defaults) {
        std::erase(FFields, Field);
        Field->FDataSet = nullptr;
        delete Field;
    }
}

void TDataSet::BindFields(const std::vector<String>& Columns, const std::vector<TFieldType>& Types,
                          const std::vector<TColumnTraits>& Traits) {
    FColumnNames = Columns;
    auto ColumnOf = [&](const String& Name) -> int {
        for (size_t I = 0; I < Types.size(); ++I)
            if (SameText(Columns[I], Name))
                return static_cast<int>(I);
        return -1;
    };
    bool HasDataFields = std::any_of(FFields.begin(), FFields.end(),
                                     [](TField* F) { return F->FFieldKind == fkData; });
    if (HasDataFields) {
        for (TField* Field : FFields) {
            if (Field->FFieldKind != fkData)
                continue;
            Field->FColumn = ColumnOf(Field->FFieldName);
            if (Field->FColumn < 0)
                throw EDatabaseError(NamedMessage("Field '" + Field->FFieldName + "' not found"));
            if (static_cast<size_t>(Field->FColumn) < Traits.size())
                Field->FSize = Traits[static_cast<size_t>(Field->FColumn)].Size;
        }
        return;
    }
    std::vector<TField*> Defaults;
    for (size_t I = 0; I < Types.size(); ++I) {
        auto* Field = new TField(this);
        Field->FFieldName = Columns[I];
        Field->FDataType = Types[I];
        Field->FDataSet = this;
        Field->FColumn = static_cast<int>(I);
        Field->FDefault = true;
        if (I < Traits.size()) {
            Field->FRequired = Traits[I].Required;
            Field->FSize = Traits[I].Size;
        }
        Defaults.push_back(Field);
    }
    FFields.insert(FFields.begin(), Defaults.begin(), Defaults.end());
}

void TDataSet::ReopenCursor(bool KeepPosition) {
    CheckActive();
    std::unique_ptr<TCursor> Cursor;
    try {
        Cursor = MakeCursor(false);
    } catch (...) {
        CloseAfterFailure();
        throw;
    }
    ReplaceCursor(std::move(Cursor), PlaceOnCurrentRecord(KeepPosition));
}

std::function<bool(TCursor&)> TDataSet::PlaceOnCurrentRecord(bool KeepPosition) const {
    String Identity = KeepPosition && !IsEmpty() ? FCursor->Identity() : String();
    return [Identity](TCursor& Cursor) {
        return !Identity.empty() && Cursor.GotoIdentity(Identity);
    };
}

void TDataSet::ReplaceCursor(std::unique_ptr<TCursor> Cursor,
                             const std::function<bool(TCursor&)>& Place) {
    // A failure to place the new cursor (it reads nothing until then, so it would be without
    // a record while the flags still promise one) closes the dataset.
    try {
        FCursor = std::move(Cursor);
        bool Found = Place(*FCursor);
        if (Found) {
            FBOF = FEOF = false;
        } else {
            FBOF = true;
            FEOF = !FCursor->First();
        }
    } catch (...) {
        CloseAfterFailure();
        throw;
    }
    CalculateFields();
    NotifyDataSetChanged();
}

void TDataSet::ReadIndexDefs(TIndexDefs&) {}

// ---- Filters ----

struct TDataSet::TFilterState {
    String Text;
    bool Filtered = false;
    TFilterOptions Options;
    TFilterRecordEvent OnFilterRecord;
};

TDataSet::TFilterState TDataSet::CurrentFilterState() const {
    return {FFilter, FFiltered, FFilterOptions, FOnFilterRecord};
}

void TDataSet::SetFilter(const String& Value) {
    if (Value == FFilter)
        return;
    TFilterState State = CurrentFilterState();
    State.Text = Value;
    ChangeFilter(std::move(State));
}

void TDataSet::SetFiltered(bool Value) {
    if (Value == FFiltered)
        return;
    TFilterState State = CurrentFilterState();
    State.Filtered = Value;
    ChangeFilter(std::move(State));
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    if (Value == FFilterOptions)
        return;
    TFilterState State = CurrentFilterState();
    State.Options = Value;
    ChangeFilter(std::move(State));
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent Value) {
    TFilterState State = CurrentFilterState();
    State.OnFilterRecord = std::move(Value);
    ChangeFilter(std::move(State));
}

void TDataSet::ChangeFilter(TFilterState State) {
    TFilterState Previous = CurrentFilterState();
    auto Adopt = [this](TFilterState& S) {
        FFilter = std::move(S.Text);
        FFiltered = S.Filtered;
        FFilterOptions = S.Options;
        FOnFilterRecord = std::move(S.OnFilterRecord);
    };
    Adopt(State);
    if (!Previous.Filtered && !FFiltered)
        return;
    if (!GetActive())
        return;
    try {
        CheckBrowseMode();
    } catch (...) {
        Adopt(Previous);
        throw;
    }
    // Applying the new filter replaces the cursor. A text that does not parse, or whose
    // statement the engine refuses, fails before the cursor is touched: the dataset stays as
    // it was. A database failing while the new cursor finds its record leaves it closed.
    try {
        std::unique_ptr<TCursor> Cursor = MakeCursor(false);
        Cursor->PrepareFirstRead();
        ReplaceCursor(std::move(Cursor), PlaceOnCurrentRecord(true));
    } catch (...) {
        Adopt(Previous);
        throw;
    }
}

TSqlCondition TDataSet::FilterCondition(TDatabaseEngine Engine) const {
    if (!FFiltered || Trim(FFilter).empty())
        return {};
    // The text names data fields only; the condition names their columns.
    TFilterFields Fields;
    for (TField* Field : FFields)
        if (Field->FFieldKind == fkData && Field->FColumn >= 0)
            Fields.push_back({FColumnNames[static_cast<size_t>(Field->FColumn)], Field->FDataType});
    try {
        return TFilter::Parse(FFilter, Fields, FFilterOptions).ToSql(Engine);
    } catch (const EDatabaseError& Error) {
        throw EDatabaseError(NamedMessage(Error.Message()));
    }
}

std::unique_ptr<TCursor> TDataSet::MakeCursor(bool InitializeFields) {
    std::unique_ptr<TCursor> Cursor = OpenCursor(InitializeFields);
    if (!FFiltered || !FOnFilterRecord)
        return Cursor;
    return std::make_unique<TAcceptingCursor>(std::move(Cursor),
                                              [this] { return AcceptsCurrentRecord(); });
}

bool TDataSet::AcceptsCurrentRecord() {
    // The fields read the record the cursor is deciding on, before the dataset's flags say
    // that it has one. Its calculated values stand in for the current record's only while
    // deciding: a move that accepts nothing stays on a record whose values they are not,
    // and a move that accepts one calculates it again.
    TFlagGuard Filtering(FFilteringRecord);
    struct TCalcValuesRestorer {
        std::vector<TValue>& Values;
        std::vector<TValue> Saved;
        ~TCalcValuesRestorer() { Values = std::move(Saved); }
    } Restorer{FCalcValues, FCalcValues};
    CalculateFields();
    bool Accept = true;
    if (FOnFilterRecord)
        FOnFilterRecord(this, Accept);
    return Accept;
}

TField* TDataSet::Fields(int Index) const {
    if (Index < 0 || Index >= FieldCount())
        throw ListIndexError(Index);
    return FFields[static_cast<size_t>(Index)];
}

TField* TDataSet::FindField(const String& Name) const {
    for (TField* Field : FFields)
        if (SameText(Field->FFieldName, Name))
            return Field;
    return nullptr;
}

TField* TDataSet::FieldByName(const String& Name) const {
    TField* Field = FindField(Name);
    if (Field == nullptr)
        throw EDatabaseError(NamedMessage("Field '" + Name + "' not found"));
    return Field;
}

void TDataSet::CheckActive() const {
    if (!GetActive())
        throw EDatabaseError(NamedMessage("Cannot perform this operation on a closed dataset"));
}

const TRow* TDataSet::CurrentRow() const {
    if (!GetActive())
        return nullptr;
    // The record being edited, unless the cursor's records are being looked at meanwhile.
    if ((FState == dsEdit || FState == dsInsert) && !FFilteringRecord && !FPeeking)
        return &FEditRow;
    if (IsEmpty() && !FFilteringRecord)
        return nullptr;
    return &FCursor->Current();
}

void TDataSet::AfterMove(int Distance) {
    CalculateFields();
    NotifyScrolled(Distance);
}

template <typename TRead>
auto TDataSet::ReadThroughCursor(TRead&& Read) -> decltype(Read(std::declval<TCursor&>())) {
    const bool InTransaction = ConnectionInTransaction();
    try {
        return Read(*FCursor);
    } catch (const EDatabaseError&) {
        const bool TransactionEnded = InTransaction && !ConnectionInTransaction();
        if (!(TransactionEnded || ConnectionLost()) || !RenewCursor(TransactionEnded)) {
            CloseAfterFailure();
            throw;
        }
        // The loss ended a transaction: its error is the person's to hear, while the dataset
        // goes on outside it.
        if (TransactionEnded)
            throw;
    }
    try {
        return Read(*FCursor);
    } catch (const EDatabaseError&) {
        CloseAfterFailure();
        throw;
    }
}

template <typename TSearch>
auto TDataSet::SearchThroughCursor(TSearch&& Search) -> decltype(Search(std::declval<TCursor&>())) {
    const bool InTransaction = ConnectionInTransaction();
    try {
        return Search(*FCursor);
    } catch (const EDatabaseError&) {
        const bool TransactionEnded = InTransaction && !ConnectionInTransaction();
        if (!(TransactionEnded || ConnectionLost()))
            throw;
        if (!RenewCursor(TransactionEnded)) {
            CloseAfterFailure();
            throw;
        }
        if (TransactionEnded)
            throw;
    }
    return ReadThroughCursor(std::forward<TSearch>(Search));
}

bool TDataSet::RenewCursor(bool OrTheNearest) {
    // The record the cursor stood on, found again by a new cursor (on a new connection when
    // the old one is lost); the links hear nothing, since the action that read goes on.
    try {
        const bool OnRecord = !IsEmpty();
        const String Identity = OnRecord ? FCursor->Identity() : String();
        const TRow Row = OnRecord ? FCursor->Current() : TRow();
        std::unique_ptr<TCursor> Cursor = MakeCursor(false);
        if (OnRecord && !Cursor->GotoIdentity(Identity) &&
            !(OrTheNearest && (Cursor->GotoRowOrAfter(Row) || Cursor->Last())))
            return false;
        FCursor = std::move(Cursor);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TDataSet::CursorMove(bool (TCursor::*Move)()) {
    return ReadThroughCursor([Move](TCursor& Cursor) { return (Cursor.*Move)(); });
}

void TDataSet::First() {
    MoveToEnd(&TCursor::First, FBOF, FEOF);
}

void TDataSet::Last() {
    MoveToEnd(&TCursor::Last, FEOF, FBOF);
}

void TDataSet::MoveToEnd(bool (TCursor::*Move)(), bool& AtThisEnd, bool& AtOtherEnd) {
    CheckBrowseMode();
    AtThisEnd = true;
    AtOtherEnd = !CursorMove(Move);
    CalculateFields();
    NotifyDataSetChanged();
}

void TDataSet::Next() {
    Step(&TCursor::Next, 1, FEOF, FBOF);
}

void TDataSet::Prior() {
    Step(&TCursor::Prior, -1, FBOF, FEOF);
}

void TDataSet::Step(bool (TCursor::*Move)(), int Distance, bool& AtEndAhead, bool& AtEndBehind) {
    CheckBrowseMode();
    if (AtEndAhead)
        return;
    // A step leaves the end behind it even when there is no record to step to: the one
    // record of a dataset, stepped past, is at its end ahead only, and still shown.
    AtEndBehind = false;
    if (CursorMove(Move))
        AfterMove(Distance);
    else
        AtEndAhead = true;
}

int TDataSet::MoveBy(int Distance) {
    CheckBrowseMode();
    int Moved = 0;
    // On a failure the links hear what the moves did: the dataset may have moved or closed.
    TControlsDisabled Disabled(*this);
    Disabled.Run([&] {
        while (Distance > 0 && !FEOF) {
            Next();
            if (!FEOF)
                ++Moved, --Distance;
        }
        while (Distance < 0 && !FBOF) {
            Prior();
            if (!FBOF)
                --Moved, ++Distance;
        }
    });
    // Moving is not a change of the dataset: the links hear one scroll.
    Disabled.EndQuietly();
    if (Moved != 0)
        NotifyScrolled(Moved);
    return Moved;
}

int TDataSet::PeekRecords(int Count, const std::function<void()>& Visit) {
    CheckActive();
    if (IsEmpty())
        return 0;
    // The visits see the cursor's records, not the record being edited.
    TFlagGuard Peeking(FPeeking);
    bool Forward = Count > 0;
    int Moved = 0;
    auto Step = [&](bool Ahead) { return CursorMove(Ahead ? &TCursor::Next : &TCursor::Prior); };
    // The cursor's own moves, undone in reverse, leave the dataset's flags as they were
    // (unless the database failed and the dataset closed).
    auto ReturnToCurrent = [&] {
        if (Moved == 0 || !GetActive())
            return;
        for (int I = 0; I < Moved; ++I)
            Step(!Forward);
        CalculateFields();
    };
    // The way back walks the database and may fail itself, so it is no scope's end.
    try {
        for (int Left = std::abs(Count); Left > 0; --Left) {
            if (!Step(Forward))
                break;
            ++Moved;
            CalculateFields();
            Visit();
        }
    } catch (...) {
        ReturnToCurrent();
        throw;
    }
    ReturnToCurrent();
    return Moved;
}

int64_t TDataSet::RecordCount() {
    CheckActive();
    // As when walking: a database that fails to count leaves nothing to show.
    return ReadThroughCursor([](TCursor& Cursor) { return Cursor.RecordCount(); });
}

TBookmark TDataSet::GetBookmark() const {
    if (!GetActive() || IsEmpty())
        return "";
    return std::to_string(FSerial) + ":" + FCursor->Identity();
}

void TDataSet::SetBookmark(const TBookmark& Value) {
    CheckBrowseMode();
    size_t Colon = Value.find(':');
    if (Colon == String::npos || Value.substr(0, Colon) != std::to_string(FSerial))
        throw EDatabaseError(NamedMessage("The bookmark does not belong to this dataset"));
    if (!SearchThroughCursor(
            [&](TCursor& Cursor) { return Cursor.GotoIdentity(Value.substr(Colon + 1)); }))
        throw EDatabaseError(NamedMessage("The bookmarked record no longer exists"));
    FBOF = FEOF = false;
    CalculateFields();
    NotifyDataSetChanged();
}

bool TDataSet::Locate(const String& KeyFields, const std::vector<String>& Values,
                      TLocateOptions Options) {
    CheckBrowseMode();
    std::vector<String> Names = SplitFieldNames(KeyFields);
    if (Names.empty())
        throw EDatabaseError(NamedMessage("No fields given to search"));
    if (Names.size() != Values.size())
        throw EDatabaseError(NamedMessage("The number of search values differs from the fields '" +
                                          KeyFields + "'"));
    std::vector<TField*> Fields;
    std::vector<int> Columns;
    bool AllData = true;
    for (const String& Name : Names) {
        TField* Field = FieldByName(Name);
        Fields.push_back(Field);
        Columns.push_back(Field->FColumn);
        if (Field->FFieldKind != fkData)
            AllData = false;
    }
    // A field never equals a text that is no value of its type; asking the engine would
    // only fail on one and find nothing on another.
    if (!Options.Contains(loPartialKey))
        for (size_t I = 0; I < Fields.size(); ++I)
            if (!Fields[I]->CanEqualText(Values[I]))
                return false;
    if (AllData) {
        FCursor->SetReadAhead(RecordsShownAfterCurrent());
        std::optional<bool> Found = SearchThroughCursor([&](TCursor& Cursor) {
            return Cursor.Locate(Columns, Values, Options.Contains(loCaseInsensitive),
                                 Options.Contains(loPartialKey));
        });
        if (Found.has_value()) {
            if (*Found) {
                FBOF = FEOF = false;
                CalculateFields();
                NotifyDataSetChanged();
            }
            return *Found;
        }
    }
    return LocateByScanning(Fields, Values, Options);
}

bool TDataSet::LocateByScanning(const std::vector<TField*>& Fields,
                                const std::vector<String>& Values, TLocateOptions Options) {
    // Ignoring case, both sides are folded by the letters of the code page they are in.
    auto Matches = [&](const String& FieldText, const String& Wanted, TCodePage CodePage) {
        if (Options.Contains(loCaseInsensitive))
            return Options.Contains(loPartialKey) ? BeginsWithLetters(FieldText, Wanted, CodePage)
                                                  : SameLetters(FieldText, Wanted, CodePage);
        if (Options.Contains(loPartialKey))
            return FieldText.compare(0, Wanted.size(), Wanted) == 0;
        return FieldText == Wanted;
    };
    TBookmark Start = GetBookmark();
    bool Found = false;
    // A database failing under the scan closes the dataset, as when walking it, and the
    // links hear of it.
    TControlsDisabled Disabled(*this);
    Disabled.Run([&] {
        FBOF = true;
        FEOF = !CursorMove(&TCursor::First);
        CalculateFields();
        while (!FEOF && !Found) {
            Found = true;
            for (size_t I = 0; I < Fields.size() && Found; ++I) {
                // Text the code page cannot hold is compared as stored, with the wanted text
                // as the engine takes it, as a seek compares them: never by the '?' it shows.
                TValue Value = Fields[I]->GetValue();
                Found = Value.Unconverted
                            ? Matches(Value.Text, CodePageToUTF8(Values[I]), cpUTF8)
                            : Matches(Fields[I]->GetAsString(), Values[I], GetCodePage());
            }
            if (!Found)
                Next();
        }
        if (!Found && !Start.empty())
            SetBookmark(Start);
    });
    Disabled.End();
    return Found;
}

std::vector<TValue> TDataSet::Lookup(const String& KeyFields, const std::vector<TValue>& KeyValues,
                                     const String& ResultFields) {
    CheckActive();
    std::vector<String> Keys = SplitFieldNames(KeyFields);
    std::vector<String> Results = SplitFieldNames(ResultFields);
    if (Keys.size() != KeyValues.size())
        throw EDatabaseError(NamedMessage("The number of lookup values differs from the fields '" +
                                          KeyFields + "'"));
    std::vector<int> KeyColumns, ResultColumns;
    bool AllData = true;
    for (const String& Name : Keys) {
        TField* Field = FieldByName(Name);
        KeyColumns.push_back(Field->FColumn);
        AllData = AllData && Field->FFieldKind == fkData;
    }
    for (const String& Name : Results) {
        TField* Field = FieldByName(Name);
        ResultColumns.push_back(Field->FColumn);
        AllData = AllData && Field->FFieldKind == fkData;
    }
    if (AllData) {
        auto Found = SearchThroughCursor(
            [&](TCursor& Cursor) { return Cursor.Lookup(KeyColumns, KeyValues, ResultColumns); });
        if (Found.has_value())
            return Found->has_value() ? **Found : std::vector<TValue>();
    }
    // Scan a copy of the position, without telling anyone.
    TBookmark Start = GetBookmark();
    std::vector<TValue> Result;
    // On a failure the links hear what the scan did: the dataset may have moved or closed.
    TControlsDisabled Disabled(*this);
    Disabled.Run([&] {
        for (First(); !FEOF && Result.empty(); Next()) {
            bool Match = true;
            for (size_t I = 0; I < Keys.size() && Match; ++I)
                Match = FieldByName(Keys[I])->GetValue() == KeyValues[I];
            if (Match)
                for (const String& Name : Results)
                    Result.push_back(FieldByName(Name)->GetValue());
        }
        if (!Start.empty())
            SetBookmark(Start);
    });
    // Nothing moved as far as the links can tell: leave without a change notice.
    Disabled.EndQuietly();
    return Result;
}

TValue TDataSet::LookupValue(const TField* Field) const {
    TDataSet* Other = Field->FLookupDataSet;
    if (Other == nullptr || !Other->GetActive() || IsEmpty())
        return TValue::Null();
    std::vector<TValue> Keys;
    for (const String& Name : SplitFieldNames(Field->KeyFields)) {
        TField* Key = FindField(Name);
        if (Key == nullptr)
            return TValue::Null();
        Keys.push_back(Key->GetValue());
    }
    std::vector<TValue> Found =
        Other->Lookup(Field->LookupKeyFields, Keys, Field->LookupResultField);
    return Found.empty() ? TValue::Null() : Found[0];
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    ReopenCursor(true);
}

void TDataSet::CalculateFields() {
    // Without a handler the calculated values stay null: a grid reading its records moves
    // through them, and need not make them anew at each.
    const bool Cleared =
        FCalcValues.size() == FFields.size() &&
        std::ranges::all_of(FCalcValues, [](const TValue& Value) { return Value.IsNull(); });
    if (!Cleared)
        FCalcValues.assign(FFields.size(), TValue::Null());
    if (!OnCalcFields || (IsEmpty() && !FFilteringRecord))
        return;
    TFlagGuard Calculating(FCalculating);
    OnCalcFields(this);
}

}  // namespace platform
