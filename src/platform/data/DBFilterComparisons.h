// What the reader and the SQL writer of filter conditions both know of comparisons: the
// class of values a field holds, as a filter compares them, and the comparison operators'
// texts.
#pragma once

#include <cstdint>

#include "platform/data/DB.h"

namespace platform {

// What kind of values a field holds, as far as a filter compares them.
enum TValueClass : uint8_t { vcText, vcNumber, vcBoolean, vcDate, vcTime, vcDateTime, vcBinary };

TValueClass ClassOf(TFieldType Type);

// The texts of the comparisons fopLess to fopNotEqual, in their order.
inline constexpr const char* ComparisonTexts[] = {"<", "<=", "=", ">=", ">", "<>"};

}  // namespace platform
