// Table and query cursors.
#include "platform/data/DBCursor.h"

#include "platform/core/LetterCase.h"
#include "platform/data/BookmarkCodec.h"
#include "platform/data/CaseSpellings.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Marks a parameter in a condition's SQL until the engine's placeholder replaces it.
const String ParamMark(1, '\x01');

}  // namespace

// ---- TCursor defaults ----

std::optional<bool> TCursor::Locate(const std::vector<int>&, const std::vector<String>&, bool,
                                    bool) {
    return std::nullopt;
}

std::optional<std::optional<TRow>> TCursor::Lookup(const std::vector<int>&,
                                                   const std::vector<TValue>&,
                                                   const std::vector<int>&) {
    return std::nullopt;
}

// ---- TTableCursor ----

TTableCursor::TTableCursor(TTableCursorSetup Setup) : FSetup(std::move(Setup)) {
    for (size_t I = 0; I < FSetup.Columns.size(); ++I) {
        FQuoted.push_back(QuoteSqlName(FSetup.Columns[I]));
        if (I > 0)
            FSelectList += ", ";
        FSelectList += FQuoted[I];
    }
}

TTableCursor::~TTableCursor() {
    EndHeldRead();
}

bool TTableCursor::IsNotNullColumn(int Column) const {
    return static_cast<size_t>(Column) < FSetup.NotNullColumns.size() &&
           FSetup.NotNullColumns[static_cast<size_t>(Column)];
}

engine::TTextOrder TTableCursor::TextOrderOf(int Column) const {
    return static_cast<size_t>(Column) < FSetup.TextOrders.size()
               ? FSetup.TextOrders[static_cast<size_t>(Column)]
               : engine::toBytes;
}

bool TTableCursor::IsTextColumn(int Column) const {
    return static_cast<size_t>(Column) < FSetup.TextColumns.size() &&
           FSetup.TextColumns[static_cast<size_t>(Column)];
}

const TRow& TTableCursor::Current() const {
    return FWindow[FPosition];
}

TRow TTableCursor::KeyOf(const TRow& Row) const {
    TRow Key;
    for (int C : FSetup.OrderColumns)
        Key.push_back(Row[static_cast<size_t>(C)]);
    return Key;
}

bool TTableCursor::ShowWindow(std::vector<TRow> Rows, size_t Position) {
    if (Rows.empty())
        return false;
    EndHeldRead();
    FWindow = std::move(Rows);
    FPosition = Position;
    FEndBehind = FEndAhead = false;
    return true;
}

bool TTableCursor::ShowFetched(TFetched Fetched, TDirection Direction, bool FromEnd) {
    if (Fetched.Rows.empty())
        return false;
    // Rows read on from the held read leave it standing beyond them.
    if (!Fetched.FromHeldRead)
        EndHeldRead();
    const bool Forward = Direction == dForward;
    FWindow = std::move(Fetched.Rows);
    FPosition = Forward ? 0 : FWindow.size() - 1;
    FEndBehind = Forward ? FromEnd : Fetched.ReachesEnd;
    FEndAhead = Forward ? Fetched.ReachesEnd : FromEnd;
    return true;
}

bool TTableCursor::First() {
    return ShowFetched(Fetch(dForward, nullptr, false), dForward, true);
}

bool TTableCursor::Last() {
    return ShowFetched(Fetch(dBackward, nullptr, false), dBackward, true);
}

bool TTableCursor::Next() {
    if (FPosition + 1 < FWindow.size()) {
        ++FPosition;
        return true;
    }
    // The read that made the window saw the end: no statement needs to look again.
    if (FEndAhead)
        return false;
    TRow Key = KeyOf(Current());
    TFetched Fetched = Fetch(dForward, &Key, false);
    if (Fetched.Rows.empty()) {
        FEndAhead = true;
        return false;
    }
    // The record left stays in the window, so that a step back (a grid reading ahead and
    // returning) needs no read.
    Fetched.Rows.insert(Fetched.Rows.begin(), std::move(FWindow[FPosition]));
    ShowFetched(std::move(Fetched), dForward, false);
    FPosition = 1;
    return true;
}

bool TTableCursor::Prior() {
    if (FPosition > 0) {
        --FPosition;
        return true;
    }
    if (FEndBehind)
        return false;
    TRow Key = KeyOf(Current());
    TFetched Fetched = Fetch(dBackward, &Key, false);
    if (Fetched.Rows.empty()) {
        FEndBehind = true;
        return false;
    }
    Fetched.Rows.push_back(std::move(FWindow[FPosition]));
    ShowFetched(std::move(Fetched), dBackward, false);
    FPosition = FWindow.size() - 2;
    return true;
}

