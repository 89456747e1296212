// The table cursor's moves and reads: the window, the seek terms that read on beyond it, the
// statements that read the terms, and the read held open across windows.
#include "platform/data/TableCursor.h"

#include "platform/data/BookmarkCodec.h"

#include <algorithm>
#include <utility>

namespace platform {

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
    // A record sought is a new place: the reads about it start small again.
    FWindowSize = 0;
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
    if (FSpareFirst && FSpareWrites == FSetup.Connection->Writes()) {
        // The first window read with the cursor's first reads, as a new order is often
        // followed by a move to its first record.
        TFetched Fetched = std::move(*FSpareFirst);
        FSpareFirst.reset();
        FWindowSize = FSetup.FirstWindow;
        FLastDirection = dForward;
        EndHeldRead();
        return ShowFetched(std::move(Fetched), dForward, true);
    }
    return ShowFetched(Fetch(dForward, nullptr, false), dForward, true);
}

bool TTableCursor::Last() {
    if (FSpareLast && FSpareWrites == FSetup.Connection->Writes()) {
        TFetched Fetched = std::move(*std::exchange(FSpareLast, std::nullopt));
        FWindowSize = FSetup.FirstWindow;
        FLastDirection = dBackward;
        EndHeldRead();
        return ShowFetched(std::move(Fetched), dBackward, true);
    }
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
            if (FSetup.Connection->RunsTogetherAtOnce() && !FSpareStart)
                ReadFirstWindows(&*Start);
            TFetched Fetched;
            if (FSpareStart)
                Fetched = std::move(*std::exchange(FSpareStart, std::nullopt));
            else
                Fetched = Fetch(dForward, &Key, true);
            if (!Fetched.Rows.empty() && IsTheRecord(Fetched.Rows[0]))
                return ShowFetched(std::move(Fetched), dForward, false);
            // Not in its place: the read of the record by its identity that went with the
            // windows tells whether the cursor has it at all (a filter may leave it out).
            if (std::exchange(FSpareStartAbsent, false))
                return false;
        }
    }
    std::vector<TValue> Values = DecodeValues(Identity);
    if (Values.size() != FSetup.IdentityColumns.size())
        throw EDatabaseError("Invalid bookmark");
    TConditions Conditions = FilterConditions();
    AddKeyEquality(Conditions, FSetup.IdentityColumns, Values);
    return ShowFound(FindAround(FirstRun(Conditions)));
}

int64_t TTableCursor::RecordCount() {
    TConditions Conditions = FilterConditions();
    int ParamNo = 1;
    String Sql =
        "SELECT COUNT(*) FROM " + QuoteSqlName(FSetup.Table) + WhereClause(Conditions, ParamNo);
    std::vector<TRow> Rows = Run(Sql, ParamsOf(Conditions));
    return Rows.empty() || Rows[0].empty() ? 0 : Rows[0][0].Integer;
}

engine::TStatementRun TTableCursor::FirstRun(const TConditions& Conditions) const {
    return {"SELECT " + FSelectList + " FROM " + QuoteSqlName(FSetup.Table) +
                MarkedWhere(Conditions) + OrderBy(dForward) + " LIMIT 1",
            ParamsOf(Conditions)};
}

String TTableCursor::MarkedWhere(const TConditions& Conditions) {
    String Sql;
    for (size_t I = 0; I < Conditions.size(); ++I)
        Sql += (I == 0 ? " WHERE " : " AND ") + Conditions[I].Sql;
    return Sql;
}

std::vector<TRow> TTableCursor::RunMarked(const engine::TStatementRun& Marked) {
    int Number = 1;
    return Run(ReplaceParamMarks(Marked.Sql, FSetup.Connection->Engine(), Number), Marked.Params);
}

// The key of the record a statement finds, as the statements sent with it see it: a
// parameter that stands for one of the key's values (never a value of the engine's: the
// server's text holds no zero byte) becomes a look at the record found.
namespace {

const String KeyMarkerText("\0varn-found-key-", 17);

}  // namespace

TRow TTableCursor::FoundKey() const {
    TRow Key;
    for (size_t I = 0; I < FSetup.OrderColumns.size(); ++I)
        Key.push_back(TValue::FromUnconvertedText(KeyMarkerText + std::to_string(I)));
    return Key;
}

