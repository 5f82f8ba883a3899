// Where the benchmarks write: a folder of their own for each run, made under $TMPDIR and removed
// at the end however the run ends, and a cache for corpora worth keeping between runs. A failed
// step says what failed and ends the run with a non-zero status.
#pragma once

#include <stdexcept>
#include <string>

namespace verbalis::bench
{

// What a benchmark could not do; runBenchmarks prints it and exits with status 1.
class BenchFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Throws BenchFailure with what.
[[noreturn]] void fail(const std::string &what);
// Throws BenchFailure with what, a colon and the text of errno.
[[noreturn]] void failWithErrno(const std::string &what);

// The run's own folder, made by mkdtemp at the first call as
// "$TMPDIR/verbalis-<program>-XXXXXX" (TMPDIR unset or empty: /tmp) and removed with all
// it holds when the program ends, a failure included.
const std::string &runFolder();
// A file in the run's folder.
std::string runPath(const std::string &name);

// "$XDG_CACHE_HOME/verbalis-bench/<name>" (XDG_CACHE_HOME unset or empty: ~/.cache), made with
// its parents when missing.
std::string cacheFolder(const std::string &name);

// Runs command through the shell; fails with the command when it does not exit with 0.
void runCommand(const std::string &command);

// Google Benchmark's main: initialises, runs the benchmarks asked for and shuts down. A failure
// (BenchFailure or any other exception) is printed as "<program>: <what>" on stderr, the run's
// folder removed and 1 returned.
int runBenchmarks(int argc, char **argv);

} // namespace verbalis::bench

// In place of BENCHMARK_MAIN().
#define VERBALIS_BENCHMARK_MAIN()                                                                  \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        return verbalis::bench::runBenchmarks(argc, argv);                                         \
    }
