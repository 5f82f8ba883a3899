// "kvl resave" of a 1,000,000-line UTF-16 file (start, load, normalise, save, flush), timed from
// outside beside copying the same file and flushing the copy (cp, then sync on it).
#include "document/LineList.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

using namespace verbalis;

namespace
{

const std::string &inputPath()
{
    static const std::string path = [] {
        LineList list(1252);
        for (const std::u16string &line : bench::languageFileLines(bench::benchLineCount()))
            list.append(line);
        const std::string path = bench::runPath("resave-in.kvl");
        list.saveToFile(path);
        return path;
    }();
    return path;
}

void run(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string command;
    for (const std::string &arg : args)
        command += (command.empty() ? "" : " ") + arg;
    pid_t pid;
    if (const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)) {
        errno = error;
        bench::failWithErrno("cannot start " + command);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        bench::failWithErrno("cannot wait for " + command);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        bench::fail(command + " failed (status " + std::to_string(status) + ")");
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Both in each iteration, so that the ratio comes from one run under the same conditions.
void ResaveRatio(benchmark::State &state)
{
    const std::string &in = inputPath();
    // VERBALIS_BENCH_KVL measures another build of the tool, e.g. an older one, beside cp.
    const char *other = std::getenv("VERBALIS_BENCH_KVL");
    const std::string kvl = other ? other : VERBALIS_KVL;
    const std::string out = bench::runPath("resave-out.kvl"),
                      copy = bench::runPath("resave-cp.kvl");
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        run({kvl, "resave", in, out});
        auto t1 = std::chrono::steady_clock::now();
        run({"cp", in, copy});
        run({"sync", copy});
        auto t2 = std::chrono::steady_clock::now();
        ours += seconds(t1 - t0);
        baseline += seconds(t2 - t1);
    }
    state.counters["resave_ms"] = 1000 * ours / double(state.iterations());
    state.counters["cp_sync_ms"] = 1000 * baseline / double(state.iterations());
    state.counters["ratio"] = ours / baseline;
}

} // namespace

BENCHMARK(ResaveRatio)->Unit(benchmark::kMillisecond)->Iterations(10);
VERBALIS_BENCHMARK_MAIN()
