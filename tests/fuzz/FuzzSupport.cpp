// What every fuzz target shares.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzInput.h"

namespace fuzzing {

void Violated(const std::string& What) {
    std::fprintf(stderr, "Property violated: %s\n", What.c_str());
    std::abort();
}

}  // namespace fuzzing
