// The filter condition language: what each piece of it reads as, the errors of texts it
// cannot read, printing that reads back as the same tree, and the SQL of each engine run
// on a real SQLite file and the PostgreSQL test server, which must select the records each
// condition describes.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/data/DBFilter.h"
#include "support/TestDatabase.h"

using namespace platform;
using testing_support::TTestDatabase;
using testing_support::TTestEngine;

namespace {

// The field list every language test parses against: each field's type decides which values it
// takes and which operators apply, as the error cases show (Visits needs a number, Name a quoted
// text, Paid TRUE or FALSE, Picture no comparison at all), and "Last Name" holds a space, so it
// must be written in brackets.
const TFilterFields Fields = {
    {"Id", ftInteger},     {"Name", ftString},    {"City", ftString},    {"Last Name", ftString},
    {"Visits", ftInteger}, {"Small", ftSmallint}, {"Price", ftBCD},      {"Paid", ftBoolean},
    {"Born", ftDate},      {"At", ftTime},        {"Stamp", ftDateTime}, {"Notes", ftMemo},
    {"Picture", ftBlob},
};

// Parses Text and prints the tree back; the printed form is the canonical text that the print
// cases and the read-back tests compare against.
String Printed(const String& Text, TFilterOptions Options = {}) {
    return TFilter::Parse(Text, Fields, Options).Print();
}

// The message of the EDatabaseError that parsing Text throws; fails when none is thrown.
String ParseError(const String& Text) {
    // Only EDatabaseError is caught here, so any other exception escapes and fails the calling
    // test as an error, not as a wrong message.
    try {
        TFilter::Parse(Text, Fields);
    } catch (const EDatabaseError& E) {
        // The whole message is returned, so the cases check the description, the position and the
        // quoted text together.
        return E.Message();
    }
    // Reached only when Parse returned normally; ADD_FAILURE is nonfatal, so the remaining cases
    // still run, and the empty result also fails the caller's comparison.
    ADD_FAILURE() << "no EDatabaseError for " << Text;
    return "";
}

// One print case: the filter text, the options it is read under, and the canonical text it must
// print as.
struct TPrintCase {
    const char* Text;
    TFilterOptions Options;
    const char* Printed;
};

// ---- Reading and printing ----

TEST(FilterLanguage, EachPieceReadsAsItsCanonicalText) {
    // The C++ literals double every backslash, so "'a\\b'" is the filter text 'a\b' with one
    // backslash. The cases expect that a number too large for an integer becomes a float (the
    // twenty nines print as 1e+20), that a backslash before an ordinary letter prints doubled in a
    // plain value but is dropped inside LIKE, and that a doubled backslash before the final star
    // leaves the star active.
    const TPrintCase Cases[] = {
        // fields, plain and bracketed, in any letter case; keywords in any letter case
        {"Name = 'Smith'", {}, "Name = 'Smith'"},
        {"name='Smith'", {}, "Name = 'Smith'"},
        {"[Last Name] = 'x'", {}, "[Last Name] = 'x'"},
        {"[Name] <> 'x'", {}, "Name <> 'x'"},
        {"upper(name) starting with 'SM'", {}, "UPPER(Name) STARTING WITH 'SM'"},
        {"name is not null", {}, "Name IS NOT NULL"},
        {"[Last Name] IS NULL", {}, "[Last Name] IS NULL"},
        // the six comparisons
        {"Visits<1", {}, "Visits < 1"},
        {"Visits<=1", {}, "Visits <= 1"},
        {"Visits>=1", {}, "Visits >= 1"},
        {"Visits>1", {}, "Visits > 1"},
        {"Visits<>1", {}, "Visits <> 1"},
        // numbers: integers stay integers, anything with a point or exponent is a float
        {"Visits > +7", {}, "Visits > 7"},
        {"Visits > -3", {}, "Visits > -3"},
        {"Price > 1.50", {}, "Price > 1.5"},
        {"Price > 5.", {}, "Price > 5.0"},
        {"Price > .25", {}, "Price > 0.25"},
        {"Price > 2e3", {}, "Price > 2000.0"},
        {"Visits > 99999999999999999999", {}, "Visits > 1e+20"},
        {"Paid = true", {}, "Paid = TRUE"},
        {"Paid <> False", {}, "Paid <> FALSE"},
        // field against field
        {"Visits > Small", {}, "Visits > Small"},
        {"UPPER(Name) = UPPER([Last Name])", {}, "UPPER(Name) = UPPER([Last Name])"},
        // quoted values and their escapes
        {"Name = 'O\\'Brien'", {}, "Name = 'O\\'Brien'"},
        {"Name = 'a\\b'", {}, "Name = 'a\\\\b'"},
        {"Name = 'a\\\\b'", {}, "Name = 'a\\\\b'"},
        {"Name = 'x\\' OR 1=1 --'", {}, "Name = 'x\\' OR 1=1 --'"},
        {"Name = ''", {}, "Name = ''"},
        {"Name <> 'a*'", {}, "Name <> 'a*'"},
        // a star at the end of an "=" value: begins with, unless switched off or escaped
        {"Name = 'Sm*'", {}, "Name STARTING WITH 'Sm'"},
        {"UPPER(Name) = 'SM*'", {}, "UPPER(Name) STARTING WITH 'SM'"},
        {"Name = 'Sm*'", {foNoPartialCompare}, "Name = 'Sm\\*'"},
        {"Name = 'Sm\\*'", {}, "Name = 'Sm\\*'"},
        {"Name = 'a\\\\*'", {}, "Name STARTING WITH 'a\\\\'"},
        {"Name = '*'", {}, "Name STARTING WITH ''"},
        {"Born = '2020*'", {}, "Born STARTING WITH '2020'"},
        // LIKE keeps its wildcards and the escapes that matter
        {"Name LIKE '50\\%_'", {}, "Name LIKE '50\\%_'"},
        {"Name LIKE 'a\\bc'", {}, "Name LIKE 'abc'"},
        {"Name LIKE 'O\\'B%'", {}, "Name LIKE 'O\\'B%'"},
        {"Name LIKE 'a\\\\%'", {}, "Name LIKE 'a\\\\%'"},
        {"Name CONTAINING 'mit'", {}, "Name CONTAINING 'mit'"},
        {"Notes CONTAINING '50%'", {}, "Notes CONTAINING '50%'"},
        // ignoring case folds both sides of text comparisons, not CONTAINING or dates
        {"Name = 'smith'", {foCaseInsensitive}, "UPPER(Name) = 'SMITH'"},
        {"Name = 'sm*'", {foCaseInsensitive}, "UPPER(Name) STARTING WITH 'SM'"},
        {"Name LIKE 's\\%_'", {foCaseInsensitive}, "UPPER(Name) LIKE 'S\\%_'"},
        {"Name < City", {foCaseInsensitive}, "UPPER(Name) < UPPER(City)"},
        {"Name CONTAINING 'mit'", {foCaseInsensitive}, "Name CONTAINING 'mit'"},
        {"Born = '2020-01-05'", {foCaseInsensitive}, "Born = '2020-01-05'"},
        // dates and times in their full form
        {"Born = '2020-02-29'", {}, "Born = '2020-02-29'"},
        {"Stamp >= '2024-07-29'", {}, "Stamp >= '2024-07-29 00:00:00'"},
        {"Stamp < '2024-07-29 10:30'", {}, "Stamp < '2024-07-29 10:30:00'"},
        {"At < '10:30'", {}, "At < '10:30:00'"},
        {"UPPER(Born) = '2020-01-05'", {}, "UPPER(Born) = '2020-01-05'"},
        // AND binds closer than OR; chains of one kind are one node; NOT
        {"Visits = 1 OR Visits = 2 AND Paid = TRUE",
         {},
         "Visits = 1 OR Visits = 2 AND Paid = TRUE"},
        {"(Visits = 1 OR Visits = 2) AND Paid = TRUE",
         {},
         "(Visits = 1 OR Visits = 2) AND Paid = TRUE"},
        {"Visits = 1 AND (Visits = 2 AND (Visits = 3))",
         {},
         "Visits = 1 AND Visits = 2 AND Visits = 3"},
        {"not (Visits = 1 or Name is null)", {}, "NOT (Visits = 1 OR Name IS NULL)"},
        {"NOT NOT Visits = 1", {}, "NOT NOT Visits = 1"},
        {"((Visits = 1))", {}, "Visits = 1"},
        {"  \t\n", {}, ""},
        {"", {}, ""},
    };
    // The case text is streamed into each failure, so a mismatch names the input that caused it.
    for (const TPrintCase& Case : Cases)
        EXPECT_EQ(Printed(Case.Text, Case.Options), Case.Printed) << Case.Text;
}

// The tree keeps the kind of each value: 7 and 7.0 are different values, TRUE is stored as the
// integer 1, and text escapes are resolved. The filter text 'O\'B\\r\x' holds O'B\r\x: the escaped
// apostrophe and the doubled backslash each become one character, while the backslash before x
// stays.
TEST(FilterLanguage, ValuesKeepTheirTypeInTheTree) {
    TFilterNode Integer = TFilter::Parse("Visits > 7", Fields).Root();
    EXPECT_EQ(Integer.Right.Value, TValue::FromInteger(7));
    TFilterNode Float = TFilter::Parse("Visits > 7.0", Fields).Root();
    EXPECT_EQ(Float.Right.Value, TValue::FromFloat(7.0));
    TFilterNode Boolean = TFilter::Parse("Paid = TRUE", Fields).Root();
    EXPECT_EQ(Boolean.Right.Value, TValue::FromInteger(1));
    TFilterNode Text = TFilter::Parse("Name = 'O\\'B\\\\r\\x'", Fields).Root();
    EXPECT_EQ(Text.Right.Value, TValue::FromText("O'B\\r\\x"));
    // Whitespace alone reads as an empty filter whose SQL condition is empty; Select relies on
    // that to leave out the WHERE clause.
    EXPECT_TRUE(TFilter::Parse(" ", Fields).IsEmpty());
    EXPECT_TRUE(TFilter::Parse(" ", Fields).ToSql(deSQLite).Condition.empty());
}

// One error case: a text that must not parse and the exact message it must raise.
struct TErrorCase {
    const char* Text;
    const char* Message;
};

TEST(FilterLanguage, ErrorsNameThePositionAndWhatWasExpected) {
    // Positions count characters from 1 and point at the first character that cannot be read; at
    // the end of the text they point one past it. In "Name = AND", AND starts at position 8. A
    // doubled apostrophe is no escape: in "Name = 'x'' OR 1=1 --'" the value 'x' closes at
    // position 10, and the stray apostrophe at 11 is reported.
    const TErrorCase Cases[] = {
        {"Name = AND", "Filter expression: expected a value at position 8: 'Name = AND'"},
        {"Name = ", "Filter expression: expected a value at position 8: 'Name = '"},
        {"Name == 'a'", "Filter expression: expected a value at position 7: 'Name == 'a''"},
        {"Name ! 'a'", "Filter expression: expected an operator at position 6: 'Name ! 'a''"},
        {"Name", "Filter expression: expected an operator at position 5: 'Name'"},
        {"= 'a'", "Filter expression: expected a field name at position 1: '= 'a''"},
        {"Name = 'a' AND",
         "Filter expression: expected a field name at position 15: "
         "'Name = 'a' AND'"},
        {"Name = 'abc",
         "Filter expression: expected a closing apostrophe at position 12: "
         "'Name = 'abc'"},
        {"Name = 'ab\\'",
         "Filter expression: expected a closing apostrophe at position 13: "
         "'Name = 'ab\\''"},
        {"[Last Name = 'x'",
         "Filter expression: expected ']' at position 17: "
         "'[Last Name = 'x''"},
        {"(Name = 'a'", "Filter expression: expected ')' at position 12: '(Name = 'a''"},
        {"Name = 'a')",
         "Filter expression: expected AND, OR or the end (a ')' too many) at "
         "position 11: 'Name = 'a')'"},
        {"Name = 'a' City = 'b'",
         "Filter expression: expected AND, OR or the end at "
         "position 12: 'Name = 'a' City = 'b''"},
        {"Name STARTING 'a'",
         "Filter expression: expected WITH at position 15: "
         "'Name STARTING 'a''"},
        {"Name IS 'a'", "Filter expression: expected NULL at position 9: 'Name IS 'a''"},
        {"UPPER Name = 'a'",
         "Filter expression: expected '(' at position 7: "
         "'UPPER Name = 'a''"},
        {"UPPER(Name = 'a'",
         "Filter expression: expected ')' at position 12: "
         "'UPPER(Name = 'a''"},
        {"Name LIKE Name",
         "Filter expression: expected a quoted value at position 11: "
         "'Name LIKE Name'"},
        {"Nmae = 'a'", "Filter expression: unknown field 'Nmae' at position 1: 'Nmae = 'a''"},
        {"Name = [Last  Name]",
         "Filter expression: unknown field 'Last  Name' at position 8: "
         "'Name = [Last  Name]'"},
        {"Visits = 'abc'",
         "Filter expression: field 'Visits' needs a number at position 10: "
         "'Visits = 'abc''"},
        {"Visits = '10'",
         "Filter expression: field 'Visits' needs a number at position 10: "
         "'Visits = '10''"},
        {"Visits = TRUE",
         "Filter expression: field 'Visits' needs a number at position 10: "
         "'Visits = TRUE'"},
        {"Name = 12",
         "Filter expression: field 'Name' needs a quoted text at position 8: "
         "'Name = 12'"},
        {"Paid = 1",
         "Filter expression: field 'Paid' needs TRUE or FALSE at position 8: "
         "'Paid = 1'"},
        {"Born = '2021-02-29'",
         "Filter expression: field 'Born' needs a date 'YYYY-MM-DD' at "
         "position 8: 'Born = '2021-02-29''"},
        {"At = '24:00'",
         "Filter expression: field 'At' needs a time 'HH:MM:SS' at position 6: "
         "'At = '24:00''"},
        {"Stamp = '2024-07-29T10:00'",
         "Filter expression: field 'Stamp' needs a date and time "
         "'YYYY-MM-DD HH:MM:SS' at position 9: "
         "'Stamp = '2024-07-29T10:00''"},
        {"Visits LIKE '1%'",
         "Filter expression: field 'Visits' is not text at position 8: "
         "'Visits LIKE '1%''"},
        {"UPPER(Visits) = 1",
         "Filter expression: field 'Visits' is not text at position 1: "
         "'UPPER(Visits) = 1'"},
        {"Name > Visits",
         "Filter expression: field 'Name' cannot be compared with field "
         "'Visits' at position 8: 'Name > Visits'"},
        {"Picture = 'x'",
         "Filter expression: field 'Picture' cannot be compared at position "
         "11: 'Picture = 'x''"},
        {"Name = 'x'' OR 1=1 --'",
         "Filter expression: expected AND, OR or the end at "
         "position 11: 'Name = 'x'' OR 1=1 --''"},
        {"Visits > 1e999",
         "Filter expression: a number out of range at position 10: "
         "'Visits > 1e999'"},
    };
    // Each case reports its own text, so several wrong messages show up in one run.
    for (const TErrorCase& Case : Cases)
        EXPECT_EQ(ParseError(Case.Text), Case.Message) << Case.Text;
    // A blob can still be tested for null.
    EXPECT_EQ(Printed("Picture IS NOT NULL"), "Picture IS NOT NULL");
}

// Nesting is limited, so that no text can exhaust the machine's stack: the text that opens
// one level too many is named, whatever kind of level it opens.
TEST(FilterLanguage, NestingDeeperThanTheLimitFailsAtTheLevelTooMany) {
    // Concatenates Piece Times times; used to build texts nested to any depth.
    auto Repeat = [](const String& Piece, int Times) {
        String Result;
        for (int I = 0; I < Times; ++I)
            Result += Piece;
        return Result;
    };
    // One nesting shape: Open is repeated Times times around Inner, then Close the same number of
    // times, then Tail once.
    struct TCase {
        String Open, Inner, Close, Tail;
        int Levels;  // that one Open opens
    } Cases[] = {
        {"(", "Name = 'a'", ")", "", 1},
        {"NOT ", "Name = 'a'", "", "", 1},
        {"UPPER(", "Name", ")", " = 'A'", 1},
        {"(Id = 1 OR NOT ", "Name = 'a'", ")", "", 2},
    };
    // SCOPED_TRACE adds the opening piece to every failure inside the loop, so it shows which
    // shape broke.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Open);
        auto Nested = [&](int Times) {
            return Repeat(Case.Open, Times) + Case.Inner + Repeat(Case.Close, Times) + Case.Tail;
        };
        // Repetitions that fit within 64 levels. "(Id = 1 OR NOT " opens a parenthesis and a NOT,
        // so 32 fit; the 33rd repetition starts at 32 * 15 + 1 = 481, the position the message
        // must name.
        const int Fitting = 64 / Case.Levels;
        // Exactly at the limit both parsing and printing must succeed, so the limit is not one
        // level lower than the message says.
        EXPECT_NO_THROW(TFilter::Parse(Nested(Fitting), Fields).Print());
        // One repetition too many is the smallest failing depth; 10000 shows that the error names
        // the same position however far the text goes beyond the limit.
        for (int Times : {Fitting + 1, 10000}) {
            const String Text = Nested(Times);
            EXPECT_EQ(ParseError(Text),
                      "Filter expression: nested deeper than 64 levels at position " +
                          std::to_string(Fitting * Case.Open.size() + 1) + ": '" + Text + "'");
        }
    }
}