TTableCursor::TConditions TTableCursor::OnFoundKey(const TConditions& Conditions) const {
    TConditions Result;
    for (const TCondition& Condition : Conditions) {
        TCondition& On = Result.emplace_back();
        On.OnBytes = Condition.OnBytes;
        size_t Param = 0;
        for (char C : Condition.Sql) {
            if (C != SqlParamMark) {
                On.Sql += C;
                continue;
            }
            const TValue& Value = Condition.Params[Param++];
            if (Value.Unconverted && Value.Text.compare(0, KeyMarkerText.size(), KeyMarkerText) == 0) {
                const size_t I = std::stoul(Value.Text.substr(KeyMarkerText.size()));
                On.Sql += "(SELECT " + FQuoted[static_cast<size_t>(FSetup.OrderColumns[I])] +
                          " FROM varn_found)";
            } else {
                On.Sql += C;
                On.Params.push_back(Value);
            }
        }
    }
    return Result;
}

std::vector<engine::TStatementRun> TTableCursor::RunsAroundFound(const engine::TStatementRun& Find,
                                                                TDirection Direction,
                                                                bool Inclusive,
                                                                size_t WindowSize) const {
    const TRow Key = FoundKey();
    const TConditions Filter = FilterConditions();
    const String Limit = " LIMIT " + std::to_string(WindowSize);
    std::vector<engine::TStatementRun> Runs;
    for (const TConditions& Term : TermsBeyond(Direction, &Key, Inclusive, Filter)) {
        TConditions Conditions = Filter;
        Conditions.insert(Conditions.end(), Term.begin(), Term.end());
        Conditions = OnFoundKey(Conditions);
        engine::TStatementRun& Run = Runs.emplace_back();
        int Number = 1;
        Run.Sql = ReplaceParamMarks("WITH varn_found AS (" + Find.Sql + ") SELECT " + FSelectList +
                                        " FROM " + QuoteSqlName(FSetup.Table) +
                                        MarkedWhere(Conditions) + OrderBy(Direction) + Limit,
                                    FSetup.Connection->Engine(), Number);
        Run.Params = Find.Params;
        for (TValue& Value : ParamsOf(Conditions))
            Run.Params.push_back(std::move(Value));
    }
    return Runs;
}

TTableCursor::TFoundAround TTableCursor::FindAround(const engine::TStatementRun& Find) {
    TFoundAround Found;
    if (!FSetup.Connection->RunsTogetherAtOnce()) {
        Found.Rows = RunMarked(Find);
        return Found;
    }
    // The record found and the windows before and after it, in one round trip: whoever
    // shows the record shows the records about it next.
    const size_t WindowSize = static_cast<size_t>(FSetup.FirstWindow);
    std::vector<engine::TStatementRun> Runs;
    int Number = 1;
    Runs.push_back({ReplaceParamMarks(Find.Sql, FSetup.Connection->Engine(), Number), Find.Params});
    std::vector<engine::TStatementRun> Before = RunsAroundFound(Find, dBackward, false, WindowSize);
    std::vector<engine::TStatementRun> After = RunsAroundFound(Find, dForward, false, WindowSize);
    Runs.insert(Runs.end(), Before.begin(), Before.end());
    Runs.insert(Runs.end(), After.begin(), After.end());
    std::vector<engine::TRunResult> Results = FSetup.Connection->RunTogether(Runs);
    Found.Rows = std::move(Results[0].Rows);
    // The windows were sought as from a key without nulls.
    bool KeyHasNull = false;
    if (!Found.Rows.empty())
        for (const TValue& Value : KeyOf(Found.Rows[0]))
            KeyHasNull = KeyHasNull || Value.IsNull();
    if (Found.Rows.empty() || KeyHasNull)
        return Found;
    Found.Before = GatherTerms(Results, 1, Before.size(), dBackward, WindowSize);
    Found.After = GatherTerms(Results, 1 + Before.size(), After.size(), dForward, WindowSize);
    return Found;
}

