// A fuzz target's own checks: one that fails ends the run as a finding.
#pragma once

#include <cstdlib>

inline void Check(bool ok) {
    if (!ok) std::abort();
}