// ---- Printing reads back: random trees and mangled texts ----

class TRandomFilter {
  public:
    // A fixed seed makes every run generate the same texts, so a failing text can be reproduced.
    explicit TRandomFilter(unsigned Seed) : FRandom(Seed) {}

    // At depth 0 this always returns a condition; otherwise two picks in five give a condition,
    // one an AND, one a lowercase or, and one a NOT. Every AND or OR is bracketed, so the text's
    // grouping is always explicit, and Depth bounds how many connectives are nested.
    String Expression(int Depth) {
        int Pick = Depth <= 0 ? 0 : Below(5);
        if (Pick == 1 || Pick == 2) {
            String Link = Pick == 1 ? " AND " : " or ";
            return "(" + Expression(Depth - 1) + Link + Expression(Depth - 1) + ")";
        }
        if (Pick == 3)
            return "NOT " + Expression(Depth - 1);
        return Condition();
    }

    // Nine shapes of condition, each built to suit the field types in Fields, so every generated
    // text is meant to parse under any option set.
    String Condition() {
        switch (Below(9)) {
            case 0:
                return Field({"Visits", "Small", "Price"}) + " " + Comparison() + " " + Number();
            case 1:
                // Mixing TRUE and lowercase false also tests that keywords are read in any letter
                // case.
                return "Paid " + Comparison() + (Below(2) ? " TRUE" : " false");
            case 2:
                return TextField() + " " + Comparison() + " " + Quoted();
            case 3:
                return TextField() + (Below(2) ? " STARTING WITH " : " CONTAINING ") + Quoted();
            case 4:
                return TextField() + " LIKE " + Quoted();
            case 5:
                // Picture appears only here, because a blob may be tested for null but never
                // compared.
                return Field({"Name", "Visits", "Born", "[Last Name]", "Picture"}) +
                       (Below(2) ? " IS NULL" : " is not null");
            case 6:
                // Builds a date that always exists: month 1 to 9 and day 10 to 19.
                return "Born " + Comparison() + " '20" + Digit() + Digit() + "-0" +
                       String(1, static_cast<char>('1' + Below(9))) + "-1" + Digit() + "'";
            case 7:
                return TextField() + " " + Comparison() + " " + TextField();
            default:
                // A timestamp either as a date alone or with a time from 10:30 to 10:39.
                return "Stamp " + Comparison() + " '2024-07-29" +
                       (Below(2) ? "'" : " 10:3" + Digit() + "'");
        }
    }

