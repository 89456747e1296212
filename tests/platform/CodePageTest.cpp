// The platform's code pages: conversion to and from UTF-8, and stepping over characters.
#include <gtest/gtest.h>

#include "platform/core/CodePage.h"

using namespace platform;

namespace {

// Bytes 1 to 255 (zero left out) go to UTF-8 and back for each code page; the round trip must
// return the same bytes with Lost still false.
TEST(CodePage, SingleByteCodePagesRoundTripEveryByte) {
    for (TCodePage CodePage : {cpWindows1250, cpWindows1252}) {
        String All;
        for (int B = 1; B < 256; ++B)
            All += static_cast<char>(B);
        bool Lost = false;
        EXPECT_EQ(UTF8ToCodePage(CodePageToUTF8(All, CodePage), CodePage, &Lost), All);
        EXPECT_FALSE(Lost);
    }
}

TEST(CodePage, LettersConvertToTheirUnicodeCharacters) {
    struct {
        TCodePage CodePage;
        String Bytes;
        String Utf8;
    } Cases[] = {
        {cpWindows1250, "\x8A\x9A\xC8\xE8\xC6\xE6\x8E\x9E\xD0\xF0", "ŠšČčĆćŽžĐđ"},
        {cpWindows1252, "\xC4rztehaus M\xFCller \x80", "Ärztehaus Müller €"},
        {cpUTF8, "Ärztehaus", "Ärztehaus"},
        {cpUTF8, "a\xFF" "b", "a\xEF\xBF\xBD" "b"},  // a byte that begins nothing
    };
    // The streamed bytes name the failing case.
    for (const auto& C : Cases)
        EXPECT_EQ(CodePageToUTF8(C.Bytes, C.CodePage), C.Utf8) << C.Bytes;
}

TEST(CodePage, ACharacterTheCodePageLacksBecomesAQuestionMark) {
    bool Lost = false;
    // Ω is not in Windows-1250, so it turns into '?' and sets Lost, while ä becomes the single
    // byte 0xE4.
    EXPECT_EQ(UTF8ToCodePage("Ωmega ä", cpWindows1250, &Lost), "?mega \xE4");
    EXPECT_TRUE(Lost);
    // For a missing character, CharToCodePage gives an empty string rather than '?'; UTF-8 can
    // hold Ω.
    EXPECT_EQ(CharToCodePage(U'Ω', cpWindows1252), "");
    EXPECT_EQ(CharToCodePage(U'Ω', cpUTF8), "Ω");
    // 437 is not a code page SetCodePage accepts.
    EXPECT_THROW(SetCodePage(static_cast<TCodePage>(437)), EConvertError);
}

TEST(CodePage, TheCaretStepsOverWholeCharactersInUTF8) {
    // Byte offsets: a at 0, é at 1..2, € at 3..5, b at 6; so NextCharStart steps 0→1→3→6 and
    // PriorCharStart steps 6→3→1→0.
    const String Text = "a\xC3\xA9\xE2\x82\xAC" "b";  // a é € b
    EXPECT_EQ(NextCharStart(Text, 0, cpUTF8), 1u);
    EXPECT_EQ(NextCharStart(Text, 1, cpUTF8), 3u);
    EXPECT_EQ(NextCharStart(Text, 3, cpUTF8), 6u);
    EXPECT_EQ(PriorCharStart(Text, 6, cpUTF8), 3u);
    EXPECT_EQ(PriorCharStart(Text, 3, cpUTF8), 1u);
    EXPECT_EQ(PriorCharStart(Text, 1, cpUTF8), 0u);
    // A stray continuation byte is one character of its own.
    EXPECT_EQ(PriorCharStart("a\x80", 2, cpUTF8), 1u);
    // 0x80 with no lead byte before it is stepped over as one byte.
    EXPECT_EQ(NextCharStart("\x80" "a", 0, cpUTF8), 1u);
    // Single-byte code pages step one byte.
    EXPECT_EQ(PriorCharStart(Text, 6, cpWindows1252), 5u);
}

}  // namespace
