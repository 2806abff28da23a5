#pragma once

#include <stdexcept>

namespace fuzzcheck {

// A broken invariant. Under libFuzzer it ends the run as a crash, with the
// message; the corpus test reports it as a failure.
class BrokenInvariant : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Takes the message as a plain pointer: building a string for every check
// would cost more than most checks.
inline void check(bool holds, const char* what)
{
    if (!holds) throw BrokenInvariant(what);
}

} // namespace fuzzcheck