    // Uniform in 0 to N - 1, so N must be at least 1; it is public because the tests also draw
    // option sets and cut positions from it.
    int Below(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }

  private:
    // Picks one of the given names with equal chance.
    String Field(std::initializer_list<const char*> Names) {
        std::vector<const char*> List(Names);
        return List[static_cast<size_t>(Below(static_cast<int>(List.size())))];
    }
    // One text field in three is wrapped in UPPER(...).
    String TextField() {
        String F = Field({"Name", "City", "[Last Name]", "Notes"});
        return Below(3) == 0 ? "UPPER(" + F + ")" : F;
    }
    String Comparison() {
        static const char* const Ops[] = {"<", "<=", "=", ">=", ">", "<>"};
        return Ops[Below(6)];
    }
    String Digit() { return String(1, static_cast<char>('0' + Below(10))); }
    // Signs, leading and trailing points, exponents, a value wider than 32 bits and negative zero,
    // each used against any of the three numeric fields.
    String Number() {
        static const char* const Numbers[] = {"0",  "-12", "+3",     "1.5",          ".25",
                                              "7.", "1e3", "2.5E-2", "123456789012", "-0.0"};
        return Numbers[Below(10)];
    }
    // Zero to five pieces, so the empty value occurs too; pieces include the LIKE wildcards, a
    // plain star, which at the end of an "=" value means begins with, and an escaped star, which
    // does not.
    String Quoted() {
        // Pieces of a quoted value's body, each whole: escapes never meet the closing quote.
        static const char* const Pieces[] = {"a",   "Z", "%", "_", "*",   "\\\\",
                                             "\\'", " ", "x", "?", "\\b", "\\*"};
        String Body;
        int Length = Below(6);
        for (int I = 0; I < Length; ++I)
            Body += Pieces[Below(12)];
        return "'" + Body + "'";
    }

