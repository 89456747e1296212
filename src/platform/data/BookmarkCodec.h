// Bookmarks as text: a list of values written as one string and read back exactly, each
// value's kind kept, so that a record's identity survives as a dataset's Bookmark.
#pragma once

#include <vector>

#include "platform/data/DBEngine.h"

namespace platform {

// Turns a list of values into text and back. DecodeValues fails with EDatabaseError
// "Invalid bookmark" on text that EncodeValues did not write.
String EncodeValues(const std::vector<TValue>& Values);
std::vector<TValue> DecodeValues(const String& Text);

}  // namespace platform
