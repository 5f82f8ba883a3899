// The resident memory of this process, for the benchmarks of the editor's memory.
#pragma once

#include <fstream>
#include <string>

namespace verbalis::bench
{

// VmRSS of /proc/self/status in bytes; 0 where there is none.
inline double residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

} // namespace verbalis::bench