    // The one generator every pick draws from, so the order of the calls decides the texts.
    std::mt19937 FRandom;
};

// Each of 3000 texts is read under one of four option sets, drawn from the same generator.
TEST(FilterLanguage, PrintedTextReadsBackAsTheSameTree) {
    const TFilterOptions OptionSets[] = {
        {}, {foCaseInsensitive}, {foNoPartialCompare}, {foCaseInsensitive, foNoPartialCompare}};
    TRandomFilter Random(20240729);
    for (int I = 0; I < 3000; ++I) {
        String Text = Random.Expression(3);
        TFilterOptions Options = OptionSets[Random.Below(4)];
        // Options act only at reading; after that, the tree and its printed text carry what they
        // did, for example UPPER(...) or STARTING WITH.
        TFilter Filter = TFilter::Parse(Text, Fields, Options);
        String Printed = Filter.Print();
        // Printed text reads back the same under its own options or none, whatever
        // foNoPartialCompare says.
        const TFilterOptions Others[] = {Options,
                                         Options - TFilterOptions{foNoPartialCompare},
                                         Options | TFilterOptions{foNoPartialCompare},
                                         {},
                                         {foNoPartialCompare}};
        // Reading back under the same options, with foNoPartialCompare switched either way, or
        // with no options at all must give the same tree. This holds only because printing writes
        // a begin-with as STARTING WITH and escapes a literal final star.
        for (TFilterOptions Other : Others) {
            TFilter Again = TFilter::Parse(Printed, Fields, Other);
            // The trees are compared, not only their texts; ASSERT stops at the first mismatch and
            // reports the generated and the printed text.
            ASSERT_EQ(Again.Root(), Filter.Root()) << Text << "\n" << Printed;
            ASSERT_EQ(Again.Print(), Printed);
        }
    }
}

