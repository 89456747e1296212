// Filter conditions as SQL: a condition tree written for either engine, every value a bound
// parameter, in the forms the engine's indexes serve.
#include "platform/data/DBFilter.h"

#include "platform/core/LetterCase.h"
#include "platform/data/DBFilterComparisons.h"

#include <utility>

namespace platform {

namespace {

bool HasSmallLetter(const String& S) {
    for (char C : S)
        if (C >= 'a' && C <= 'z')
            return true;
    return false;
}

// Writes a condition tree as SQL for one engine, collecting the parameters.
class TSqlWriter {
  public:
    TSqlWriter(const TFilterFields& Fields, TDatabaseEngine Engine)
        : FFields(Fields), FPostgres(Engine == dePostgreSQL) {}

    TSqlCondition Write(const TFilterNode& Root) {
        FResult.Condition = Node(Root);
        return std::move(FResult);
    }

  private:
    String Node(const TFilterNode& N) {
        switch (N.Kind) {
            case TFilterNode::fnAnd:
            case TFilterNode::fnOr: {
                String Result;
                for (const TFilterNode& Child : N.Children) {
                    if (!Result.empty())
                        Result += N.Kind == TFilterNode::fnAnd ? " AND " : " OR ";
                    Result += "(" + Node(Child) + ")";
                }
                return Result;
            }
            case TFilterNode::fnNot:
                return "NOT (" + Node(N.Children[0]) + ")";
            case TFilterNode::fnCondition:
                break;
        }
        switch (N.Operator) {
            case fopIsNull:
                return Column(N.Left) + " IS NULL";
            case fopIsNotNull:
                return Column(N.Left) + " IS NOT NULL";
            case fopStartingWith:
                return StartingWith(N.Left, N.Right.Value.Text);
            case fopContaining:
                return Containing(N.Left, N.Right.Value.Text);
            case fopLike:
                return Like(N.Left, N.Right.Value.Text);
            default:
                return Comparison(N);
        }
    }

    String Comparison(const TFilterNode& N) {
        const String Op = String(" ") + ComparisonTexts[N.Operator] + " ";
        TValueClass Class = ClassOf(Type(N.Left));
        if (Class != vcText) {
            // Numbers, booleans, dates and times compare as their own types; UPPER changes
            // nothing of a date or a time.
            if (N.Right.IsField())
                return Column(N.Left) + Op + Column(N.Right);
            if (Class == vcBoolean && FPostgres)
                return Column(N.Left) + Op + Param(N.Right.Value, "::boolean");
            return Column(N.Left) + Op + Param(N.Right.Value);
        }
        if (N.Right.IsField())
            return Text(N.Left) + Op + Text(N.Right);
        const String& Value = N.Right.Value.Text;
        if (N.Operator == fopEqual && N.Left.Upper && IsPlainTextColumn(N.Left) && !Value.empty() &&
            !HasSmallLetter(Value) && IsAsciiText(Value)) {
            // The texts that are Value in capitals lie between Value and Value in small
            // letters: a range that an index on the column serves before the test.
            return WideBound(Column(N.Left) + " >= " + TextParam(Value)) + " AND " +
                   WideBound(Column(N.Left) + " <= " + TextParam(LowerCase(Value))) + " AND " +
                   Text(N.Left, true) + " = " + TextParam(Value);
        }
        // Equal or not to an ASCII text is the same by a to z upper-cased as by every letter.
        const bool AToZ =
            IsAsciiText(Value) && (N.Operator == fopEqual || N.Operator == fopNotEqual);
        return Text(N.Left, AToZ) + Op + ValueParam(N.Left, Value);
    }

    String StartingWith(const TFilterOperand& Field, const String& Prefix) {
        if (Prefix.empty())
            return Column(Field) + " IS NOT NULL";
        if (!IsPlainTextColumn(Field) || (Field.Upper && HasSmallLetter(Prefix)))
            return PrefixTest(Field, Prefix);
        // Texts that begin with the prefix lie between the prefix and the prefix with its last
        // byte raised: a byte range that an index on the column serves. Kept case, the range
        // alone is exact. Upper-cased, the range is that of the prefix's ASCII head, from the
        // head to the head in small letters raised; letters beyond ASCII are left to the test.
        const String Head = Field.Upper ? AsciiHead(Prefix) : Prefix;
        if (Head.empty())
            return PrefixTest(Field, Prefix);
        String High = Field.Upper ? LowerCase(Head) : Head;
        auto Bound = [&](const String& Condition) {
            return Field.Upper ? WideBound(Condition) : Condition;
        };
        String Range = Bound(Column(Field) + " >= " + TextParam(Head));
        // The bound is raised only on a plain ASCII byte, so that it stays valid text.
        if (static_cast<unsigned char>(High.back()) >= 0x7F)
            return Range + " AND " + PrefixTest(Field, Prefix);
        High.back() = static_cast<char>(High.back() + 1);
        Range += " AND " + Bound(Column(Field) + " < " + TextParam(High));
        return Field.Upper ? Range + " AND " + PrefixTest(Field, Prefix) : Range;
    }

    // The field's text begins with Prefix, letter case kept.
    String PrefixTest(const TFilterOperand& Field, const String& Prefix) {
        if (FPostgres)
            return Text(Field, IsAsciiText(Prefix)) + " LIKE " +
                   ValueParam(Field, engine::LikeEscaped(Prefix) + "%") + PgEscape;
        return Text(Field, IsAsciiText(Prefix)) + " GLOB " +
               ValueParam(Field, engine::GlobEscaped(Prefix) + "*");
    }

