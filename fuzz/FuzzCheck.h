// What every fuzz target asserts with: a broken property stops the run where libFuzzer can
// report the input, in every build type.
#pragma once

#include <cstdlib>

namespace verbalis::fuzz
{

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace verbalis::fuzz