// Shallower texts from another seed, cut in random ways: whatever the parser makes of them, it may
// only throw EDatabaseError.
TEST(FilterLanguage, MangledTextsFailOnlyWithDatabaseErrors) {
    TRandomFilter Random(7);
    int Failed = 0;
    for (int I = 0; I < 3000; ++I) {
        String Text = Random.Expression(2);
        // Cut, duplicate or drop a piece of a valid text.
        size_t At = static_cast<size_t>(Random.Below(static_cast<int>(Text.size()) + 1));
        size_t Length = static_cast<size_t>(Random.Below(4));
        switch (Random.Below(3)) {
            case 0:
                Text.erase(At, Length);
                break;
            case 1:
                // Doubles the up to three characters found at At.
                Text.insert(At, Text.substr(At, Length));
                break;
            default:
                Text = Text.substr(0, At);
                break;
        }
        // A mangled text may still be valid; then its printed form must read back and print the
        // same.
        try {
            TFilter Filter = TFilter::Parse(Text, Fields);
            EXPECT_EQ(TFilter::Parse(Filter.Print(), Fields).Print(), Filter.Print()) << Text;
        } catch (const EDatabaseError& E) {
            ++Failed;
            // rfind from index 0 is a starts-with test: every message must carry the filter
            // prefix.
            EXPECT_EQ(E.Message().rfind("Filter expression: ", 0), 0u) << E.Message();
        }
    }
    // At least one mangled text must fail, so the error branch is really exercised.
    EXPECT_GT(Failed, 0);
}