String TTableCursor::Identity() const {
    return IdentityOf(Current());
}

String TTableCursor::IdentityOf(const TRow& Row) const {
    std::vector<TValue> Values;
    for (int C : FSetup.IdentityColumns)
        Values.push_back(Row[static_cast<size_t>(C)]);
    return EncodeValues(Values);
}

bool TTableCursor::GotoIdentity(const String& Identity) {
    if (std::optional<TRow> Start = std::exchange(FSetup.StartRow, std::nullopt)) {
        // The window from the start row's key on begins with the record itself, unless it
        // has changed since it was read.
        auto IsTheRecord = [&](const TRow& Row) { return IdentityOf(Row) == Identity; };
        if (IsTheRecord(*Start)) {
            TRow Key = KeyOf(*Start);
            TFetched Fetched = Fetch(dForward, &Key, true);
            if (!Fetched.Rows.empty() && IsTheRecord(Fetched.Rows[0]))
                return ShowFetched(std::move(Fetched), dForward, false);
        }
    }
    std::vector<TValue> Values = DecodeValues(Identity);
    if (Values.size() != FSetup.IdentityColumns.size())
        throw EDatabaseError("Invalid bookmark");
    TConditions Conditions = FilterConditions();
    AddKeyEquality(Conditions, FSetup.IdentityColumns, Values);
    return ShowWindow(RunFirst(Conditions), 0);
}

int64_t TTableCursor::RecordCount() {
    TConditions Conditions = FilterConditions();
    int ParamNo = 1;
    String Sql =
        "SELECT COUNT(*) FROM " + QuoteSqlName(FSetup.Table) + WhereClause(Conditions, ParamNo);
    std::vector<TRow> Rows = Run(Sql, ParamsOf(Conditions));
    return Rows.empty() || Rows[0].empty() ? 0 : Rows[0][0].Integer;
}

std::optional<bool> TTableCursor::Locate(const std::vector<int>& Columns,
                                         const std::vector<String>& Values, bool CaseInsensitive,
                                         bool PartialKey) {
    // An ASCII prefix is spelled in ASCII only (no other letter folds into ASCII), so its
    // spellings can be sought one by one in an index that orders bytes.
    if (PartialKey && CaseInsensitive && SearchesFirstFreeOrderColumn(Columns) &&
        IsTextColumn(Columns[0]) && TextOrderOf(Columns[0]) != engine::toOther &&
        !Values[0].empty() && IsAsciiText(Values[0]))
        return ShowWindow(SeekPrefixInAnyCase(Columns[0], Values[0]), 0);
    const engine::Connection& Db = *FSetup.Connection;
    TConditions Conditions = FilterConditions();
    for (size_t I = 0; I < Columns.size(); ++I) {
        const String& Column = FQuoted[static_cast<size_t>(Columns[I])];
        const String& Value = Values[I];
        if (PartialKey) {
            bool RangeIsExact = IsTextColumn(Columns[I]) &&
                                AddPrefixRange(Conditions, Columns[I], Value, CaseInsensitive);
            // Keeping letter case, the prefix test compares bytes, which a collation that
            // ignores case does not.
            if (!RangeIsExact)
                Conditions.push_back(
                    {Db.PrefixCondition(Column, ParamMark, Value, CaseInsensitive),
                     {TValue::FromText(Db.PrefixPattern(Value, CaseInsensitive))},
                     !CaseInsensitive && TextOrderOf(Columns[I]) != engine::toBytes});
        } else if (CaseInsensitive)
            Conditions.push_back({Db.EqualsIgnoringCaseCondition(Column, ParamMark, Value),
                                  {TValue::FromText(Value)}});
        else
            AddEquality(Conditions, Columns[I], Value);
    }
    std::vector<TRow> Rows = SearchesFirstFreeOrderColumn(Columns)
                                 ? RunFirstByLeadingValue(Columns[0], Conditions)
                                 : RunFirst(Conditions);
    if (Rows.empty())
        return false;
    return ShowWindow(std::move(Rows), 0);
}

