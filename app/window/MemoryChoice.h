// Which translation memory the window works with, decided in one place for the panel, the saves
// and Pre-translate: the one the settings name (a memory file's path or a team memory's URL),
// else the user's own file. For a team memory it also knows whether the server was found away:
// then nothing asks it again for RetryAfter, and whoever would ask answers with the message the
// server's absence gave ("Team memory not reachable: ...") at once instead.
#pragma once

#include "memory/MemoryStore.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace verbalis
{

class HeldPairs;
class IniFile;

class MemoryChoice
{
public:
    // How long a team memory that was found away is left alone.
    static constexpr std::chrono::seconds RetryAfter{30};
    // How long one statement to a team memory may take, waiting for another program's lock
    // included, before the memory counts as away.
    static constexpr std::chrono::milliseconds TimeLimit{15000};

    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // configured as configuredMemory gives it (empty: the user's own memory file); clock: the
    // steady clock when empty.
    explicit MemoryChoice(std::string configured, Clock clock = {},
                          std::chrono::milliseconds timeLimit = TimeLimit);
    // The memory the settings file names.
    static std::shared_ptr<MemoryChoice>
    fromSettings(const IniFile &settings, Clock clock = {},
                 std::chrono::milliseconds timeLimit = TimeLimit);

    // The memory file's path or the team memory's URL.
    const std::string &location() const { return m_location; }
    bool isTeamMemory() const { return m_team; }
    // A store of the memory, for the thread that calls it; throws what opening it throws. It
    // answers a document's lookups from every pair that serves it (AnyRegionMemory), the pairs
    // counted once for all the stores opened here.
    std::unique_ptr<MemoryStore> open() const;

    // The following may be called from any thread.
    // The message while the memory is left alone after it was found away; empty when it may be
    // asked.
    std::string leftAlone() const;
    // It was found away, why saying so (a MemoryUnreachable's text).
    void wentAway(const std::string &why);
    // It answered.
    void back();

private:
    const std::string m_configured;
    const std::string m_location;
    const bool m_team;
    Clock m_clock;
    const std::shared_ptr<HeldPairs> m_held;
    const std::chrono::milliseconds m_timeLimit;
    mutable std::mutex m_mutex;
    std::optional<std::chrono::steady_clock::time_point> m_awaySince;
    std::string m_awayMessage;
};

} // namespace verbalis
