// Temporary folders, file helpers and an unprivileged child process for the core tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace verbalis::test
{

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "verbalis-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        // Open to everyone, so that an unprivileged child can work in it.
        std::filesystem::permissions(m_path, std::filesystem::perms::all);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    std::string path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes from a list of 16-bit units, little-endian, after FF FE.
inline std::string utf16le(std::u16string_view text, bool withBom = true)
{
    std::string out = withBom ? std::string("\xFF\xFE") : std::string();
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

// Runs body in a forked child; as root the child first becomes "nobody", so that permission
// checks apply to it. Returns the child's exit status (body's result), or -1 when it crashed.
inline int runInChild(const std::function<int()> &body, bool unprivileged)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (unprivileged && geteuid() == 0) {
            struct passwd *nobody = getpwnam("nobody");
            uid_t uid = nobody ? nobody->pw_uid : 65534;
            gid_t gid = nobody ? nobody->pw_gid : 65534;
            if (setgid(gid) != 0 || setuid(uid) != 0)
                _exit(99);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct CommandRun {
    int status;
    std::string out; // standard output and standard error
};

// Runs a shell command and returns its exit status and what it printed on standard output.
inline CommandRun runShell(const std::string &command)
{
    FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, got);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Runs a shell command and returns its exit status and what it printed on either stream.
inline CommandRun runCommand(const std::string &command)
{
    return runShell(command + " 2>&1");
}

struct SplitRun {
    int status;
    std::string out; // standard output
    std::string err; // standard error, through errFile
};

// Runs a shell command, keeping what it prints on standard error apart in errFile.
inline SplitRun runCommandSplit(const std::string &command, const std::string &errFile)
{
    const CommandRun run = runShell(command + " 2>'" + errFile + "'");
    return {run.status, run.out, readFile(errFile)};
}

} // namespace verbalis::test