bool TTableCursor::ShowFound(TFoundAround Found) {
    if (Found.Rows.empty())
        return false;
    if (!Found.Before || !Found.After)
        return ShowWindow(std::move(Found.Rows), 0);
    EndHeldRead();
    FSpareFirst.reset();
    FSpareStart.reset();
    FWindow = std::move(Found.Before->Rows);
    FPosition = FWindow.size();
    FWindow.push_back(std::move(Found.Rows[0]));
    for (TRow& Row : Found.After->Rows)
        FWindow.push_back(std::move(Row));
    FEndBehind = Found.Before->ReachesEnd;
    FEndAhead = Found.After->ReachesEnd;
    FWindowSize = FSetup.FirstWindow;
    FLastDirection = dForward;
    return true;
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
    // The engine numbers its placeholders in the order they appear.
    const TDatabaseEngine Engine = FSetup.Connection->Engine();
    String Sql;
    for (size_t I = 0; I < Conditions.size(); ++I)
        Sql +=
            (I == 0 ? " WHERE " : " AND ") + ReplaceParamMarks(Conditions[I].Sql, Engine, ParamNo);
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
    FSpareFirst.reset();
    FSpareStart.reset();
    FSpareLast.reset();
    // A read from either end, or from a record sought, starts small: the window grows only
    // while the records are read on in one direction.
    if (Key == nullptr || Inclusive)
        FWindowSize = 0;
    const size_t WindowSize = static_cast<size_t>(NextWindowSize(Direction));
    if (Key != nullptr && !Inclusive && HeldReadStandsAt(Direction))
        return ReadOn(WindowSize);
    EndHeldRead();
    const TConditions Filter = FilterConditions();
    std::vector<TConditions> Terms = TermsBeyond(Direction, Key, Inclusive, Filter);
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

std::vector<TTableCursor::TConditions> TTableCursor::TermsBeyond(TDirection Direction,
                                                                 const TRow* Key, bool Inclusive,
                                                                 const TConditions& Filter) const {
    if (Key == nullptr)
        return {{}};
    if (RowValueSeekIsExact(Direction, *Key) && !Filter.empty() && Key->size() > 1) {
        // A filter may hold the order's first column to a value, and an engine then seeks that
        // value alone and walks its records from the first: the records beyond the key with
        // the key's first value come first, then those beyond that value.
        const String& Lead = FQuoted[static_cast<size_t>(FSetup.OrderColumns[0])];
        return {{{Lead + " = " + ParamMark, {(*Key)[0]}},
                 {RowValueBeyond(Direction, Inclusive, 1), TRow(Key->begin() + 1, Key->end())}},
                {{Lead + (Direction == dForward ? " > " : " < ") + ParamMark, {(*Key)[0]}}}};
    }
    // One seek on the whole key, which the engine serves from the order's index.
    if (RowValueSeekIsExact(Direction, *Key))
        return {{{RowValueBeyond(Direction, Inclusive, 0), *Key}}};
    return SeekTerms(Direction, *Key, Inclusive);
}

void TTableCursor::ReadFirstWindows(const TRow* StartRow) {
    // The window from the start row on (when there is one), the first window, and the start
    // row's record by its identity (to tell, where the window does not begin with it, whether
    // the cursor has it at all), together.
    EndHeldRead();
    FWindowSize = 0;
    const size_t WindowSize = static_cast<size_t>(NextWindowSize(dForward));
    const TConditions Filter = FilterConditions();
    std::vector<TConditions> StartTerms;
    std::optional<TRow> StartKey;
    if (StartRow != nullptr) {
        StartKey = KeyOf(*StartRow);
        StartTerms = TermsBeyond(dForward, &*StartKey, true, Filter);
    }
    std::vector<TConditions> Terms = StartTerms;
    Terms.push_back({});
    const String Limit = " LIMIT " + std::to_string(WindowSize);
    std::vector<engine::TStatementRun> Runs;
    for (const TConditions& Term : Terms) {
        engine::TStatementRun& Run = Runs.emplace_back();
        Run.Sql = TermSql(dForward, Filter, Term, Run.Params) + Limit;
    }
    if (StartRow != nullptr) {
        TConditions ByIdentity = Filter;
        std::vector<TValue> Identity;
        for (int C : FSetup.IdentityColumns)
            Identity.push_back((*StartRow)[static_cast<size_t>(C)]);
        AddKeyEquality(ByIdentity, FSetup.IdentityColumns, Identity);
        engine::TStatementRun Find = FirstRun(ByIdentity);
        int Number = 1;
        Find.Sql = ReplaceParamMarks(Find.Sql, FSetup.Connection->Engine(), Number);
        Runs.push_back(std::move(Find));
    }
    std::vector<engine::TRunResult> Results = FSetup.Connection->RunTogether(Runs);
    if (StartRow != nullptr) {
        FSpareStart = GatherTerms(Results, 0, StartTerms.size(), dForward, WindowSize);
        FSpareStartAbsent = Results.back().Rows.empty();
    }
    FSpareFirst = GatherTerms(Results, StartTerms.size(), 1, dForward, WindowSize);
    FSpareWrites = FSetup.Connection->Writes();
}

TTableCursor::TFetched TTableCursor::GatherTerms(std::vector<engine::TRunResult>& Results,
                                                 size_t From, size_t Count, TDirection Direction,
                                                 size_t WindowSize) {
    TFetched Fetched;
    for (size_t I = From; I < From + Count && Fetched.Rows.size() < WindowSize; ++I)
        for (TRow& Row : Results[I].Rows) {
            if (Fetched.Rows.size() == WindowSize)
                break;
            Fetched.Rows.push_back(std::move(Row));
        }
    // A read given fewer rows than it asked for has read every record in its direction.
    Fetched.ReachesEnd = Fetched.Rows.size() < WindowSize;
    if (Direction == dBackward)
        std::reverse(Fetched.Rows.begin(), Fetched.Rows.end());
    return Fetched;
}

bool TTableCursor::GotoRowOrAfter(const TRow& Row) {
    // The window from Row's key on begins with the record itself when the cursor has it,
    // else with the record after its place.
    TRow Key = KeyOf(Row);
    std::optional<TWrittenWindow> Written = std::exchange(FSetup.WrittenWindow, std::nullopt);
    if (Written && Written->Key == Key) {
        if (Written->Rows.empty()) {
            // No record follows the place: those before it are the last window.
            TFetched Last;
            Last.Rows = std::move(Written->Before);
            Last.ReachesEnd = Written->BeforeReachesEnd;
            FSpareLast = std::move(Last);
            FSpareWrites = FSetup.Connection->Writes();
            return false;
        }
        EndHeldRead();
        FWindowSize = FSetup.FirstWindow;
        FLastDirection = dForward;
        FWindow = std::move(Written->Before);
        FPosition = FWindow.size();
        for (TRow& Row : Written->Rows)
            FWindow.push_back(std::move(Row));
        FEndBehind = Written->BeforeReachesEnd;
        FEndAhead = Written->ReachesEnd;
        return true;
    }
    return ShowFetched(Fetch(dForward, &Key, true), dForward, false);
}

std::vector<engine::TStatementRun> TTableCursor::WindowFromRowRuns(const TRow& Row) const {
    const TRow Key = KeyOf(Row);
    const TConditions Filter = FilterConditions();
    const String Limit = " LIMIT " + std::to_string(FSetup.FirstWindow);
    std::vector<engine::TStatementRun> Runs;
    for (const TDirection Direction : {dForward, dBackward})
        for (const TConditions& Term : TermsBeyond(Direction, &Key, Direction == dForward, Filter)) {
            engine::TStatementRun& Run = Runs.emplace_back();
            Run.Sql = TermSql(Direction, Filter, Term, Run.Params) + Limit;
        }
    return Runs;
}

std::vector<engine::TStatementRun> TTableCursor::WindowFromIdentityRuns(
    const std::vector<TValue>& Identity) const {
    // The record is found by its identity alone: a record the write took out of the filter
    // is not in the window, which then begins after its place.
    TConditions Conditions;
    AddKeyEquality(Conditions, FSetup.IdentityColumns, Identity);
    return FoundThenWindowRuns(Conditions);
}

std::vector<engine::TStatementRun> TTableCursor::WindowFromInsertedRuns() const {
    if (FSetup.IdentityColumns.size() != 1)
        return {};
    const size_t Column = static_cast<size_t>(FSetup.IdentityColumns[0]);
    TCondition Given;
    const String Value =
        FSetup.Connection->ValueGivenByLastInsert(FSetup.Table, FSetup.Columns[Column], Given.Params);
    if (Value.empty())
        return {};
    Given.Sql = FQuoted[Column] + " = " + Value;
    return FoundThenWindowRuns({Given});
}

std::vector<engine::TStatementRun> TTableCursor::FoundThenWindowRuns(
    const TConditions& Conditions) const {
    // The record found comes first, so that the window is taken only when it is the
    // record written.
    const engine::TStatementRun Find = FirstRun(Conditions);
    int Number = 1;
    std::vector<engine::TStatementRun> Runs{
        {ReplaceParamMarks(Find.Sql, FSetup.Connection->Engine(), Number), Find.Params}};
    for (const TDirection Direction : {dForward, dBackward})
        for (engine::TStatementRun& Run :
             RunsAroundFound(Find, Direction, Direction == dForward,
                             static_cast<size_t>(FSetup.FirstWindow)))
            Runs.push_back(std::move(Run));
    return Runs;
}

std::optional<TWrittenWindow> TTableCursor::WrittenWindow(const TRow& Row,
                                                          std::vector<engine::TRunResult>& Results,
                                                          size_t From, size_t Count,
                                                          bool FromIdentity) const {
    TWrittenWindow Written;
    Written.Key = KeyOf(Row);
    if (FromIdentity) {
        // The window was sought from the record found, as from a key without nulls.
        const std::vector<TRow>& Found = Results[From].Rows;
        if (Found.size() != 1 || IdentityOf(Found[0]) != IdentityOf(Row) ||
            KeyOf(Found[0]) != Written.Key)
            return std::nullopt;
        for (const TValue& Value : Written.Key)
            if (Value.IsNull())
                return std::nullopt;
        ++From;
        --Count;
    }
    // The runs read the window from the record on, then the one before it.
    const TRow SoughtKey = FromIdentity ? FoundKey() : Written.Key;
    const size_t Forward = TermsBeyond(dForward, &SoughtKey, true, FilterConditions()).size();
    const size_t WindowSize = static_cast<size_t>(FSetup.FirstWindow);
    TFetched After = GatherTerms(Results, From, Forward, dForward, WindowSize);
    TFetched Before = GatherTerms(Results, From + Forward, Count - Forward, dBackward, WindowSize);
    Written.Rows = std::move(After.Rows);
    Written.ReachesEnd = After.ReachesEnd;
    Written.Before = std::move(Before.Rows);
    Written.BeforeReachesEnd = Before.ReachesEnd;
    return Written;
}

void TTableCursor::PrepareFirstRead() {
    // A server engine reads the first windows at once (a statement it refuses fails here):
    // the one from the start row, and the first, in one round trip.
    if (FSetup.Connection->RunsTogetherAtOnce()) {
        ReadFirstWindows(FSetup.StartRow ? &*FSetup.StartRow : nullptr);
        return;
    }
    // The statement of First: the first window of the records the filter selects. The
    // connection keeps it for the read.
    std::vector<TValue> Params;
    const String Sql = TermSql(dForward, FilterConditions(), {}, Params);
    FSetup.Connection->CachedStatement(Sql + " LIMIT " + std::to_string(FSetup.FirstWindow));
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
    if (Terms.size() > 1 && FSetup.Connection->RunsTogetherAtOnce()) {
        // A server reads every term at once: one round trip, however many terms.
        std::vector<engine::TStatementRun> Runs;
        for (const TConditions& Term : Terms) {
            engine::TStatementRun& Run = Runs.emplace_back();
            Run.Sql = TermSql(Direction, Filter, Term, Run.Params) + Limit;
        }
        std::vector<engine::TRunResult> Results = FSetup.Connection->RunTogether(Runs);
        return GatherTerms(Results, 0, Results.size(), Direction, WindowSize);
    }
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
    // Every statement of a table cursor is bounded: a window, a record, or a count.
    std::vector<engine::TRunResult> Results = FSetup.Connection->RunTogether({{Sql, Params}});
    if (Sorted != nullptr)
        *Sorted = Results[0].Sorted;
    return std::move(Results[0].Rows);
}

}  // namespace platform