void TTableCursor::AddEquality(TConditions& Conditions, int Column, const String& Value) const {
    const String& Name = FQuoted[static_cast<size_t>(Column)];
    Conditions.push_back({Name + " = " + ParamMark, {TValue::FromText(Value)}});
    // Under a collation that ignores case every spelling is equal: the index finds them, the
    // bytes decide.
    if (IsTextColumn(Column) && TextOrderOf(Column) != engine::toBytes)
        Conditions.push_back(
            {Name + " = " + ParamMark + " COLLATE " + FSetup.Connection->ByteCollation(),
             {TValue::FromText(Value)},
             true});
}

bool TTableCursor::AddPrefixRange(TConditions& Conditions, int Column, const String& Prefix,
                                  bool CaseInsensitive) const {
    // Text that begins with the prefix lies between the prefix and the prefix with its last
    // byte raised: a range the engine can seek in the column's index before the prefix test
    // decides. Ignoring case, the range is that of the prefix's ASCII head, whose spellings
    // lie between the head in capitals and the head in small letters (the letters beyond
    // ASCII have spellings of their own, and are left to the test). A collation that is no
    // byte order (a language's) gives no such range.
    const engine::TTextOrder Order = TextOrderOf(Column);
    const String Head = CaseInsensitive ? AsciiHead(Prefix) : Prefix;
    if (Head.empty() || Order == engine::toOther)
        return false;
    const String& Name = FQuoted[static_cast<size_t>(Column)];
    String Low = CaseInsensitive ? UpperCase(Head) : Head;
    String High = CaseInsensitive ? LowerCase(Head) : Head;
    Conditions.push_back({Name + " >= " + ParamMark, {TValue::FromText(Low)}});
    // The bound is raised only on a plain ASCII byte, so that it stays valid text for an
    // engine that checks its encoding.
    if (static_cast<unsigned char>(High.back()) >= 0x7F)
        return false;
    High.back() = static_cast<char>(High.back() + 1);
    Conditions.push_back({Name + " < " + ParamMark, {TValue::FromText(High)}});
    if (CaseInsensitive)
        return false;
    // With letter case kept, the range holds exactly the texts that begin so when the
    // collation orders bytes; one that folds a to z widens it, and the same range compared
    // by bytes narrows it again.
    if (Order == engine::toBytesFoldingAToZ) {
        const String Bytes = " COLLATE " + FSetup.Connection->ByteCollation();
        Conditions.push_back({Name + " >= " + ParamMark + Bytes, {TValue::FromText(Low)}, true});
        Conditions.push_back({Name + " < " + ParamMark + Bytes, {TValue::FromText(High)}, true});
    }
    return true;
}

bool TTableCursor::SearchesFirstFreeOrderColumn(const std::vector<int>& Columns) const {
    size_t Fixed = FSetup.FilterColumns.size();
    return Columns.size() == 1 && Fixed < FSetup.OrderColumns.size() &&
           Columns[0] == FSetup.OrderColumns[Fixed];
}

std::vector<TRow> TTableCursor::SeekPrefixInAnyCase(int Column, const String& Prefix) {
    // Texts that begin with the prefix in any letter case lie in one byte range per spelling
    // of it (BENS, BENs, ..., bens), which the order's index holds apart. A seek from the
    // smallest spelling finds the first text at or after it: either it begins with a
    // spelling, and is the first match, or it tells the next spelling that can hold one, so
    // that the spellings the index shows absent cost no seek of their own.
    const String Condition = FQuoted[static_cast<size_t>(Column)] + " >= " + ParamMark;
    String Spelling = UpperCase(Prefix);
    for (;;) {
        TConditions Conditions = FilterConditions();
        Conditions.push_back({Condition, {TValue::FromText(Spelling)}});
        std::vector<TRow> Rows = RunFirstByLeadingValue(Column, Conditions);
        if (Rows.empty())
            return Rows;
        const TValue& Found = Rows[0][static_cast<size_t>(Column)];
        if (BeginsWithSpelling(Found.Text, Prefix))
            return Rows;
        std::optional<String> Next = SpellingAfter(Prefix, Found.Text);
        // Each seek must move on; an order that does not follow the bytes (a collation of
        // its own) ends the search rather than repeat it.
        if (!Next || *Next <= Spelling)
            return {};
        Spelling = std::move(*Next);
    }
}

std::vector<TRow> TTableCursor::RunFirst(const TConditions& Conditions) {
    int ParamNo = 1;
    return Run(SelectSql(Conditions, dForward, ParamNo) + " LIMIT 1", ParamsOf(Conditions));
}

