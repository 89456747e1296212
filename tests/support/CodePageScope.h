// Sets the platform's code page for a scope; the default (UTF-8) comes back at its end,
// however the scope is left.
#pragma once

#include "platform/core/CodePage.h"

namespace testing_support {

class TCodePageScope {
  public:
    explicit TCodePageScope(platform::TCodePage CodePage) { platform::SetCodePage(CodePage); }
    ~TCodePageScope() { platform::SetCodePage(platform::cpUTF8); }
    TCodePageScope(const TCodePageScope&) = delete;
    TCodePageScope& operator=(const TCodePageScope&) = delete;
};

}  // namespace testing_support