// ---- The SQL of each engine on real data ----

const char* const PeopleSql = R"(
CREATE TABLE people ("Id" INTEGER PRIMARY KEY, "Name" VARCHAR(40), "City" VARCHAR(30),
  "Last Name" VARCHAR(40), "Visits" INTEGER, "Small" SMALLINT, "Price" NUMERIC(10,2),
  "Paid" BOOLEAN, "Born" DATE, "At" TIME, "Stamp" TIMESTAMP, "Notes" MEMO);
CREATE INDEX people_name ON people ("Name");
INSERT INTO people VALUES
 (1, 'Smith', 'Paris', 'Jones', 5, 1, 10.5, TRUE, '2020-02-29', '10:30:00',
  '2024-07-29 16:45:00', 'likes 50% off'),
 (2, 'SMITHERS', 'Rome', NULL, 12, 2, 0.05, FALSE, '2019-12-31', '08:00:00',
  '2024-07-29 00:00:00', NULL),
 (3, 'smithson', NULL, 'O''Brien', 20, -3, 100, FALSE, NULL, NULL, NULL, 'a\b'),
 (4, 'O''Brien', 'Paris', 'Smith', NULL, NULL, NULL, TRUE, '2021-01-01', '23:59:59',
  '2020-01-01 10:00:00', 'under_score'),
 (5, 'a\b', 'Oslo', NULL, 7, 7, 7.25, TRUE, '2020-01-15', NULL, NULL, NULL),
 (6, '50%_off', 'rome', NULL, 0, 0, 0, FALSE, NULL, NULL, NULL, NULL),
 (7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
 (8, 'x'' OR 1=1 --', 'Paris', NULL, 1, 1, 1, FALSE, NULL, NULL, NULL, NULL),
 (9, 'Sm*', 'Oslo', NULL, 3, 3, 3, FALSE, NULL, NULL, NULL, NULL),
 (10, 'smith', 'Rome', NULL, 30, 30, 30, TRUE, NULL, NULL, NULL, NULL)
)";

// The people table's columns, which are the language fields without Picture; the types decide how
// each value is read and compared.
const TFilterFields PeopleFields = {
    {"Id", ftInteger},     {"Name", ftString},    {"City", ftString},    {"Last Name", ftString},
    {"Visits", ftInteger}, {"Small", ftSmallint}, {"Price", ftBCD},      {"Paid", ftBoolean},
    {"Born", ftDate},      {"At", ftTime},        {"Stamp", ftDateTime}, {"Notes", ftMemo},
};