void TTableCursor::AddKeyEquality(TConditions& Conditions, const std::vector<int>& Columns,
                                  const std::vector<TValue>& Values) const {
    for (size_t I = 0; I < Columns.size(); ++I) {
        const String& Column = FQuoted[static_cast<size_t>(Columns[I])];
        if (Values[I].IsNull())
            Conditions.push_back({Column + " IS NULL", {}});
        else
            Conditions.push_back({Column + " = " + ParamMark, {Values[I]}});
    }
}

std::vector<TValue> TTableCursor::ParamsOf(const TConditions& Conditions) {
    std::vector<TValue> Params;
    for (const TCondition& C : Conditions)
        Params.insert(Params.end(), C.Params.begin(), C.Params.end());
    return Params;
}

std::vector<TRow> TTableCursor::RunFirstByLeadingValue(int Column, const TConditions& Conditions) {
    // The first matching record in the order is the first record with the smallest matching
    // value of the column the order leads with: that value is read from the index alone,
    // so the engine never walks past matches looking for the next one. Under a collation
    // that ignores case other spellings equal that value: the conditions on bytes hold
    // the record to the spelling found.
    const String& Name = FQuoted[static_cast<size_t>(Column)];
    const String Table = QuoteSqlName(FSetup.Table);
    TConditions Outer = FilterConditions();
    for (const TCondition& C : Conditions)
        if (C.OnBytes)
            Outer.push_back(C);
    int ParamNo = 1;
    String OuterWhere = WhereClause(Outer, ParamNo);
    String Smallest = "SELECT " + Name + " FROM " + Table + WhereClause(Conditions, ParamNo) +
                      " ORDER BY " + Name + " LIMIT 1";
    String Sql = "SELECT " + FSelectList + " FROM " + Table + OuterWhere +
                 (Outer.empty() ? " WHERE " : " AND ") + Name + " = (" + Smallest + ")" +
                 OrderBy(dForward) + " LIMIT 1";
    std::vector<TValue> Params = ParamsOf(Outer);
    for (TValue& Value : ParamsOf(Conditions))
        Params.push_back(std::move(Value));
    return Run(Sql, Params);
}

std::optional<std::optional<TRow>> TTableCursor::Lookup(const std::vector<int>& KeyColumns,
                                                        const std::vector<TValue>& KeyValues,
                                                        const std::vector<int>& ResultColumns) {
    TConditions Conditions = FilterConditions();
    AddKeyEquality(Conditions, KeyColumns, KeyValues);
    std::vector<TRow> Rows = RunFirst(Conditions);
    if (Rows.empty())
        return std::optional<TRow>();
    TRow Result;
    for (int C : ResultColumns)
        Result.push_back(Rows[0][static_cast<size_t>(C)]);
    return std::optional<TRow>(std::move(Result));
}

TTableCursor::TConditions TTableCursor::FilterConditions() const {
    TConditions Conditions;
    for (size_t I = 0; I < FSetup.FilterColumns.size(); ++I) {
        const String& Column = FQuoted[static_cast<size_t>(FSetup.FilterColumns[I])];
        // A null master value matches nothing, as in SQL.
        Conditions.push_back({Column + " = " + ParamMark, {FSetup.FilterValues[I]}});
    }
    // Every statement of the cursor, seeks and counts alike, carries the condition, so that
    // the engine applies it and the records outside it do not exist for the cursor.
    if (!FSetup.Where.IsEmpty())
        Conditions.push_back({"(" + FSetup.Where.Condition + ")", FSetup.Where.Params});
    return Conditions;
}

String TTableCursor::OrderBy(TDirection Direction) const {
    String Sql;
    for (size_t I = 0; I < FSetup.OrderColumns.size(); ++I) {
        size_t Column = static_cast<size_t>(FSetup.OrderColumns[I]);
        Sql += (I == 0 ? " ORDER BY " : ", ");
        Sql += FQuoted[Column];
        if (Direction == dBackward)
            Sql += " DESC";
    }
    return Sql;
}

String TTableCursor::WhereClause(const TConditions& Conditions, int& ParamNo) const {
    // Conditions mark their parameters with ParamMark, which no quoted name can hold;
    // the engine numbers its placeholders in the order they appear.
    String Sql;
    for (size_t I = 0; I < Conditions.size(); ++I) {
        Sql += (I == 0 ? " WHERE " : " AND ");
        for (char Ch : Conditions[I].Sql) {
            if (Ch == ParamMark[0])
                Sql += FSetup.Connection->Placeholder(ParamNo++);
            else
                Sql += Ch;
        }
    }
    return Sql;
}

