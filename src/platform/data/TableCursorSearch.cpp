// The table cursor's searches (Locate, Lookup): the first record in the order that matches,
// sought through the order's index where the engine can.
#include "platform/data/TableCursor.h"

#include "platform/core/LetterCase.h"
#include "platform/data/CaseSpellings.h"

#include <utility>

namespace platform {

std::optional<bool> TTableCursor::Locate(const std::vector<int>& Columns,
                                         const std::vector<String>& Values, bool CaseInsensitive,
                                         bool PartialKey) {
    // An ASCII prefix is spelled in ASCII only (no other letter folds into ASCII), so its
    // spellings can be sought one by one in an index that orders bytes.
    if (PartialKey && CaseInsensitive && SearchesFirstFreeOrderColumn(Columns) &&
        IsTextColumn(Columns[0]) && TextOrderOf(Columns[0]) != engine::toOther &&
        !Values[0].empty() && IsAsciiText(Values[0]))
        return ShowFound(SeekPrefixInAnyCase(Columns[0], Values[0]));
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
    return ShowFound(FindAround(SearchesFirstFreeOrderColumn(Columns)
                                    ? FirstByLeadingValueRun(Columns[0], Conditions)
                                    : FirstRun(Conditions)));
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

TTableCursor::TFoundAround TTableCursor::SeekPrefixInAnyCase(int Column, const String& Prefix) {
    // Texts that begin with the prefix in any letter case lie in one byte range per spelling
    // of it (BENS, BENs, ..., bens), which the order's index holds apart. A seek from the
    // smallest spelling finds the first text at or after it: either it begins with a
    // spelling, and is the first match, or it tells the next spelling that can hold one, so
    // that the spellings the index shows absent cost no seek of their own.
    // A far server is asked for every spelling at once, with the records about the one found:
    // one round trip, however many spellings are absent.
    const bool Far =
        FSetup.Connection->RunsTogetherAtOnce() && FSetup.Connection->RoundTripsAreSlow();
    if (Far)
        if (std::optional<engine::TStatementRun> Find = FirstOfAnySpellingRun(Column, Prefix))
            return FindAround(*Find);
    const String Condition = FQuoted[static_cast<size_t>(Column)] + " >= " + ParamMark;
    auto IsMatch = [&](const TRow& Row) {
        return BeginsWithSpelling(Row[static_cast<size_t>(Column)].Text, Prefix);
    };
    // Otherwise each seek is one plain statement, which reads the records wanted after the
    // one found with it: they are those from the spelling on, in the order (an engine that
    // reads rows as they are stepped to reads none of them for a spelling that is absent).
    auto Seek = [&](const TConditions& Conditions) {
        if (Far)
            return FindAround(FirstByLeadingValueRun(Column, Conditions));
        TFoundAround Found;
        if (FReadAhead == 0) {
            Found.Rows = RunMarked(FirstByLeadingValueRun(Column, Conditions));
            return Found;
        }
        int ParamNo = 1;
        Found.Rows = RunFirstThenOn(SelectSql(Conditions, dForward, ParamNo) + " LIMIT " +
                                        std::to_string(1 + FReadAhead),
                                    ParamsOf(Conditions), IsMatch);
        return Found;
    };
    String Spelling = UpperCase(Prefix);
    for (;;) {
        TConditions Conditions = FilterConditions();
        Conditions.push_back({Condition, {TValue::FromText(Spelling)}});
        TFoundAround Found = Seek(Conditions);
        if (Found.Rows.empty())
            return Found;
        if (IsMatch(Found.Rows[0]))
            return Found;
        const TValue& Value = Found.Rows[0][static_cast<size_t>(Column)];
        std::optional<String> Next = SpellingAfter(Prefix, Value.Text);
        // Each seek must move on; an order that does not follow the bytes (a collation of
        // its own) ends the search rather than repeat it.
        if (!Next || *Next <= Spelling)
            return {};
        Spelling = std::move(*Next);
    }
}

std::optional<engine::TStatementRun> TTableCursor::FirstOfAnySpellingRun(
    int Column, const String& Prefix) const {
    // Each spelling of the prefix's head is a byte range of the column's index, whose
    // smallest value is read from the index alone; the smallest of those is the smallest
    // matching value. The head is the prefix up to six letters (64 spellings); a longer
    // prefix's rest is tested within the head's ranges.
    if (TextOrderOf(Column) != engine::toBytes)
        return std::nullopt;
    const String Head = HeadOfAtMostSpellings(Prefix, 64);
    // The ranges end at the head with its last byte raised, a plain ASCII byte.
    if (Head.empty() || static_cast<unsigned char>(Head.back()) >= 0x7F)
        return std::nullopt;
    // The spellings are rows of a list, each range sought by one statement the engine plans
    // once: a statement of its own per spelling would cost more to plan than to run.
    const String& Name = FQuoted[static_cast<size_t>(Column)];
    const String Table = QuoteSqlName(FSetup.Table);
    TConditions Spellings(1);
    for (const String& Spelling : SpellingsOf(Head)) {
        String High = Spelling;
        High.back() = static_cast<char>(High.back() + 1);
        Spellings[0].Sql += String(Spellings[0].Sql.empty() ? "" : ", ") + "(" + ParamMark +
                            ", " + ParamMark + ")";
        Spellings[0].Params.push_back(TValue::FromText(Spelling));
        Spellings[0].Params.push_back(TValue::FromText(High));
    }
    TConditions Range = FilterConditions();
    Range.push_back({Name + " >= varn_spellings.low AND " + Name + " < varn_spellings.high", {}});
    if (Head.size() < Prefix.size())
        Range.push_back({FSetup.Connection->PrefixCondition(Name, ParamMark, Prefix, true),
                         {TValue::FromText(FSetup.Connection->PrefixPattern(Prefix, true))}});
    const String Smallest = "SELECT varn_first." + Name + " FROM (VALUES " + Spellings[0].Sql +
                            ") AS varn_spellings(low, high) CROSS JOIN LATERAL (SELECT " + Name +
                            " FROM " + Table + MarkedWhere(Range) + " ORDER BY " + Name +
                            " LIMIT 1) AS varn_first ORDER BY varn_first." + Name + " LIMIT 1";
    const TConditions Outer = FilterConditions();
    engine::TStatementRun Run;
    Run.Sql = "SELECT " + FSelectList + " FROM " + Table + MarkedWhere(Outer) +
              (Outer.empty() ? " WHERE " : " AND ") + Name + " = (" + Smallest + ")" +
              OrderBy(dForward) + " LIMIT 1";
    Run.Params = ParamsOf(Outer);
    for (const TConditions* Part : {&Spellings, &Range})
        for (TValue& Value : ParamsOf(*Part))
            Run.Params.push_back(std::move(Value));
    return Run;
}

engine::TStatementRun TTableCursor::FirstByLeadingValueRun(int Column,
                                                           const TConditions& Conditions) const {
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
    String Smallest = "SELECT " + Name + " FROM " + Table + MarkedWhere(Conditions) +
                      " ORDER BY " + Name + " LIMIT 1";
    engine::TStatementRun Run;
    Run.Sql = "SELECT " + FSelectList + " FROM " + Table + MarkedWhere(Outer) +
              (Outer.empty() ? " WHERE " : " AND ") + Name + " = (" + Smallest + ")" +
              OrderBy(dForward) + " LIMIT 1";
    Run.Params = ParamsOf(Outer);
    for (TValue& Value : ParamsOf(Conditions))
        Run.Params.push_back(std::move(Value));
    return Run;
}

std::vector<TRow> TTableCursor::RunFirstThenOn(const String& Sql,
                                               const std::vector<TValue>& Params,
                                               const std::function<bool(const TRow&)>& ReadsOn) {
    engine::Statement& Stmt = FSetup.Connection->CachedStatement(Sql);
    std::vector<TRow> Rows;
    try {
        Stmt.SetFewRows();
        for (size_t I = 0; I < Params.size(); ++I)
            Stmt.Bind(static_cast<int>(I) + 1, Params[I]);
        if (Stmt.Step()) {
            Rows.push_back(Stmt.Row());
            if (ReadsOn(Rows[0]))
                while (Stmt.Step())
                    Rows.push_back(Stmt.Row());
        }
        Stmt.Reset();
    } catch (...) {
        // A failed run may leave the shared statement half-read.
        FSetup.Connection->ForgetStatement(Sql);
        throw;
    }
    return Rows;
}

std::optional<std::optional<TRow>> TTableCursor::Lookup(const std::vector<int>& KeyColumns,
                                                        const std::vector<TValue>& KeyValues,
                                                        const std::vector<int>& ResultColumns) {
    TConditions Conditions = FilterConditions();
    AddKeyEquality(Conditions, KeyColumns, KeyValues);
    std::vector<TRow> Rows = RunMarked(FirstRun(Conditions));
    if (Rows.empty())
        return std::optional<TRow>();
    TRow Result;
    for (int C : ResultColumns)
        Result.push_back(Rows[0][static_cast<size_t>(C)]);
    return std::optional<TRow>(std::move(Result));
}

}  // namespace platform
