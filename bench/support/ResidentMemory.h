// The resident memory of this process, for the benchmarks of the editor's memory.
#pragma once

#include <fstream>
#include <string>

namespace verbalis::bench
{

// A size of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; 0 where there is none.
inline double statusBytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// VmRSS: what is resident now.
inline double residentBytes()
{
    return statusBytes("VmRSS:");
}

// VmHWM: the most that has been resident at once.
inline double peakResidentBytes()
{
    return statusBytes("VmHWM:");
}

} // namespace verbalis::bench
