// The code page of the platform's strings: which characters their bytes stand for.
// Strings stay bytes everywhere; conversion happens only at the edges (the screen, and
// engines that store another encoding).
#pragma once

#include <cstdint>

#include "platform/core/SysUtils.h"

namespace platform {

enum TCodePage : uint16_t {
    cpWindows1250 = 1250,  // Central European (Latin letters of Czech, Polish, Serbian, ...)
    cpWindows1252 = 1252,  // Western European
    cpUTF8 = 65001         // the default
};

TCodePage GetCodePage();
void SetCodePage(TCodePage Value);

// The text's characters as UTF-8. In UTF-8 itself, a byte that begins no valid character
// reads as U+FFFD.
String CodePageToUTF8(const String& Text, TCodePage CodePage = GetCodePage());
// The UTF-8 text's characters in the code page; a character the code page lacks becomes
// '?' and sets *Lost when Lost is given.
String UTF8ToCodePage(const String& Utf8, TCodePage CodePage = GetCodePage(),
                      bool* Lost = nullptr);
// The bytes of one Unicode character in the code page, or the empty text when the code
// page has no such character.
String CharToCodePage(char32_t Char, TCodePage CodePage = GetCodePage());

// Where the character before (or after) byte position Pos of Text begins, so that a caret
// steps over whole characters: one byte in the single-byte code pages, a whole sequence in
// UTF-8. REQUIRES: 0 <= Pos <= Text.size().
size_t PriorCharStart(const String& Text, size_t Pos, TCodePage CodePage = GetCodePage());
size_t NextCharStart(const String& Text, size_t Pos, TCodePage CodePage = GetCodePage());

}  // namespace platform