    // The part is found in the field's text with the letters of both folded: on SQLite by
    // the platform's folding, on the server by ILIKE under a collation that knows them. No
    // letter beyond ASCII folds into ASCII, so an ASCII part needs a to z folded only, as
    // SQLite's LIKE and ILIKE under the "C" collation do, faster.
    String Containing(const TFilterOperand& Field, const String& Part) {
        if (FPostgres)
            return Column(Field) + "::text COLLATE " + engine::PostgresCollationFor(Part) +
                   " ILIKE " + TextParam("%" + engine::LikeEscaped(Part) + "%") + PgEscape;
        TFilterOperand Plain = Field;
        Plain.Upper = false;
        if (IsAsciiText(Part)) {
            // An escape clause costs the engine a little at every record it tests: it is
            // written only for a part that needs one.
            const String Escaped = engine::LikeEscaped(Part);
            return Text(Plain) + " LIKE " + TextParam("%" + Escaped + "%") +
                   (Escaped == Part ? "" : " ESCAPE '\\'");
        }
        return "instr(varn_fold(" + Text(Plain) + "), varn_fold(" + TextParam(Part) + ")) > 0";
    }

    String Like(const TFilterOperand& Field, const String& Pattern) {
        // LIKE of SQLite ignores case; GLOB, with the pattern rewritten, keeps it.
        if (FPostgres)
            return Text(Field, IsAsciiText(Pattern)) + " LIKE " + ValueParam(Field, Pattern) +
                   PgEscape;
        return Text(Field, IsAsciiText(Pattern)) + " GLOB " +
               ValueParam(Field, GlobOfLike(Pattern));
    }

    // A bound of a range that letter case widens ("SM" to "sn" holds far more texts than
    // those sought), told to SQLite's planner as hardly selective: it then seeks the index
    // only where the index's order serves the statement's order, and otherwise walks that
    // order testing each record, rather than sorting most of the table.
    String WideBound(const String& Condition) const {
        return FPostgres ? Condition : "likelihood(" + Condition + ", 0.9)";
    }

    // A LIKE pattern in the kept form as a GLOB pattern.
    static String GlobOfLike(const String& Pattern) {
        String Result;
        for (size_t I = 0; I < Pattern.size(); ++I) {
            char C = Pattern[I];
            if (C == '\\' && I + 1 < Pattern.size())
                Result += engine::GlobEscaped(String(1, Pattern[++I]));
            else if (C == '%')
                Result += '*';
            else if (C == '_')
                Result += '?';
            else
                Result += engine::GlobEscaped(String(1, C));
        }
        return Result;
    }

    TFieldType Type(const TFilterOperand& O) const {
        return FFields[static_cast<size_t>(O.Field)].DataType;
    }

    // A string column compares by bytes as it is; other columns are compared as their text.
    bool IsPlainTextColumn(const TFilterOperand& O) const { return Type(O) == ftString; }

    String Column(const TFilterOperand& O) const {
        return QuoteSqlName(FFields[static_cast<size_t>(O.Field)].Name);
    }

    // The field as text, upper-cased when the operand says so: by a to z only where AToZ
    // says that gives the same outcome, as when the text it meets (or matches) is ASCII,
    // since no letter beyond ASCII upper-cases into ASCII. The engines do that faster.
    String Text(const TFilterOperand& O, bool AToZ = false) const {
        String Result = Column(O);
        if (!IsPlainTextColumn(O))
            Result = FPostgres ? Result + "::text" : "CAST(" + Result + " AS TEXT)";
        if (!O.Upper)
            return Result;
        if (AToZ)
            return FPostgres ? "upper(" + Result + " COLLATE \"C\")" : "upper(" + Result + ")";
        return UpperText(Result);
    }

    // Text upper-cased by every letter: SQLite's upper() knows a to z only, and so does the
    // server's under the "C" collation. The server's result compares by bytes.
    String UpperText(const String& Expression) const {
        if (FPostgres)
            return "upper(" + Expression + " COLLATE " + engine::PostgresLetterCollation +
                   ") COLLATE \"C\"";
        return "varn_upper(" + Expression + ")";
    }

    String TextParam(const String& Text) { return Param(TValue::FromText(Text)); }

    // A text compared with Field. Beside an upper-cased field, a text with letters beyond
    // ASCII is upper-cased the same way, so that the engine's mapping meets itself (the
    // server upper-cases a sharp s as SS, which the platform cannot).
    String ValueParam(const TFilterOperand& Field, const String& Text) {
        if (Field.Upper && !IsAsciiText(Text))
            return UpperText(FPostgres ? TextParam(Text) + "::text" : TextParam(Text));
        return TextParam(Text);
    }

    // A parameter; Cast is the server's type of it, where the column's would not do.
    String Param(const TValue& Value, const char* Cast = nullptr) {
        FResult.Params.push_back(Value);
        String Mark(1, SqlParamMark);
        if (Cast != nullptr)
            return Mark + Cast;
        // The server would take a bare parameter as the column's type: a smallint column
        // could not hold every integer, an integer column no fraction.
        if (FPostgres && Value.Kind == TValue::vkInteger)
            return Mark + "::bigint";
        if (FPostgres && Value.Kind == TValue::vkFloat)
            return Mark + "::float8";
        return Mark;
    }

    static constexpr const char* PgEscape = " ESCAPE E'\\\\'";

    const TFilterFields& FFields;
    bool FPostgres;
    TSqlCondition FResult;
};

}  // namespace

String TSqlCondition::WithPlaceholders(TDatabaseEngine Engine, int FirstParam) const {
    return ReplaceParamMarks(Condition, Engine, FirstParam);
}

TSqlCondition TFilter::ToSql(TDatabaseEngine Engine) const {
    return FRoot ? TSqlWriter(FFields, Engine).Write(*FRoot) : TSqlCondition();
}

}  // namespace platform
