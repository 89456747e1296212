// Letter case by the letters of a code page: folding for comparisons that ignore case, and
// upper-casing. UTF-8 text follows Unicode's simple case mappings; the single-byte code
// pages fold and upper-case the letters they hold. Bytes that are no character (malformed
// UTF-8) are kept as they are.
#pragma once

#include "platform/core/CodePage.h"

namespace platform {

// The text with each letter in its folded form (Unicode simple case folding, mostly the
// small letter), so that two texts that differ only in letter case fold to the same bytes.
// A character outside ASCII never folds into ASCII (the Kelvin sign stays itself): the
// case spellings of an ASCII text are ASCII texts. In a single-byte code page a letter
// whose folded form the code page lacks stays as it is.
String FoldCase(const String& Text, TCodePage CodePage = GetCodePage());
// The text with each letter upper-cased by its simple mapping (one character to one), under
// the same rules as FoldCase.
String UpperCaseLetters(const String& Text, TCodePage CodePage = GetCodePage());

// Whether A and B are the same text ignoring letter case.
bool SameLetters(const String& A, const String& B, TCodePage CodePage = GetCodePage());
// Whether Text begins with Prefix ignoring letter case.
bool BeginsWithLetters(const String& Text, const String& Prefix,
                       TCodePage CodePage = GetCodePage());
// Orders A and B by their folded bytes, and texts that fold alike by their own bytes, so
// that the order is total and spellings of one text lie together: < 0, 0 or > 0.
int CompareLetters(const String& A, const String& B, TCodePage CodePage = GetCodePage());

// Whether every byte of Text is ASCII (below 0x80).
bool IsAsciiText(const String& Text);
// The text up to its first byte beyond ASCII.
String AsciiHead(const String& Text);

}  // namespace platform