String TTableCursor::SelectSql(const TConditions& Conditions, TDirection Direction,
                               int& ParamNo) const {
    return "SELECT " + FSelectList + " FROM " + QuoteSqlName(FSetup.Table) +
           WhereClause(Conditions, ParamNo) + OrderBy(Direction);
}

std::vector<TTableCursor::TConditions> TTableCursor::SeekTerms(TDirection Direction,
                                                               const TRow& Key,
                                                               bool Inclusive) const {
    // The rows beyond Key in the order (o1, ..., on) are the union, over each position i,
    // of the rows equal to Key on o1..o(i-1) and beyond it on oi. Where nulls sort decides
    // what "beyond a null" is, so each term is a plain seek the engine can serve by index.
    const bool NullsFirst = FSetup.Connection->NullsSortFirst();
    const bool NullsAreBeyond = (Direction == dForward) != NullsFirst;
    if (OnlyLeadingOrderColumnMayBeNull())
        return LeadingNullSeekTerms(Direction, Key, Inclusive, NullsAreBeyond);
    // The records equal to Key on its first Count columns.
    auto EqualOnFirst = [&](size_t Count) {
        const auto Columns = FSetup.OrderColumns.begin();
        TConditions Conditions;
        AddKeyEquality(Conditions, std::vector<int>(Columns, Columns + static_cast<long>(Count)),
                       TRow(Key.begin(), Key.begin() + static_cast<long>(Count)));
        return Conditions;
    };
    std::vector<TConditions> Terms;
    if (Inclusive)
        Terms.push_back(EqualOnFirst(Key.size()));
    for (size_t I = Key.size(); I-- > 0;) {
        const TConditions Prefix = EqualOnFirst(I);
        const String& Column = FQuoted[static_cast<size_t>(FSetup.OrderColumns[I])];
        std::vector<TCondition> Beyond;
        if (Key[I].IsNull()) {
            if (!NullsAreBeyond)
                Beyond.push_back({Column + " IS NOT NULL", {}});
        } else {
            Beyond.push_back(
                {Column + (Direction == dForward ? " > " : " < ") + ParamMark, {Key[I]}});
            if (NullsAreBeyond && !IsNotNullColumn(FSetup.OrderColumns[I]))
                Beyond.push_back({Column + " IS NULL", {}});
        }
        for (const TCondition& B : Beyond) {
            TConditions Term = Prefix;
            Term.push_back(B);
            Terms.push_back(Term);
        }
    }
    return Terms;
}

bool TTableCursor::OnlyLeadingOrderColumnMayBeNull() const {
    for (size_t I = 1; I < FSetup.OrderColumns.size(); ++I)
        if (!IsNotNullColumn(FSetup.OrderColumns[I]))
            return false;
    return true;
}

String TTableCursor::RowValueBeyond(TDirection Direction, bool Inclusive, size_t From) const {
    String Columns, Marks;
    for (size_t I = From; I < FSetup.OrderColumns.size(); ++I) {
        Columns += (I == From ? "" : ", ") + FQuoted[static_cast<size_t>(FSetup.OrderColumns[I])];
        Marks += (I == From ? "" : ", ") + ParamMark;
    }
    String Op = Direction == dForward ? " >" : " <";
    Op += Inclusive ? "= " : " ";
    return "(" + Columns + ")" + Op + "(" + Marks + ")";
}

std::vector<TTableCursor::TConditions> TTableCursor::LeadingNullSeekTerms(
    TDirection Direction, const TRow& Key, bool Inclusive, bool NullsAreBeyond) const {
    // Only the leading column can be null: the records whose leading value is null lie
    // together at one end, and among the others (or among them) one row-value comparison
    // selects exactly those beyond Key. At most two seeks, in the order's own order.
    const String& Lead = FQuoted[static_cast<size_t>(FSetup.OrderColumns[0])];
    std::vector<TConditions> Terms;
    if (!Key[0].IsNull()) {
        Terms.push_back({{RowValueBeyond(Direction, Inclusive, 0), Key}});
        if (NullsAreBeyond)
            Terms.push_back({{Lead + " IS NULL", {}}});
        return Terms;
    }
    TConditions AmongNulls{{Lead + " IS NULL", {}}};
    if (Key.size() > 1)
        AmongNulls.push_back(
            {RowValueBeyond(Direction, Inclusive, 1), TRow(Key.begin() + 1, Key.end())});
    else if (!Inclusive)
        AmongNulls.clear();  // a null key of one column has nothing beyond it among nulls
    if (!AmongNulls.empty())
        Terms.push_back(AmongNulls);
    if (!NullsAreBeyond)
        Terms.push_back({{Lead + " IS NOT NULL", {}}});
    return Terms;
}

