// The benchmarks' folders and their main.
#include "support/BenchFolder.h"

#include "document/Error.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace verbalis::bench
{

namespace
{

// The run's folder, for the signal handler, which may only use what is already there.
char folderForSignals[4096];

// Removes the folder in a child of its own, then ends the program by the signal as it would have
// ended without the handler. _Fork, unlike fork, runs no handlers of its own and takes no lock,
// so that it may be called here; so may exec and wait.
void removeOnSignal(int signal)
{
    if (folderForSignals[0]) {
        const pid_t child = _Fork();
        if (child == 0) {
            execl("/bin/rm", "rm", "-rf", "--", folderForSignals, static_cast<char *>(nullptr));
            _exit(127);
        }
        if (child > 0)
            waitpid(child, nullptr, 0);
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

class RunFolder
{
public:
    RunFolder()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = (tmp && *tmp) ? tmp : "/tmp";
        pattern += "/verbalis-" + std::string(program_invocation_short_name) + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            failWithErrno("cannot make a folder like " + pattern);
        m_path = pattern;
        if (m_path.size() < sizeof folderForSignals) {
            std::memcpy(folderForSignals, m_path.c_str(), m_path.size() + 1);
            for (int signal : {SIGINT, SIGTERM, SIGHUP})
                std::signal(signal, removeOnSignal);
        }
    }
    ~RunFolder()
    {
        folderForSignals[0] = '\0';
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

void fail(const std::string &what)
{
    throw BenchFailure(what);
}

void failWithErrno(const std::string &what)
{
    fail(what + ": " + std::strerror(errno));
}

const std::string &runFolder()
{
    // Made at the first call, removed as the program ends (after main, or by std::exit).
    static const RunFolder folder;
    return folder.path();
}

std::string runPath(const std::string &name)
{
    return runFolder() + "/" + name;
}

std::string cacheFolder(const std::string &name)
{
    const char *cache = std::getenv("XDG_CACHE_HOME");
    std::string base;
    if (cache && *cache) {
        base = cache;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home)
            fail("neither XDG_CACHE_HOME nor HOME is set: no folder for the cache");
        base = std::string(home) + "/.cache";
    }
    const std::string folder = base + "/verbalis-bench/" + name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        fail("cannot make the folder " + folder + ": " + error.message());
    return folder;
}

void runCommand(const std::string &command)
{
    const int status = std::system(command.c_str());
    if (status == -1)
        failWithErrno("cannot run " + command);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(command + " failed (status " + std::to_string(status) + ")");
}

int runBenchmarks(int argc, char **argv)
{
    try {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    } catch (...) {
        std::cout.flush();
        std::cerr << program_invocation_short_name << ": "
                  << exceptionText(std::current_exception()) << "\n";
    }
    return 1;
}

} // namespace verbalis::bench
