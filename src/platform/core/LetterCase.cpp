// Letter case by the letters of a code page, on ICU's character properties.
#include "platform/core/LetterCase.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

using TCharMapping = UChar32 (*)(UChar32);

// u_foldCase gives one code point for one, so MapUTF8 can encode exactly one result for each
// character.
UChar32 SimpleFold(UChar32 C) {
    return u_foldCase(C, U_FOLD_CASE_DEFAULT);
}

UChar32 SimpleUpper(UChar32 C) {
    return u_toupper(C);
}

// A mapping that never takes a character outside ASCII into it.
UChar32 MapKeepingAsciiApart(TCharMapping Mapping, UChar32 C) {
    UChar32 Mapped = Mapping(C);
    // Only a move into ASCII is undone: the Kelvin sign U+212A folds to 'k', so it is kept as
    // itself. An ASCII character maps as usual.
    return C >= 0x80 && Mapped < 0x80 ? C : Mapped;
}

String MapUTF8(const String& Text, TCharMapping Mapping) {
    String Out;
    Out.reserve(Text.size());
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Text.data());
    const auto Length = static_cast<int32_t>(Text.size());
    for (int32_t Pos = 0; Pos < Length;) {
        // ASCII needs no lookup: most text is ASCII, and its mapping is a to z.
        if (Bytes[Pos] < 0x80) {
            Out += static_cast<char>(MapKeepingAsciiApart(Mapping, Bytes[Pos++]));
            continue;
        }
        int32_t Start = Pos;
        UChar32 C;
        // U8_NEXT advances Pos past the character; for a malformed sequence it advances past those
        // bytes and sets C negative.
        U8_NEXT(Bytes, Pos, Length, C);
        if (C < 0) {
            // Malformed bytes are copied unchanged, from Start up to where U8_NEXT left Pos.
            Out.append(Text, static_cast<size_t>(Start), static_cast<size_t>(Pos - Start));
            continue;
        }
        uint8_t Encoded[U8_MAX_LENGTH];
        int32_t Size = 0;
        // Encoded holds U8_MAX_LENGTH bytes, which is room for any single code point.
        U8_APPEND_UNSAFE(Encoded, Size, MapKeepingAsciiApart(Mapping, C));
        Out.append(reinterpret_cast<const char*>(Encoded), static_cast<size_t>(Size));
    }
    return Out;
}

using TByteTable = std::array<char, 256>;

// Each byte's mapping in a single-byte code page, made from the code page's characters.
TByteTable MakeByteTable(TCodePage CodePage, TCharMapping Mapping) {
    TByteTable Table{};
    for (int Byte = 0; Byte < 256; ++Byte) {
        // Each byte goes through Unicode: it is decoded to its character, mapped, and converted
        // back. A result that is not exactly one byte in the code page leaves the byte mapped to
        // itself.
        const String Utf8 = CodePageToUTF8(String(1, static_cast<char>(Byte)), CodePage);
        const auto* Bytes = reinterpret_cast<const uint8_t*>(Utf8.data());
        int32_t Pos = 0;
        UChar32 C;
        U8_NEXT(Bytes, Pos, static_cast<int32_t>(Utf8.size()), C);
        String Mapped =
            CharToCodePage(static_cast<char32_t>(MapKeepingAsciiApart(Mapping, C)), CodePage);
        Table[static_cast<size_t>(Byte)] = Mapped.size() == 1 ? Mapped[0] : static_cast<char>(Byte);
    }
    return Table;
}

const TByteTable& ByteTable(TCodePage CodePage, bool Upper) {
    // These function statics are all built on the first call, whatever its arguments, and then
    // reused. Any code page other than cpWindows1250 uses the 1252 tables.
    static const TByteTable Fold1250 = MakeByteTable(cpWindows1250, SimpleFold);
    static const TByteTable Fold1252 = MakeByteTable(cpWindows1252, SimpleFold);
    static const TByteTable Upper1250 = MakeByteTable(cpWindows1250, SimpleUpper);
    static const TByteTable Upper1252 = MakeByteTable(cpWindows1252, SimpleUpper);
    if (CodePage == cpWindows1250)
        return Upper ? Upper1250 : Fold1250;
    return Upper ? Upper1252 : Fold1252;
}

String MapBytes(const String& Text, const TByteTable& Table) {
    String Out = Text;
    for (char& Byte : Out)
        Byte = Table[static_cast<unsigned char>(Byte)];
    return Out;
}

String MapText(const String& Text, TCodePage CodePage, bool Upper) {
    if (CodePage == cpUTF8)
        return MapUTF8(Text, Upper ? SimpleUpper : SimpleFold);
    return MapBytes(Text, ByteTable(CodePage, Upper));
}

}  // namespace

String FoldCase(const String& Text, TCodePage CodePage) {
    return MapText(Text, CodePage, false);
}

String UpperCaseLetters(const String& Text, TCodePage CodePage) {
    return MapText(Text, CodePage, true);
}

bool SameLetters(const String& A, const String& B, TCodePage CodePage) {
    // Equal texts skip the two folds.
    return A == B || FoldCase(A, CodePage) == FoldCase(B, CodePage);
}

bool BeginsWithLetters(const String& Text, const String& Prefix, TCodePage CodePage) {
    // A fold may change a character's length in UTF-8, so both are folded whole.
    const String Folded = FoldCase(Text, CodePage);
    const String FoldedPrefix = FoldCase(Prefix, CodePage);
    // When Folded is shorter than the folded prefix, the comparison sees only Folded's bytes and
    // returns unequal; an empty prefix always matches.
    return Folded.compare(0, FoldedPrefix.size(), FoldedPrefix) == 0;
}

int CompareLetters(const String& A, const String& B, TCodePage CodePage) {
    if (int Folded = FoldCase(A, CodePage).compare(FoldCase(B, CodePage)); Folded != 0)
        return Folded;
    // Texts that fold alike are ordered by their raw bytes: "ABC" and "abc" fold equal, then 'A'
    // (0x41) is below 'a' (0x61), so "ABC" comes first.
    return A.compare(B);
}

bool IsAsciiText(const String& Text) {
    return std::all_of(Text.begin(), Text.end(),
                       [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

String AsciiHead(const String& Text) {
    // For "ab" followed by C3 A9, the first byte at or above 0x80 is the third, so the head is
    // "ab".
    auto Beyond = std::find_if(Text.begin(), Text.end(),
                               [](char C) { return static_cast<unsigned char>(C) >= 0x80; });
    return String(Text.begin(), Beyond);
}

}  // namespace platform