bool TTableCursor::RowValueSeekIsExact(TDirection Direction, const TRow& Key) const {
    for (const TValue& Value : Key)
        if (Value.IsNull())
            return false;
    // Rows null where they differ from Key are excluded; that is right when nulls lie
    // behind us, or when no order column can be null.
    if ((Direction == dForward) == FSetup.Connection->NullsSortFirst())
        return true;
    for (int Column : FSetup.OrderColumns)
        if (!IsNotNullColumn(Column))
            return false;
    return true;
}

int TTableCursor::NextWindowSize(TDirection Direction) {
    if (FWindowSize == 0 || Direction != FLastDirection)
        FWindowSize = FSetup.FirstWindow;
    else
        FWindowSize = std::min(FWindowSize * 2, FSetup.MaxWindow);
    FLastDirection = Direction;
    return FWindowSize;
}

TTableCursor::TFetched TTableCursor::Fetch(TDirection Direction, const TRow* Key, bool Inclusive) {
    if (Key == nullptr)
        FWindowSize = 0;  // a read from either end starts small
    const size_t WindowSize = static_cast<size_t>(NextWindowSize(Direction));
    if (Key != nullptr && !Inclusive && HeldReadStandsAt(Direction))
        return ReadOn(WindowSize);
    EndHeldRead();
    const TConditions Filter = FilterConditions();
    std::vector<TConditions> Terms;
    if (Key == nullptr) {
        Terms.push_back({});
    } else if (RowValueSeekIsExact(Direction, *Key) && !Filter.empty() && Key->size() > 1) {
        // A filter may hold the order's first column to a value, and an engine then seeks that
        // value alone and walks its records from the first: the records beyond the key with
        // the key's first value come first, then those beyond that value.
        const String& Lead = FQuoted[static_cast<size_t>(FSetup.OrderColumns[0])];
        Terms.push_back(
            {{Lead + " = " + ParamMark, {(*Key)[0]}},
             {RowValueBeyond(Direction, Inclusive, 1), TRow(Key->begin() + 1, Key->end())}});
        Terms.push_back(
            {{Lead + (Direction == dForward ? " > " : " < ") + ParamMark, {(*Key)[0]}}});
    } else if (RowValueSeekIsExact(Direction, *Key)) {
        // One seek on the whole key, which the engine serves from the order's index.
        Terms.push_back({{RowValueBeyond(Direction, Inclusive, 0), *Key}});
    } else {
        Terms = SeekTerms(Direction, *Key, Inclusive);
    }
    if (Terms.size() == 1) {
        // A read that the engine sorted before sorts every record beyond the key again for
        // each window: read on from one run of it instead.
        std::vector<TValue> Params;
        String Sql = TermSql(Direction, Filter, Terms[0], Params);
        if (FSortedReads.count(Sql) > 0)
            return StartHeldRead(Sql, Params, Direction, WindowSize);
    }
    return FetchTermsInTurn(Direction, Filter, Terms, WindowSize);
}

String TTableCursor::TermSql(TDirection Direction, const TConditions& Filter,
                             const TConditions& Term, std::vector<TValue>& Params) const {
    TConditions Conditions = Filter;
    Conditions.insert(Conditions.end(), Term.begin(), Term.end());
    std::vector<TValue> Own = ParamsOf(Conditions);
    Params.insert(Params.end(), Own.begin(), Own.end());
    int ParamNo = 1;
    return SelectSql(Conditions, Direction, ParamNo);
}

