// Filter conditions as text: the tokenizer and parser of filter texts, and the printer that
// writes a condition tree back as text.
#include "platform/data/DBFilter.h"

#include "platform/core/LetterCase.h"
#include "platform/data/DBFilterComparisons.h"

#include <charconv>
#include <cmath>

namespace platform {

// Sorts field types into the value classes the parser checks operands against. Numeric types come
// from IsNumericFieldType, so any type that function counts as numeric is a number here too.
TValueClass ClassOf(TFieldType Type) {
    if (IsNumericFieldType(Type))
        return vcNumber;
    switch (Type) {
        case ftBoolean:
            return vcBoolean;
        case ftDate:
            return vcDate;
        case ftTime:
            return vcTime;
        case ftDateTime:
            return vcDateTime;
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
        case ftGraphic:
            return vcBinary;
        default:  // strings, memos and unknown types
            return vcText;
    }
}

namespace {

// Dates and times are matched by text operators on their ISO text.
bool HasText(TValueClass Class) {
    // Text, date, time and date-and-time classes pass, so LIKE, STARTING WITH, CONTAINING, UPPER
    // and a trailing star work on dates as on text.
    return Class != vcNumber && Class != vcBoolean && Class != vcBinary;
}

String OperatorText(TFilterOperator Op) {
    switch (Op) {
        case fopStartingWith:
            return "STARTING WITH";
        case fopContaining:
            return "CONTAINING";
        case fopLike:
            return "LIKE";
        case fopIsNull:
            return "IS NULL";
        case fopIsNotNull:
            return "IS NOT NULL";
        default:
            // Comparison operators take their text from ComparisonTexts, indexed by the operator;
            // ParseCondition searches the same table when reading.
            return ComparisonTexts[Op];
    }
}

// A word in this list is never read as a plain field name, and the printer brackets any field
// named like one, e.g. a field called Like prints as [Like].
const char* const Keywords[] = {"AND",      "OR",   "NOT",        "IS",    "NULL", "LIKE",
                                "STARTING", "WITH", "CONTAINING", "UPPER", "TRUE", "FALSE"};

bool IsKeyword(const String& Word) {
    // The word is upper-cased before matching, so and, And and AND are all keywords.
    String Upper = UpperCase(Word);
    for (const char* K : Keywords)
        if (Upper == K)
            return true;
    return false;
}

bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}

bool IsNameStart(char C) {
    // Only ASCII letters and the underscore start a name, so "2x" is the number 2 followed by the
    // word x.
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsNamePart(char C) {
    return IsNameStart(C) || IsDigit(C);
}

// ---- Tokens ----

struct TToken {
    enum TKind : uint8_t {
        tkEnd,
        tkWord,
        tkBracketName,
        tkText,
        tkNumber,
        tkOperator,
        tkOpen,
        tkClose,
        tkInvalid
    };
    TKind Kind = tkEnd;
    size_t Position = 0;  // 0-based offset of the token's first character
    String Text;          // word, name in brackets, literal body as written, number, operator
};

[[noreturn]] void FailAt(const String& What, size_t Position, const String& Text) {
    // The position is reported 1-based by adding 1 to the 0-based offset, and the whole filter
    // text is quoted after it.
    throw EDatabaseError("Filter expression: " + What + " at position " +
                         IntToStr(static_cast<int64_t>(Position) + 1) + ": '" + Text + "'");
}

// Skips digits from From on; gives the position after them.
size_t SkipDigits(const String& S, size_t From) {
    // Unlike the field helper of the same name, this gives the position after the digits rather
    // than a count.
    while (From < S.size() && IsDigit(S[From]))
        ++From;
    return From;
}

// The end of a number [+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)? that begins at
// From, or From when none begins there.
size_t NumberEnd(const String& S, size_t From) {
    size_t At = From;
    // The sign is part of the number only if digits or a point with digits follow; otherwise From
    // comes back, and a lone '-' becomes an invalid token.
    if (At < S.size() && (S[At] == '+' || S[At] == '-'))
        ++At;
    size_t Digits = SkipDigits(S, At);
    // Whole says whether digits came before any point, so "5." is a number.
    bool Whole = Digits > At;
    At = Digits;
    if (At < S.size() && S[At] == '.') {
        size_t Fraction = SkipDigits(S, At + 1);
        // A point with no digits on either side ends no number, so "." alone falls through to an
        // invalid token.
        if (!Whole && Fraction == At + 1)
            return From;
        At = Fraction;
    } else if (!Whole) {
        return From;
    }
    if (At < S.size() && (S[At] == 'e' || S[At] == 'E')) {
        size_t Exponent = At + 1;
        if (Exponent < S.size() && (S[Exponent] == '+' || S[Exponent] == '-'))
            ++Exponent;
        size_t End = SkipDigits(S, Exponent);
        // An e with no digits after it is left out, so "1e" is the number 1 followed by the word
        // e.
        if (End > Exponent)
            At = End;
    }
    return At;
}

// Splits Text into tokens. A quoted value or a bracketed name that does not close fails here.
std::vector<TToken> Tokenize(const String& Text) {
    // The list always ends with one tkEnd token at the end of the text, so the parser can peek
    // without a bounds check.
    std::vector<TToken> Tokens;
    size_t At = 0;
    while (true) {
        // Every byte up to 32 counts as a blank: spaces, tabs, line ends and other control
        // characters.
        while (At < Text.size() && static_cast<unsigned char>(Text[At]) <= 32)
            ++At;
        TToken Token;
        Token.Position = At;
        if (At == Text.size()) {
            Tokens.push_back(Token);
            return Tokens;
        }
        char C = Text[At];
        if (C == '\'') {
            // A backslash and the character after it are a pair, so "\'" does not close.
            size_t End = At + 1;
            // E.g. 'it\'s' runs to the last apostrophe. The body keeps its backslashes, for
            // DecodeText or DecodePattern to read later.
            while (End < Text.size() && Text[End] != '\'')
                End += Text[End] == '\\' ? 2 : 1;
            // An unclosed value, or one where a closing backslash steps past the end, fails at the
            // position just after the text.
            if (End >= Text.size())
                FailAt("expected a closing apostrophe", Text.size(), Text);
            Token.Kind = TToken::tkText;
            Token.Text = Text.substr(At + 1, End - At - 1);
            At = End + 1;
        } else if (C == '[') {
            // A bracketed name ends at the first ']' and has no escape, so it cannot contain ']'.
            // Its body is kept as written, blanks included.
            size_t End = Text.find(']', At);
            if (End == String::npos)
                FailAt("expected ']'", Text.size(), Text);
            Token.Kind = TToken::tkBracketName;
            Token.Text = Text.substr(At + 1, End - At - 1);
            At = End + 1;
        } else if (IsNameStart(C)) {
            size_t End = At;
            while (End < Text.size() && IsNamePart(Text[End]))
                ++End;
            Token.Kind = TToken::tkWord;
            Token.Text = Text.substr(At, End - At);
            At = End;
        } else if (size_t End = NumberEnd(Text, At); End > At) {
            Token.Kind = TToken::tkNumber;
            Token.Text = Text.substr(At, End - At);
            At = End;
        } else if (C == '(' || C == ')') {
            Token.Kind = C == '(' ? TToken::tkOpen : TToken::tkClose;
            Token.Text = String(1, C);
            ++At;
        } else if (C == '<' || C == '>' || C == '=') {
            size_t Length = 1;
            if (At + 1 < Text.size()) {
                char Next = Text[At + 1];
                // Only <=, <> and >= join two characters, so "==" or "=<" become two tokens, and
                // the parser then refuses the second one.
                if ((C == '<' && (Next == '=' || Next == '>')) || (C == '>' && Next == '='))
                    Length = 2;
            }
            Token.Kind = TToken::tkOperator;
            Token.Text = Text.substr(At, Length);
            At += Length;
        } else {
            // Any other character becomes tkInvalid, which fails only where the parser reaches it,
            // with the message naming what it expected there.
            Token.Kind = TToken::tkInvalid;
            Token.Text = String(1, C);
            ++At;
        }
        Tokens.push_back(Token);
    }
}

// ---- Quoted values ----

// The text of a quoted value's body: a backslash before an apostrophe, a backslash or a star
// stands for that character, before anything else for itself. EndsWithStar tells whether the
// text ends in a star that no backslash escaped.
String DecodeText(const String& Body, bool& EndsWithStar) {
    String Result;
    EndsWithStar = false;
    for (size_t I = 0; I < Body.size(); ++I) {
        char C = Body[I];
        if (C == '\\' && I + 1 < Body.size()) {
            char Next = Body[I + 1];
            if (Next == '\'' || Next == '\\' || Next == '*') {
                Result += Next;
                ++I;
                // An escaped star does not set EndsWithStar, so 'ab\*' is the exact text ab*,
                // while 'ab*' marks a prefix.
                EndsWithStar = false;
                continue;
            }
        }
        Result += C;
        EndsWithStar = C == '*';
    }
    return Result;
}

// A LIKE pattern's body in the kept form: every escaped character that would be special
// ("%", "_", "\", the apostrophe) keeps its backslash, other escapes are dropped.
String DecodePattern(const String& Body) {
    // E.g. 50\% keeps its backslash to mark the percent sign as escaped, while \x becomes x.
    String Result;
    for (size_t I = 0; I < Body.size(); ++I) {
        char C = Body[I];
        if (C == '\\' && I + 1 < Body.size()) {
            char Next = Body[++I];
            if (Next == '%' || Next == '_' || Next == '\\' || Next == '\'')
                Result += '\\';
            Result += Next;
        } else {
            Result += C;
        }
    }
    return Result;
}

// The quoted form of a text that DecodeText reads back; a last star is escaped where it
// would mean "begins with".
String QuoteText(const String& S, bool EscapeLastStar) {
    String Result = "'";
    // Each apostrophe and backslash gets a backslash, so DecodeText reads back the same text.
    for (char C : S) {
        if (C == '\'' || C == '\\')
            Result += '\\';
        Result += C;
    }
    // The star is the last character so far, so the backslash goes at size - 1. The text ab*
    // becomes 'ab\*', which reads back as an equality with ab*, not as STARTING WITH ab.
    if (EscapeLastStar && !S.empty() && S.back() == '*')
        Result.insert(Result.size() - 1, 1, '\\');
    return Result + "'";
}

// ---- Dates and times ----

bool ReadDigits(const String& S, size_t At, size_t Count, int& Value) {
    // Reads at a fixed offset without moving it, and the callers pass each part's offset.
    if (At + Count > S.size())
        return false;
    Value = 0;
    for (size_t I = At; I < At + Count; ++I) {
        if (!IsDigit(S[I]))
            return false;
        Value = Value * 10 + (S[I] - '0');
    }
    return true;
}

bool IsDate(const String& S) {
    int Year = 0, Month = 0, Day = 0;
    // Only the exact ten-character form YYYY-MM-DD passes, so a one-digit month or day fails.
    if (S.size() != 10 || S[4] != '-' || S[7] != '-' || !ReadDigits(S, 0, 4, Year) ||
        !ReadDigits(S, 5, 2, Month) || !ReadDigits(S, 8, 2, Day))
        return false;
    static const int DaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    if (Month < 1 || Month > 12)
        return false;
    // February gets a 29th day in leap years: divisible by 4 but not by 100, or divisible by 400.
    int Days = DaysIn[Month - 1] + (Month == 2 && Leap ? 1 : 0);
    return Day >= 1 && Day <= Days;
}

// "HH:MM" or "HH:MM:SS" as "HH:MM:SS"; empty when S is no time.
String NormalTime(const String& S) {
    int Hour = 0, Minute = 0, Second = 0;
    // Only five or eight characters are accepted, so fractions of seconds and zones are refused.
    if ((S.size() != 5 && S.size() != 8) || S[2] != ':' || !ReadDigits(S, 0, 2, Hour) ||
        !ReadDigits(S, 3, 2, Minute))
        return "";
    if (S.size() == 8 && (S[5] != ':' || !ReadDigits(S, 6, 2, Second)))
        return "";
    if (Hour > 23 || Minute > 59 || Second > 59)
        return "";
    // E.g. 09:30 becomes 09:30:00, so the stored text has one form whatever was written.
    return S.size() == 5 ? S + ":00" : S;
}

// A date, a date and a time, as "YYYY-MM-DD HH:MM:SS"; empty when S is neither.
String NormalDateTime(const String& S) {
    // A date alone gets midnight. Otherwise only a single space may separate the date from an
    // HH:MM or HH:MM:SS time, so a T between them fails.
    if (S.size() < 10 || !IsDate(S.substr(0, 10)))
        return "";
    if (S.size() == 10)
        return S + " 00:00:00";
    String Time = S[10] == ' ' ? NormalTime(S.substr(11)) : "";
    return Time.empty() ? "" : S.substr(0, 11) + Time;
}

// ---- Parser ----

// The deepest nesting a filter text may have: parentheses, NOT and UPPER each open a level.
// Filters nest a few levels; a deeper text is refused where it opens one level too many, so
// nothing that reads, prints or translates a filter goes deeper.
constexpr int MaxNesting = 64;

class TParser {
  public:
    // FText and FFields are references, so the parser must not outlive what it was given. The
    // whole text is tokenized at construction, so an unclosed quote or bracket fails before any
    // parsing.
    TParser(const String& Text, const TFilterFields& Fields, TFilterOptions Options)
        : FText(Text), FFields(Fields), FOptions(Options), FTokens(Tokenize(Text)) {}

    std::optional<TFilterNode> Parse() {
        // Blank or empty text gives no condition rather than an error.
        if (Peek().Kind == TToken::tkEnd)
            return std::nullopt;
        TFilterNode Root = ParseOr();
        // Parsing stops at the first token that cannot continue a condition, and anything left
        // over, such as a stray ')', is reported here.
        if (Peek().Kind != TToken::tkEnd)
            Expected(Peek().Kind == TToken::tkClose ? "AND, OR or the end (a ')' too many)"
                                                    : "AND, OR or the end");
        return Root;
    }

  private:
    // FAt never passes the tkEnd token: every token is consumed only after its kind or word was
    // checked, and no check accepts tkEnd.
    const TToken& Peek() const { return FTokens[FAt]; }
    const TToken& Take() { return FTokens[FAt++]; }
    bool PeekWord(const char* Keyword) const {
        return Peek().Kind == TToken::tkWord && UpperCase(Peek().Text) == Keyword;
    }
    [[noreturn]] void Fail(const String& What, size_t Position) const {
        FailAt(What, Position, FText);
    }
    [[noreturn]] void Expected(const String& What) const {
        Fail("expected " + What, Peek().Position);
    }
    void Expect(TToken::TKind Kind, const char* What) {
        if (Peek().Kind != Kind)
            Expected(What);
        ++FAt;
    }
    void ExpectWord(const char* Keyword) {
        if (!PeekWord(Keyword))
            Expected(Keyword);
        ++FAt;
    }

    // A chain of Kind: children of the same kind, also in parentheses, join the chain.
    static TFilterNode Chain(TFilterNode::TKind Kind, std::vector<TFilterNode> Parts) {
        // E.g. (a AND b) AND c gives one AND with children a, b and c. An OR inside an AND stays a
        // single child, keeping its grouping.
        TFilterNode Node;
        Node.Kind = Kind;
        for (TFilterNode& Part : Parts) {
            if (Part.Kind == Kind)
                for (TFilterNode& Child : Part.Children)
                    Node.Children.push_back(std::move(Child));
            else
                Node.Children.push_back(std::move(Part));
        }
        return Node;
    }

    // OR binds loosest, and its parts are AND chains of NOT and primary terms, so a OR b AND c
    // means a OR (b AND c).
    TFilterNode ParseOr() {
        std::vector<TFilterNode> Parts;
        Parts.push_back(ParseAnd());
        while (PeekWord("OR")) {
            ++FAt;
            Parts.push_back(ParseAnd());
        }
        // A single part is returned as itself, so every chain built has at least two children.
        return Parts.size() == 1 ? std::move(Parts[0]) : Chain(TFilterNode::fnOr, std::move(Parts));
    }

    TFilterNode ParseAnd() {
        std::vector<TFilterNode> Parts;
        Parts.push_back(ParseNot());
        while (PeekWord("AND")) {
            ++FAt;
            Parts.push_back(ParseNot());
        }
        return Parts.size() == 1 ? std::move(Parts[0])
                                 : Chain(TFilterNode::fnAnd, std::move(Parts));
    }

    // Holds one level of nesting open for its scope; the level past the limit fails at the
    // token that opens it.
    class TNestingLevel {
      public:
        explicit TNestingLevel(TParser& Parser) : FParser(Parser) {
            // The check runs before the opening token is consumed, so the error points at that
            // '(', NOT or UPPER. A failing constructor never increments, so the count stays
            // balanced.
            if (FParser.FNesting == MaxNesting)
                FParser.Fail("nested deeper than " + std::to_string(MaxNesting) + " levels",
                             FParser.Peek().Position);
            ++FParser.FNesting;
        }
        ~TNestingLevel() { --FParser.FNesting; }
        TNestingLevel(const TNestingLevel&) = delete;
        TNestingLevel& operator=(const TNestingLevel&) = delete;

      private:
        TParser& FParser;
    };

    TFilterNode ParseNot() {
        if (!PeekWord("NOT"))
            return ParsePrimary();
        // NOT covers only the next NOT or primary term, so NOT a AND b means (NOT a) AND b, and
        // NOT NOT a nests two levels.
        TNestingLevel Level(*this);
        ++FAt;
        TFilterNode Node;
        Node.Kind = TFilterNode::fnNot;
        Node.Children.push_back(ParseNot());
        return Node;
    }

    TFilterNode ParsePrimary() {
        if (Peek().Kind != TToken::tkOpen)
            return ParseCondition();
        // The inner node is returned without a wrapper, so parentheses leave only the grouping
        // they forced, and Chain folds a bracketed AND into a surrounding AND.
        TNestingLevel Level(*this);
        ++FAt;
        TFilterNode Inner = ParseOr();
        Expect(TToken::tkClose, "')'");
        return Inner;
    }

    TFilterNode ParseCondition() {
        TFilterNode Node;
        // The left side is always a field or UPPER of one, so 5 = Qty fails with "expected a field
        // name".
        Node.Left = ParseFieldTerm("a field name");
        TValueClass Class = ClassOf(FieldType(Node.Left));
        // Op stays valid while FAt moves, because the token vector does not change after
        // tokenizing.
        const TToken& Op = Peek();
        if (Op.Kind == TToken::tkOperator) {
            ++FAt;
            for (int I = 0; I <= fopNotEqual; ++I)
                if (Op.Text == ComparisonTexts[I])
                    Node.Operator = static_cast<TFilterOperator>(I);
            ParseComparedSide(Node, Class);
        } else if (PeekWord("IS")) {
            ++FAt;
            Node.Operator = fopIsNull;
            if (PeekWord("NOT")) {
                ++FAt;
                Node.Operator = fopIsNotNull;
            }
            // IS must be followed by NULL or NOT NULL, so IS TRUE fails here.
            ExpectWord("NULL");
        } else if (PeekWord("LIKE") || PeekWord("STARTING") || PeekWord("CONTAINING")) {
            size_t At = Op.Position;
            Node.Operator = PeekWord("LIKE")       ? fopLike
                            : PeekWord("STARTING") ? fopStartingWith
                                                   : fopContaining;
            ++FAt;
            // STARTING must be followed by WITH, and the right side of these operators must be one
            // quoted value, not a field or a number.
            if (Node.Operator == fopStartingWith)
                ExpectWord("WITH");
            if (!HasText(Class))
                Fail("field '" + FieldName(Node.Left) + "' is not text", At);
            if (Peek().Kind != TToken::tkText)
                Expected("a quoted value");
            const String& Body = Take().Text;
            bool EndsWithStar = false;
            // A LIKE body keeps its special escapes. The other operators use DecodeText and ignore
            // its star flag, so a trailing star after STARTING WITH or CONTAINING stays part of
            // the value.
            Node.Right.Value = TValue::FromText(
                Node.Operator == fopLike ? DecodePattern(Body) : DecodeText(Body, EndsWithStar));
        } else {
            Expected("an operator");
        }
        // Case folding runs last, on the finished node, so it sees an operator that a trailing
        // star has turned into STARTING WITH.
        IgnoreCaseIfAsked(Node, Class);
        return Node;
    }

    // The value or field after a comparison operator, checked against the left field.
    void ParseComparedSide(TFilterNode& Node, TValueClass Class) {
        const TToken& Token = Peek();
        size_t At = Token.Position;
        // A binary field fails before its right side is read, whatever that side is.
        if (Class == vcBinary)
            Fail("field '" + FieldName(Node.Left) + "' cannot be compared", At);
        if (PeekWord("TRUE") || PeekWord("FALSE")) {
            if (Class != vcBoolean)
                WrongValue(Node.Left, Class, At);
            // TRUE and FALSE become 1 and 0, the same integers ValueOfText stores for a boolean
            // field.
            Node.Right.Value = TValue::FromInteger(PeekWord("TRUE") ? 1 : 0);
            ++FAt;
        } else if (Token.Kind == TToken::tkWord || Token.Kind == TToken::tkBracketName) {
            Node.Right = ParseFieldTerm("a value");
            // Two fields compare only within one value class, e.g. an integer field with a float
            // field but not with a text field.
            if (ClassOf(FieldType(Node.Right)) != Class)
                Fail("field '" + FieldName(Node.Left) + "' cannot be compared with field '" +
                         FieldName(Node.Right) + "'",
                     At);
        } else if (Token.Kind == TToken::tkNumber) {
            // A bare number is accepted only for numeric fields, so a date field compared with 5
            // fails.
            if (Class != vcNumber)
                WrongValue(Node.Left, Class, At);
            Node.Right.Value = NumberValue(Take());
        } else if (Token.Kind == TToken::tkText) {
            bool EndsWithStar = false;
            String Text = DecodeText(Take().Text, EndsWithStar);
            // E.g. Name = 'ab*' becomes Name STARTING WITH 'ab'. With foNoPartialCompare, or an
            // escaped star as in 'ab\*', it stays an equality that includes the star.
            if (Node.Operator == fopEqual && EndsWithStar && HasText(Class) &&
                !FOptions.Contains(foNoPartialCompare)) {
                Node.Operator = fopStartingWith;
                Text.pop_back();
            } else {
                // Every other quoted value is checked against the field's class, and dates and
                // times are stored in their full form.
                Text = TypedText(Text, Node.Left, Class, At);
            }
            Node.Right.Value = TValue::FromText(Text);
        } else {
            Expected("a value");
        }
    }

    // A quoted value for a field of Class, dates and times in their full form.
    String TypedText(const String& Text, const TFilterOperand& Field, TValueClass Class,
                     size_t At) const {
        String Typed;
        switch (Class) {
            // Text returns at once, so an empty quoted value is valid for text fields but fails
            // for every other class, where empty means no value.
            case vcText:
                return Text;
            case vcDate:
                Typed = IsDate(Text) ? Text : "";
                break;
            case vcTime:
                Typed = NormalTime(Text);
                break;
            case vcDateTime:
                Typed = NormalDateTime(Text);
                break;
            default:
                break;
        }
        // Number, boolean and binary classes arrive here empty, so '5' for a numeric field or
        // 'TRUE' for a boolean fails; these take only bare forms.
        if (Typed.empty())
            WrongValue(Field, Class, At);
        return Typed;
    }

    [[noreturn]] void WrongValue(const TFilterOperand& Field, TValueClass Class, size_t At) const {
        // The table is indexed by Class, so its entries must follow the order of the TValueClass
        // values.
        static const char* const Needs[] = {
            "a quoted text",     "a number",
            "TRUE or FALSE",     "a date 'YYYY-MM-DD'",
            "a time 'HH:MM:SS'", "a date and time 'YYYY-MM-DD HH:MM:SS'",
            "no value"};
        Fail("field '" + FieldName(Field) + "' needs " + Needs[Class], At);
    }

    TValue NumberValue(const TToken& Token) const {
        const String& S = Token.Text;
        // std::from_chars accepts a leading minus but not a plus, so a plus is skipped first, and
        // "+5" reads as 5.
        size_t Start = S[0] == '+' ? 1 : 0;
        const char* First = S.data() + Start;
        const char* Last = S.data() + S.size();
        // Without a point or exponent, the text is tried as an int64 first. One too large for
        // that, such as twenty nines, falls through and becomes a double.
        if (S.find_first_of(".eE") == String::npos) {
            int64_t Integer = 0;
            if (std::from_chars(First, Last, Integer).ec == std::errc())
                return TValue::FromInteger(Integer);
        }
        double Float = 0;
        auto [End, Error] = std::from_chars(First, Last, Float);
        // Fails on a float out of range, such as 1e999, on a non-finite result, and on text
        // from_chars leaves unread.
        if (Error != std::errc() || End != Last || !std::isfinite(Float))
            Fail("a number out of range", Token.Position);
        return TValue::FromFloat(Float);
    }

    // A field, or UPPER of one; What names what was expected when there is none.
    TFilterOperand ParseFieldTerm(const char* What) {
        const TToken& Token = Peek();
        // UPPER opens a nesting level and may wrap another UPPER, but only around a field of a
        // text-like class. The error points at the word UPPER.
        if (PeekWord("UPPER")) {
            TNestingLevel Level(*this);
            ++FAt;
            Expect(TToken::tkOpen, "'('");
            TFilterOperand Operand = ParseFieldTerm("a field name");
            Expect(TToken::tkClose, "')'");
            if (!HasText(ClassOf(FieldType(Operand))))
                Fail("field '" + FieldName(Operand) + "' is not text", Token.Position);
            Operand.Upper = true;
            return Operand;
        }
        // A keyword cannot be a plain field name, so a field named Not must be written [Not]; a
        // bracketed name may be any text.
        bool Plain = Token.Kind == TToken::tkWord && !IsKeyword(Token.Text);
        if (!Plain && Token.Kind != TToken::tkBracketName)
            Expected(What);
        ++FAt;
        TFilterOperand Operand;
        // Fields are compared in order with SameText and the first match wins. An unknown name
        // fails at its own position.
        Operand.Field = FindField(Token.Text);
        if (Operand.Field < 0)
            Fail("unknown field '" + Token.Text + "'", Token.Position);
        return Operand;
    }

    int FindField(const String& Name) const {
        for (size_t I = 0; I < FFields.size(); ++I)
            if (SameText(FFields[I].Name, Name))
                return static_cast<int>(I);
        return -1;
    }

    TFieldType FieldType(const TFilterOperand& Operand) const {
        // Operand.Field is never negative here, because ParseFieldTerm fails on an unknown name
        // before returning an operand.
        return FFields[static_cast<size_t>(Operand.Field)].DataType;
    }
    const String& FieldName(const TFilterOperand& Operand) const {
        return FFields[static_cast<size_t>(Operand.Field)].Name;
    }

    // With foCaseInsensitive a text condition compares both sides upper-cased, by the code
    // page's letters; CONTAINING
    // ignores case by itself, and dates and times have no letters to fold.
    void IgnoreCaseIfAsked(TFilterNode& Node, TValueClass Class) const {
        // IS NULL and IS NOT NULL are skipped by taking every operator from fopIsNull on, the same
        // cut the printer uses. A value is upper-cased once, so Name = 'Abc' is kept and printed
        // as UPPER(Name) = 'ABC'.
        if (!FOptions.Contains(foCaseInsensitive) || Class != vcText ||
            Node.Operator == fopContaining || Node.Operator >= fopIsNull)
            return;
        Node.Left.Upper = true;
        if (Node.Right.IsField())
            Node.Right.Upper = true;
        else
            Node.Right.Value.Text = UpperCaseLetters(Node.Right.Value.Text);
    }

    const String& FText;
    const TFilterFields& FFields;
    TFilterOptions FOptions;
    std::vector<TToken> FTokens;
    size_t FAt = 0;
    int FNesting = 0;  // levels open where the parser reads
};

// ---- Printer ----

class TPrinter {
  public:
    explicit TPrinter(const TFilterFields& Fields) : FFields(Fields) {}

    // Writes the tree back in the parser's own syntax and adds parentheses only where grouping
    // needs them.
    String Node(const TFilterNode& N) const {
        switch (N.Kind) {
            case TFilterNode::fnAnd:
            case TFilterNode::fnOr: {
                const char* Link = N.Kind == TFilterNode::fnAnd ? " AND " : " OR ";
                String Result;
                for (size_t I = 0; I < N.Children.size(); ++I) {
                    const TFilterNode& Child = N.Children[I];
                    // AND binds closer than OR: only an OR inside an AND needs parentheses.
                    bool Enclose = N.Kind == TFilterNode::fnAnd && Child.Kind == TFilterNode::fnOr;
                    // E.g. an AND of (a OR b) and c prints as (a OR b) AND c, while an OR whose
                    // child is an AND prints without parentheses.
                    Result += (I == 0 ? "" : Link) + Enclosed(Child, Enclose);
                }
                return Result;
            }
            case TFilterNode::fnNot: {
                const TFilterNode& Child = N.Children[0];
                // NOT binds tighter than AND and OR, so those children get parentheses, while a
                // condition or another NOT follows bare, as in NOT NOT x.
                bool Enclose = Child.Kind == TFilterNode::fnAnd || Child.Kind == TFilterNode::fnOr;
                return "NOT " + Enclosed(Child, Enclose);
            }
            case TFilterNode::fnCondition:
                break;
        }
        // IS NULL and IS NOT NULL print no right side; every other operator does.
        String Result = Operand(N.Left) + " " + OperatorText(N.Operator);
        if (N.Operator < fopIsNull)
            Result += " " + Right(N);
        return Result;
    }

  private:
    String Enclosed(const TFilterNode& N, bool Enclose) const {
        return Enclose ? "(" + Node(N) + ")" : Node(N);
    }

    String Operand(const TFilterOperand& O) const {
        const String& Name = FFields[static_cast<size_t>(O.Field)].Name;
        // A name that is a plain identifier and not a keyword prints bare. Any other, such as one
        // with a blank, goes in brackets, which the tokenizer reads back as one name.
        String Written =
            engine::IsPlainIdentifier(Name) && !IsKeyword(Name) ? Name : "[" + Name + "]";
        return O.Upper ? "UPPER(" + Written + ")" : Written;
    }

    String Right(const TFilterNode& N) const {
        if (N.Right.IsField())
            return Operand(N.Right);
        const TValue& V = N.Right.Value;
        switch (V.Kind) {
            case TValue::vkInteger:
                // A boolean field's 1 or 0 prints as TRUE or FALSE, the words the parser turns
                // into those integers.
                if (FFields[static_cast<size_t>(N.Left.Field)].DataType == ftBoolean)
                    return V.Integer != 0 ? "TRUE" : "FALSE";
                return std::to_string(V.Integer);
            case TValue::vkFloat: {
                // to_chars with no format gives the shortest text that reads back as the same
                // double, e.g. 3.0 gives "3", which then gets ".0".
                char Buffer[40];
                String Text(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, V.Float).ptr);
                // A float keeps a point or an exponent, so that it reads back as a float.
                if (Text.find_first_of(".e") == String::npos)
                    Text += ".0";
                return Text;
            }
            default:
                // A LIKE pattern kept its escapes in DecodePattern, so it is written as stored and
                // not escaped again.
                if (N.Operator == fopLike)
                    return "'" + V.Text + "'";
                // Other text is escaped, and for equality a last star gets a backslash, so it
                // reads back as a star and not as STARTING WITH.
                return QuoteText(V.Text, N.Operator == fopEqual);
        }
    }

    const TFilterFields& FFields;
};

}  // namespace

TFilter TFilter::Parse(const String& Text, const TFilterFields& Fields, TFilterOptions Options) {
    TFilter Filter;
    // The parser is a temporary, so its references to Text and Fields end with this statement.
    Filter.FRoot = TParser(Text, Fields, Options).Parse();
    // The fields are kept with the filter because the tree refers to them by index, and Print
    // needs their names and types.
    Filter.FFields = Fields;
    return Filter;
}

String TFilter::Print() const {
    // A filter with no condition, as from blank text, prints as an empty string.
    return FRoot ? TPrinter(FFields).Node(*FRoot) : String();
}

}  // namespace platform
