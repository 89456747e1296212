// Letter case by the code page's letters: folding, upper-casing and the comparisons on them,
// and the spellings of a text by letter case that searches seek.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/LetterCase.h"
#include "platform/data/CaseSpellings.h"
#include "support/CodePageScope.h"

using namespace platform;

namespace {

// Texts in each code page that must fold alike (German, French, Serbian in Latin letters,
// Greek in UTF-8 only), and texts that must not.
struct TSpellings {
    TCodePage CodePage;
    String A;
    String B;
    bool Same;
};

const TSpellings Spellings[] = {
    {cpUTF8, "Ärztehaus Müller", "äRZTEHAUS MÜLLER", true},
    {cpUTF8, "Crème Brûlée", "CRÈME BRÛLÉE", true},
    {cpUTF8, "Šećerana Đurđević Žabalj", "šEĆERANA đURĐEVIĆ žABALJ", true},
    {cpUTF8, "Σοφία Παπαδοπούλου", "ΣΟΦΊΑ ΠΑΠΑΔΟΠΟΎΛΟΥ", true},
    {cpUTF8, "ΟΔΟΣ", "οδος", true},      // final sigma folds as sigma
    {cpUTF8, "Straße", "STRAẞE", true},  // capital sharp s
    {cpUTF8, "Ärzte", "Arzte", false},
    {cpUTF8, "K", "\u212A", false},    // the Kelvin sign keeps out of ASCII
    {cpUTF8, "a\xFF", "A\xFF", true},  // a byte that is no character stays as it is
    {cpUTF8, "a\xFF", "a\xFE", false},
    {cpWindows1252, "\xC4rztehaus M\xFCller", "\xE4RZTEHAUS M\xDCLLER", true},
    {cpWindows1252,
     "Cr\xE8me Br\xFBl\xE9"
     "e",
     "CR\xC8ME BR\xDBL\xC9"
     "E",
     true},
    {cpWindows1252, "\x9F", "\xFF", true},  // Y with diaeresis, both cases
    {cpWindows1252, "\x8A", "\x9A", true},  // S with caron
    {cpWindows1252, "\xB5", "\xB5", true},  // micro sign: its fold is not in the code page
    {cpWindows1250,
     "\x8A"
     "e\xE6"
     "erana \xD0ur\xF0"
     "evi\xE6",
     "\x9A"
     "E\xC6"
     "ERANA \xF0UR\xD0"
     "EVI\xC6",
     true},
    {cpWindows1250,
     "\xC8"
     "ERN\xC1",
     "\xE8"
     "ern\xE1",
     true},
    {cpWindows1250,
     "\xA3\xF3"
     "d\xBC",
     "\xB3\xD3"
     "D\xBE",
     true},  // Ł ó Ľ against ł Ó ľ
    {cpWindows1250, "\xE4", "\xC4", true},
    {cpWindows1250, "\xE4", "a", false},
};

TEST(LetterCase, TextsThatDifferOnlyInLetterCaseFoldAlike) {
    for (const TSpellings& Case : Spellings) {
        SCOPED_TRACE(Case.A + " / " + Case.B + " in " + std::to_string(Case.CodePage));
        EXPECT_EQ(SameLetters(Case.A, Case.B, Case.CodePage), Case.Same);
        EXPECT_EQ(FoldCase(Case.A, Case.CodePage) == FoldCase(Case.B, Case.CodePage), Case.Same);
        EXPECT_EQ(CompareLetters(Case.A, Case.B, Case.CodePage) == 0, Case.A == Case.B);
        // The upper-cased texts agree too, but for the sharp s, whose simple mapping keeps
        // it small.
        if (Case.Same && Case.A.find("ß") == String::npos) {
            EXPECT_EQ(UpperCaseLetters(Case.A, Case.CodePage),
                      UpperCaseLetters(Case.B, Case.CodePage));
        }
    }
}

TEST(LetterCase, UpperCasingMapsTheCodePagesLetters) {
    struct {
        TCodePage CodePage;
        String Text;
        String Upper;
    } Cases[] = {
        {cpUTF8, "ärztehaus müller", "ÄRZTEHAUS MÜLLER"},
        {cpUTF8, "σοφία", "ΣΟΦΊΑ"},
        {cpUTF8, "straße", "STRAßE"},  // one character to one: ß stays
        {cpUTF8, "\u212A", "\u212A"},
        {cpWindows1252, "\xE4\xFF\x9C", "\xC4\x9F\x8C"},          // ä ÿ œ
        {cpWindows1252, "\xB5\xDF", "\xB5\xDF"},                  // µ and ß have no capital here
        {cpWindows1250, "\x9A\xE8\xF0\x9E", "\x8A\xC8\xD0\x8E"},  // š č đ ž
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(UpperCaseLetters(Case.Text, Case.CodePage), Case.Upper) << Case.Text;
}

TEST(LetterCase, AFoldedPrefixMatchesTheTextsThatBeginWithItInAnyCase) {
    struct {
        String Text;
        String Prefix;
        bool Begins;
    } Cases[] = {
        {"Ärztehaus Müller", "ärz", true},
        {"Ärztehaus Müller", "ÄRZTEHAUS M", true},
        {"Ärztehaus Müller", "arz", false},
        {"Ärztehaus Müller", "", true},
        {"Är", "ärz", false},
        {"Σοφία", "σοφ", true},
        {"Đurđević", "đURĐ", true},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(BeginsWithLetters(Case.Text, Case.Prefix, cpUTF8), Case.Begins)
            << Case.Text << " / " << Case.Prefix;
}

TEST(LetterCase, ComparingByLettersPutsTheSpellingsOfATextTogether) {
    std::vector<String> Names = {"ärzte", "Zebra", "Ärzte", "zebra", "ÄRZTE", "Ast"};
    std::sort(Names.begin(), Names.end(),
              [](const String& A, const String& B) { return CompareLetters(A, B, cpUTF8) < 0; });
    EXPECT_EQ(Names, (std::vector<String>{"Ast", "Zebra", "zebra", "ÄRZTE", "Ärzte", "ärzte"}));
}

TEST(LetterCase, TheCurrentCodePageIsTheDefault) {
    {
        testing_support::TCodePageScope Windows1252(cpWindows1252);
        EXPECT_TRUE(SameLetters("\xC4", "\xE4"));
    }
    ASSERT_EQ(GetCodePage(), cpUTF8);
    EXPECT_FALSE(SameLetters("\xC4", "\xE4"));  // in UTF-8 these are two stray bytes
}

}  // namespace

TEST(CaseSpellings, ATextsSpellingsAndItsHeadWithAtMostSoManyOfThem) {
    EXPECT_EQ(SpellingsOf("a-b"), (std::vector<String>{"A-B", "A-b", "a-B", "a-b"}));
    EXPECT_EQ(SpellingsOf("12"), (std::vector<String>{"12"}));
    struct Case {
        const char* Prefix;
        size_t Most;
        const char* Head;
    } Cases[] = {
        {"abcdefgh", 64, "abcdef"}, {"o'brien", 8, "o'br"}, {"a-b-c", 4, "a-b-"},
        {"x", 1, ""},               {"12", 1, "12"},        {"ab", 64, "ab"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(HeadOfAtMostSpellings(C.Prefix, C.Most), C.Head) << C.Prefix << " " << C.Most;
}