TTableCursor::TFetched TTableCursor::FetchTermsInTurn(TDirection Direction,
                                                      const TConditions& Filter,
                                                      const std::vector<TConditions>& Terms,
                                                      size_t WindowSize) {
    // SeekTerms gives the terms in the order's own order, so each can be read in turn, a
    // plain seek that the order's index serves, until the window is full: the first terms
    // usually fill it. One union of the terms would cost the engine more to plan and sort.
    const String Limit = " LIMIT " + std::to_string(WindowSize);
    TFetched Fetched;
    std::vector<TRow>& Rows = Fetched.Rows;
    for (const TConditions& Term : Terms) {
        std::vector<TValue> Params;
        String Sql = TermSql(Direction, Filter, Term, Params);
        bool Sorted = false;
        std::vector<TRow> Read;
        if (EngineSortedBefore(Sql + Limit)) {
            Read = Run(KeysFirstSql(Direction, Filter, Term, Limit), Params);
            Sorted = true;
        } else {
            Read = Run(Sql + Limit, Params, &Sorted);
        }
        for (TRow& Row : Read) {
            if (Rows.size() == WindowSize)
                break;
            Rows.push_back(std::move(Row));
        }
        if (Sorted && Terms.size() == 1)
            FSortedReads.insert(Sql);
        if (Rows.size() == WindowSize)
            break;
    }
    // A read given fewer rows than it asked for has read every record in its direction.
    Fetched.ReachesEnd = Rows.size() < WindowSize;
    if (Direction == dBackward)
        std::reverse(Rows.begin(), Rows.end());
    return Fetched;
}

bool TTableCursor::EngineSortedBefore(const String& Sql) const {
    // The connection keeps its statements between cursors, and a statement counts the
    // sorts of all its runs: a re-sort to an order seen before knows it at once.
    return !FSetup.IdentityColumns.empty() && FSetup.Connection->CachedStatement(Sql).SortsRows();
}

String TTableCursor::KeysFirstSql(TDirection Direction, const TConditions& Filter,
                                  const TConditions& Term, const String& Limit) const {
    // The engine sorts the identities alone, which an index usually holds with the order's
    // columns, and reads the table only for the window's own records; sorting whole records
    // would read every record selected from the table, and push the pages that other reads
    // need out of the connection's cache.
    String Keys;
    for (size_t I = 0; I < FSetup.IdentityColumns.size(); ++I)
        Keys += (I == 0 ? "" : ", ") + FQuoted[static_cast<size_t>(FSetup.IdentityColumns[I])];
    const String Identity = FSetup.IdentityColumns.size() > 1 ? "(" + Keys + ")" : Keys;
    TConditions Conditions = Filter;
    Conditions.insert(Conditions.end(), Term.begin(), Term.end());
    int ParamNo = 1;
    const String Table = QuoteSqlName(FSetup.Table);
    return "SELECT " + FSelectList + " FROM " + Table + " WHERE " + Identity + " IN (SELECT " +
           Keys + " FROM " + Table + WhereClause(Conditions, ParamNo) + OrderBy(Direction) + Limit +
           ")" + OrderBy(Direction);
}

bool TTableCursor::HeldReadStandsAt(TDirection Direction) {
    // The connection ends held reads before it changes the database.
    if (FHeld.Open && !FSetup.Connection->HoldsRead(*FHeld.Statement))
        FHeld.Open = false;
    return FHeld.Open && FHeld.Direction == Direction;
}

TTableCursor::TFetched TTableCursor::StartHeldRead(const String& Sql,
                                                   const std::vector<TValue>& Params,
                                                   TDirection Direction, size_t WindowSize) {
    if (!FHeld.Statement || FHeld.Sql != Sql) {
        FHeld.Statement = FSetup.Connection->Prepare(Sql);
        FHeld.Sql = Sql;
    }
    engine::Statement& Stmt = *FHeld.Statement;
    Stmt.Reset();
    for (size_t I = 0; I < Params.size(); ++I)
        Stmt.Bind(static_cast<int>(I) + 1, Params[I]);
    FHeld.Direction = Direction;
    FHeld.Open = true;
    FSetup.Connection->HoldRead(Stmt);
    return ReadOn(WindowSize);
}

TTableCursor::TFetched TTableCursor::ReadOn(size_t WindowSize) {
    const TDirection Direction = FHeld.Direction;
    engine::Statement& Stmt = *FHeld.Statement;
    TFetched Fetched;
    Fetched.FromHeldRead = true;
    try {
        while (Fetched.Rows.size() < WindowSize) {
            if (!Stmt.Step()) {
                // At the end the statement lets go of what it holds.
                Fetched.ReachesEnd = true;
                EndHeldRead();
                break;
            }
            Fetched.Rows.push_back(Stmt.Row());
        }
    } catch (...) {
        EndHeldRead();
        throw;
    }
    if (Direction == dBackward)
        std::reverse(Fetched.Rows.begin(), Fetched.Rows.end());
    return Fetched;
}