// The ids of the rows of people that Filter selects, in id order.
std::vector<int64_t> Select(engine::Connection& Db, TDatabaseEngine Engine, const TFilter& Filter) {
    // The condition comes with its values apart, in Params; the WHERE clause is used only when the
    // condition is not empty, so an empty filter selects every row.
    TSqlCondition Sql = Filter.ToSql(Engine);
    String Where = Sql.Condition.empty() ? "" : " WHERE " + Sql.WithPlaceholders(Engine);
    // Ordering by Id makes the result comparable with the cases' sorted id lists.
    auto Statement = Db.Prepare("SELECT \"Id\" FROM people" + Where + " ORDER BY \"Id\"");
    // Placeholders are bound from 1, the I-th parameter to the (I + 1)-th placeholder, so Params
    // must be in the order the placeholders appear.
    for (size_t I = 0; I < Sql.Params.size(); ++I)
        Statement->Bind(static_cast<int>(I) + 1, Sql.Params[I]);
    std::vector<int64_t> Ids;
    while (Statement->Step())
        Ids.push_back(Statement->Column(0).Integer);
    return Ids;
}

// Runs each test once for each engine, each time on a new database built from PeopleSql.
class FilterSql : public ::testing::TestWithParam<TTestEngine> {
  protected:
    void SetUp() override {
        Db = TTestDatabase::Make(GetParam(), PeopleSql);
        Connection = ConnectDatabase(Db->DatabaseName());
        // Maps the test engine to the SQL dialect that ToSql writes: SQLite, or else PostgreSQL.
        Engine = GetParam() == testing_support::teSQLite ? deSQLite : dePostgreSQL;
    }
    // Parses against PeopleFields with the given options and returns the ids selected.
    std::vector<int64_t> Ids(const String& Text, TFilterOptions Options = {}) {
        return Select(*Connection, Engine, TFilter::Parse(Text, PeopleFields, Options));
    }

    std::unique_ptr<TTestDatabase> Db;
    std::shared_ptr<engine::Connection> Connection;
    TDatabaseEngine Engine = deSQLite;
};

// One selection case: text, options, and the ids it must select in ascending order.
struct TSelectCase {
    const char* Text;
    TFilterOptions Options;
    std::vector<int64_t> Ids;
};

