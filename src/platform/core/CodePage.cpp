// Conversion between the platform's code pages and UTF-8.
#include "platform/core/CodePage.h"

#include <array>

namespace platform {

namespace {

// The code page that GetCodePage reports and that the header's functions use by default; only
// SetCodePage changes it, and it starts as UTF-8.
TCodePage CurrentCodePage = cpUTF8;

// The Unicode characters of the bytes 0x80 to 0xFF; an unassigned byte stands for the C1
// control of the same code, so that every byte converts and converts back.
constexpr std::array<char16_t, 128> Windows1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
constexpr std::array<char16_t, 128> Windows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Any code page other than cpWindows1250 gets the 1252 table, cpUTF8 included, so callers must
// handle UTF-8 before asking for a table.
const std::array<char16_t, 128>& UpperHalf(TCodePage CodePage) {
    return CodePage == cpWindows1250 ? Windows1250 : Windows1252;
}

// Writes C as one to four bytes chosen by its size: for example U+00E9 is below 0x800, so it gives
// 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | 0x29 = 0xA9. Each caller here passes a decoded character,
// a table entry or a value CharToCodePage has checked.
void AppendUTF8(String& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

bool IsContinuation(unsigned char B) {
    return (B & 0xC0) == 0x80;
}

// Decodes the UTF-8 character at Pos and moves Pos past it; a malformed sequence gives
// U+FFFD and moves one byte.
char32_t DecodeUTF8(const String& Text, size_t& Pos) {
    auto Lead = static_cast<unsigned char>(Text[Pos]);
    // The length comes from the lead byte's high bits: 0xC3 >> 5 is 6, so the character has two
    // bytes. A continuation byte, or 0xF8 and up, as the lead gives 0, which counts as malformed.
    int Length = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3
                 : (Lead >> 3) == 0x1E ? 4 : 0;
    if (Length == 0 || Pos + static_cast<size_t>(Length) > Text.size()) {
        ++Pos;
        return 0xFFFD;
    }
    // The mask 0x7F >> Length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three
    // and 0x07 for four.
    char32_t C = Length == 1 ? Lead : Lead & (0x7F >> Length);
    for (int I = 1; I < Length; ++I) {
        auto B = static_cast<unsigned char>(Text[Pos + static_cast<size_t>(I)]);
        if (!IsContinuation(B)) {
            ++Pos;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: for C3 A9, (0x03 << 6) | 0x29 = 0xE9.
        C = (C << 6) | (B & 0x3F);
    }
    static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values beyond Unicode and surrogates, so each character has one
    // encoding. For example, C0 80 decodes to 0, which is below the two-byte minimum of 0x80.
    if (C < Smallest[Length] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
        ++Pos;
        return 0xFFFD;
    }
    Pos += static_cast<size_t>(Length);
    return C;
}

}  // namespace

TCodePage GetCodePage() {
    return CurrentCodePage;
}

void SetCodePage(TCodePage Value) {
    // Anything else throws, and the current code page stays as it was.
    if (Value != cpUTF8 && Value != cpWindows1250 && Value != cpWindows1252)
        throw EConvertError("Code page " + IntToStr(Value) + " is not supported");
    CurrentCodePage = Value;
}

String CodePageToUTF8(const String& Text, TCodePage CodePage) {
    String Out;
    Out.reserve(Text.size());
    // UTF-8 input is decoded and encoded again, so the output differs from the input only where a
    // malformed sequence became U+FFFD.
    if (CodePage == cpUTF8) {
        for (size_t Pos = 0; Pos < Text.size();)
            AppendUTF8(Out, DecodeUTF8(Text, Pos));
        return Out;
    }
    for (char Byte : Text) {
        auto B = static_cast<unsigned char>(Byte);
        // Single-byte pages map each byte on its own: a byte below 0x80 is its own character, and
        // any other byte indexes the 128-entry table at B - 0x80.
        AppendUTF8(Out, B < 0x80 ? B : UpperHalf(CodePage)[B - 0x80]);
    }
    return Out;
}

String CharToCodePage(char32_t Char, TCodePage CodePage) {
    String Out;
    if (CodePage == cpUTF8) {
        // Surrogates and values beyond 0x10FFFF have no UTF-8 form, so they give the empty text.
        if (Char <= 0x10FFFF && !(Char >= 0xD800 && Char <= 0xDFFF))
            AppendUTF8(Out, Char);
        return Out;
    }
    if (Char < 0x80)
        return String(1, static_cast<char>(Char));
    const auto& Half = UpperHalf(CodePage);
    // The reverse lookup is a linear search of the 128 entries; the first match gives byte 0x80 +
    // I, and when nothing matches, Out stays empty.
    for (size_t I = 0; I < Half.size(); ++I)
        if (Half[I] == Char)
            return String(1, static_cast<char>(0x80 + I));
    return Out;
}

String UTF8ToCodePage(const String& Utf8, TCodePage CodePage, bool* Lost) {
    String Out;
    Out.reserve(Utf8.size());
    for (size_t Pos = 0; Pos < Utf8.size();) {
        String Bytes = CharToCodePage(DecodeUTF8(Utf8, Pos), CodePage);
        if (Bytes.empty()) {
            Bytes = "?";
            // Lost is only ever set to true, never cleared, so the caller must clear it before the
            // call.
            if (Lost != nullptr)
                *Lost = true;
        }
        Out += Bytes;
    }
    return Out;
}

size_t PriorCharStart(const String& Text, size_t Pos, TCodePage CodePage) {
    if (Pos == 0)
        return 0;
    size_t Start = Pos - 1;
    if (CodePage != cpUTF8)
        return Start;
    // Steps back over at most three continuation bytes, since a character has at most four bytes,
    // and never goes before the start.
    while (Start > 0 && Pos - Start < 4 && IsContinuation(static_cast<unsigned char>(Text[Start])))
        --Start;
    // Only a well-formed character ending at Pos is stepped over whole; a stray byte alone.
    size_t End = Start;
    DecodeUTF8(Text, End);
    // For 61 C3 A9 with Pos 3, Start reaches 1 and decoding from 1 ends at 3, so the result is 1.
    // For 61 A9 with Pos 2, Start reaches 0, but 'a' ends at 1, so the result is Pos - 1.
    return End == Pos ? Start : Pos - 1;
}

size_t NextCharStart(const String& Text, size_t Pos, TCodePage CodePage) {
    if (Pos >= Text.size())
        return Text.size();
    if (CodePage != cpUTF8)
        return Pos + 1;
    // DecodeUTF8 moves Pos past a whole valid character, or by one byte at a malformed one.
    DecodeUTF8(Text, Pos);
    return Pos;
}

}  // namespace platform
