// What a cursor does when it cannot search or look up by itself.
#include "platform/data/DBCursor.h"

namespace platform {

std::optional<bool> TCursor::Locate(const std::vector<int>&, const std::vector<String>&, bool,
                                    bool) {
    return std::nullopt;
}

bool TCursor::GotoRowOrAfter(const TRow&) {
    return false;
}

std::optional<std::optional<TRow>> TCursor::Lookup(const std::vector<int>&,
                                                   const std::vector<TValue>&,
                                                   const std::vector<int>&) {
    return std::nullopt;
}

}  // namespace platform