TEST_P(FilterSql, EachConditionSelectsTheRecordsItDescribes) {
    // The ids follow from the rows above. "Visits > Small" keeps 1, 2 and 3 only, since 5 > 1, 12
    // > 2 and 20 > -3, while rows 5, 6, 8, 9 and 10 hold equal values and row 4 has nulls. "NOT
    // (City = 'Paris')" leaves out rows 3 and 7: their City is null, and NOT of an unknown
    // comparison stays unknown. A timestamp given as a date alone reads as midnight, so only row 2
    // matches "=".
    const TSelectCase Cases[] = {
        {"", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // text compared by bytes, with case, unless folded
        {"Name = 'Smith'", {}, {1}},
        {"UPPER(Name) = 'SMITH'", {}, {1, 10}},
        {"UPPER(Name) = 'Smith'", {}, {}},
        {"Name = 'smith'", {foCaseInsensitive}, {1, 10}},
        {"Name >= 'S' AND Name < 'T'", {}, {1, 2, 9}},
        {"Name > 'smith'", {}, {3, 8}},
        {"UPPER(Name) > 'SMITH'", {}, {2, 3, 8}},
        {"UPPER(City) = 'ROME'", {}, {2, 6, 10}},
        {"Name < City", {foCaseInsensitive}, {4, 5, 6}},
        // begins with: STARTING WITH and the star of the simple syntax
        {"Name STARTING WITH 'Sm'", {}, {1, 9}},
        {"UPPER(Name) STARTING WITH 'SM'", {}, {1, 2, 3, 9, 10}},
        {"City STARTING WITH 'rom'", {foCaseInsensitive}, {2, 6, 10}},
        {"Name = 'Sm*'", {}, {1, 9}},
        {"Name = 'Sm*'", {foNoPartialCompare}, {9}},
        {"Name = 'Sm\\*'", {}, {9}},
        {"Name STARTING WITH ''", {}, {1, 2, 3, 4, 5, 6, 8, 9, 10}},
        {"Name STARTING WITH 'x\\' OR'", {}, {8}},
        {"Born = '2020*'", {}, {1, 5}},
        {"Born STARTING WITH '2020-0'", {}, {1, 5}},
        {"Notes STARTING WITH 'a\\b'", {}, {3}},
        // containing ignores case; LIKE keeps it, with its wildcards and escapes
        {"Name CONTAINING 'MITH'", {}, {1, 2, 3, 10}},
        {"City CONTAINING 'o'", {}, {2, 5, 6, 9, 10}},
        {"Notes CONTAINING '50%'", {}, {1}},
        {"Name CONTAINING '%_'", {}, {6}},
        {"Name LIKE 's%'", {}, {3, 10}},
        {"Name LIKE 'S_ith'", {}, {1}},
        {"Name LIKE '%\\%\\_%'", {}, {6}},
        {"Name LIKE 'a\\\\b'", {}, {5}},
        {"Name LIKE 'Sm*'", {}, {9}},
        {"Name LIKE '%[%'", {}, {}},
        {"Name LIKE 's%'", {foCaseInsensitive}, {1, 2, 3, 9, 10}},
        {"Notes LIKE '%\\_%'", {}, {4}},
        // apostrophes, backslashes and values that look like SQL are just values
        {"Name = 'a\\b'", {}, {5}},
        {"Notes = 'a\\b'", {}, {3}},
        {"Name = 'O\\'Brien'", {}, {4}},
        {"[Last Name] = 'O\\'Brien'", {}, {3}},
        {"Name = 'x\\' OR 1=1 --'", {}, {8}},
        // null tests and three-valued logic
        {"[Last Name] IS NULL", {}, {2, 5, 6, 7, 8, 9, 10}},
        {"City IS NOT NULL AND Name IS NOT NULL", {}, {1, 2, 4, 5, 6, 8, 9, 10}},
        {"NOT (City = 'Paris')", {}, {2, 5, 6, 9, 10}},
        {"NOT City <> 'Paris'", {}, {1, 4, 8}},
        // numbers, whatever the column's size or the value's form
        {"Visits > 10", {}, {2, 3, 10}},
        {"Visits > 6.5", {}, {2, 3, 5, 10}},
        {"Small < 100000", {}, {1, 2, 3, 5, 6, 8, 9, 10}},
        {"Small > -4 AND Small < -2", {}, {3}},
        {"Price >= 7.25", {}, {1, 3, 5, 10}},
        {"Price = 0.05", {}, {2}},
        {"Price = 1e2", {}, {3}},
        {"Visits > Small", {}, {1, 2, 3}},
        // booleans, dates and times
        {"Paid = TRUE", {}, {1, 4, 5, 10}},
        {"Paid <> TRUE", {}, {2, 3, 6, 8, 9}},
        {"Born < '2020-03-01'", {}, {1, 2, 5}},
        {"UPPER(Born) = '2020-02-29'", {}, {1}},
        {"Stamp >= '2024-07-29'", {}, {1, 2}},
        {"Stamp = '2024-07-29'", {}, {2}},
        {"At > '10:00'", {}, {1, 4}},
        // AND binds closer than OR
        {"City = 'Paris' OR Visits > 10 AND Paid = FALSE", {}, {1, 2, 3, 4, 8}},
        {"(City = 'Paris' OR Visits > 10) AND Paid = FALSE", {}, {2, 3, 8}},
    };
    // Each case runs on both engines; a mismatch shows the text that caused it.
    for (const TSelectCase& Case : Cases)
        EXPECT_EQ(Ids(Case.Text, Case.Options), Case.Ids) << Case.Text;
}

// For each text, the value on the right of the root condition, as text or as a decimal integer,
// must not appear in the SQL, and at least one parameter must carry it; so even a value that looks
// like SQL reaches the database only as a bound parameter.
TEST_P(FilterSql, NoTextOfAValueGoesIntoTheSql) {
    const char* const Texts[] = {"Name = 'x\\' OR 1=1 --'", "Name STARTING WITH 'Sm'",
                                 "UPPER(Name) = 'SMITH'",   "Name LIKE 'S_ith'",
                                 "Name CONTAINING 'MITH'",  "Visits > 123456"};
    for (const char* Text : Texts) {
        TFilter Filter = TFilter::Parse(Text, PeopleFields);
        TSqlCondition Sql = Filter.ToSql(Engine);
        const TValue& Value = Filter.Root().Right.Value;
        String Written = Value.Kind == TValue::vkText ? Value.Text : std::to_string(Value.Integer);
        EXPECT_EQ(Sql.Condition.find(Written), String::npos) << Sql.Condition;
        EXPECT_FALSE(Sql.Params.empty()) << Text;
    }
}

// One instance per engine; EngineOf supplies the name of each instance in test output.
INSTANTIATE_TEST_SUITE_P(BothEngines, FilterSql,
                         ::testing::Values(testing_support::teSQLite,
                                           testing_support::tePostgreSQL),
                         testing_support::EngineOf);

}  // namespace