void TTableCursor::EndHeldRead() {
    if (!FHeld.Open)
        return;
    FHeld.Open = false;
    FSetup.Connection->LetGoRead(*FHeld.Statement);
}

std::vector<TRow> TTableCursor::Run(const String& Sql, const std::vector<TValue>& Params,
                                    bool* Sorted) {
    // Cursors of one connection share its prepared statements: a new cursor (a new order, a
    // refresh) finds its statements ready.
    engine::Statement& Stmt = FSetup.Connection->CachedStatement(Sql);
    std::vector<TRow> Rows;
    try {
        // Every statement of a table cursor is bounded: a window, a record, or a count.
        Stmt.SetFewRows();
        for (size_t I = 0; I < Params.size(); ++I)
            Stmt.Bind(static_cast<int>(I) + 1, Params[I]);
        while (Stmt.Step())
            Rows.push_back(Stmt.Row());
        if (Sorted != nullptr)
            *Sorted = Stmt.SortsRows();
        Stmt.Reset();
    } catch (...) {
        // A failed run may leave the shared statement half-read: the next caller prepares
        // it anew.
        FSetup.Connection->ForgetStatement(Sql);
        throw;
    }
    return Rows;
}

// ---- TAcceptingCursor ----

TAcceptingCursor::TAcceptingCursor(std::unique_ptr<TCursor> Records, std::function<bool()> Accepts)
    : FRecords(std::move(Records)), FAccepts(std::move(Accepts)) {}

bool TAcceptingCursor::FromEnd(bool (TCursor::*ToEnd)(), bool (TCursor::*Onwards)()) {
    TCursor& Records = *FRecords;
    String Start = FOnRecord ? Records.Identity() : String();
    bool Found = (Records.*ToEnd)();
    while (Found && !FAccepts())
        Found = (Records.*Onwards)();
    if (!Found && !Start.empty())
        Records.GotoIdentity(Start);
    FOnRecord = FOnRecord || Found;
    return Found;
}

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
    if (FRecords->GotoIdentity(Identity) && FAccepts()) {
        FOnRecord = true;
        return true;
    }
    if (!Start.empty())
        FRecords->GotoIdentity(Start);
    return false;
}

int64_t TAcceptingCursor::RecordCount() {
    String Start = FOnRecord ? FRecords->Identity() : String();
    int64_t Count = 0;
    for (bool On = FRecords->First(); On; On = FRecords->Next())
        Count += FAccepts() ? 1 : 0;
    if (!Start.empty())
        FRecords->GotoIdentity(Start);
    return Count;
}

// ---- TQueryCursor ----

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

const TRow& TQueryCursor::Current() const {
    return FWindow[static_cast<size_t>(FPosition - FWindowStart)];
}

void TQueryCursor::BindParams(engine::Statement& Statement) const {
    for (size_t I = 0; I < FParams.size(); ++I)
        Statement.Bind(static_cast<int>(I) + 1, FParams[I]);
}

void TQueryCursor::Restart() {
    // A reset statement has forgotten its parameters.
    FStatement->Reset();
    BindParams(*FStatement);
    FWindow.clear();
    FWindowStart = 0;
    FNextRow = 0;
    FExhausted = false;
}

bool TQueryCursor::ReadNext() {
    if (FExhausted)
        return false;
    if (!FStatement->Step()) {
        FExhausted = true;
        FKnownCount = FNextRow;
        FStatement->Reset();
        BindParams(*FStatement);
        return false;
    }
    FWindow.push_back(FStatement->Row());
    if (FWindow.size() > WindowSize) {
        FWindow.pop_front();
        ++FWindowStart;
    }
    ++FNextRow;
    return true;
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
    String Sql = FSql;
    while (!Sql.empty() && (Sql.back() == ';' || static_cast<unsigned char>(Sql.back()) <= 32))
        Sql.pop_back();
    std::unique_ptr<engine::Statement> Counter =
        FConnection->Prepare("SELECT COUNT(*) FROM (" + Sql + "\n) AS q");
    BindParams(*Counter);
    return Counter->Step() ? Counter->Column(0).Integer : 0;
}

}  // namespace platform
