// The spellings of a prefix by letter case (BENS, BENs, ..., bens), in byte order: what the
// table cursor's search for a prefix in any case seeks one after another in an index.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/SysUtils.h"

namespace platform {

// Spellings fold the letters a to z only, as the engines' case-insensitive comparisons do.

// Whether Text begins with a spelling of Prefix.
bool BeginsWithSpelling(const String& Text, const String& Prefix);
// The smallest spelling of Prefix that sorts byte-wise after Text, which begins with none of
// them; none when Text lies beyond them all.
std::optional<String> SpellingAfter(const String& Prefix, const String& Text);
// Every spelling of Prefix (2 to the number of its letters a to z).
std::vector<String> SpellingsOf(const String& Prefix);
// The longest head of Prefix that has at most Most spellings.
String HeadOfAtMostSpellings(const String& Prefix, size_t Most);

}  // namespace platform
