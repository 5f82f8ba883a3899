// kvl memory queue: the units the editor kept for team memories that were away, per memory, and
// sending or dropping them.
#include "app/kvl/KvlCommandLine.h"
#include "app/kvl/MemoryCommands.h"
#include "document/Error.h"
#include "memory/OpenMemory.h"
#include "memory/TeamMemoryQueue.h"

#include <cstdio>
#include <exception>

namespace verbalis
{

namespace
{

// Lists, sends or drops queued units, one queue file at a time, gathering the report in one string
// that is printed at the end. Each store's units are summed over its language pairs, both for
// files with no recorded URL, which are opened directly, and for queues reached through
// TeamMemoryQueue. --send and --drop exclude each other; with neither, the queues are listed and a
// total follows.
std::size_t unitCount(MemoryStore &store)
{
    std::size_t units = 0;
    for (const PairCount &pair : store.stats())
        units += pair.units;
    return units;
}

} // namespace

int memoryQueue(const CommandArgs &args)
{
    if (args.has(Option::Send) && args.has(Option::Drop))
        return usageError("memory queue takes --send or --drop, not both");
    const std::string first = userTeamQueuePath();
    std::string out;
    int status = 0;
    std::size_t total = 0;
    bool dropped = false;
    for (const QueueFile &file : teamQueueFiles(first)) {
        if (!file.url) {
            // Kept by an earlier version, for a memory it did not record: listed, never sent.
            if (!args.has(Option::Send) && !args.has(Option::Drop)) {
                const std::size_t units = unitCount(*openMemory(file.path));
                if (units > 0)
                    out +=
                        "(memory not recorded) " + file.path + '\t' + std::to_string(units) + '\n';
                total += units;
            }
            continue;
        }
        TeamMemoryQueue queue(first, *file.url);
        const std::size_t units = unitCount(queue.store());
        if (args.has(Option::Drop)) {
            // The URL is compared character by character, so it has to be given just as the
            // listing shows it.
            if (*file.url != args.value(Option::Drop))
                continue;
            // remove takes one language pair at a time; the transaction makes emptying the queue
            // all or nothing across its pairs.
            inTransaction(queue.store(), [&] {
                for (const PairCount &pair : queue.store().stats())
                    queue.store().remove(pair.languages, std::nullopt);
            });
            out += "dropped: " + std::to_string(units) + " units\n";
            dropped = true;
        } else if (args.has(Option::Send)) {
            // An empty queue is passed over before its team memory is opened, so one that is away
            // causes no error when nothing waits for it.
            if (units == 0)
                continue;
            try {
                const std::unique_ptr<MemoryStore> team = openMemory(*file.url);
                const std::size_t sent = queue.sendTo(*team);
                out += *file.url + "\tsent: " + std::to_string(sent) + " units\n";
            } catch (...) {
                // The loop goes on to the next memory after a failure, and a later success does
                // not reset the status, so one failed send makes the whole command return 1.
                status = failure(exceptionText(std::current_exception()) + " (" +
                                 std::to_string(units) + " units stay queued)");
            }
        } else if (units > 0) {
            out += *file.url + '\t' + std::to_string(units) + '\n';
            total += units;
        }
    }
    // Nothing is lost by returning before the print: with --drop, only a matching queue adds to
    // the report. A matching queue that holds no units still counts as dropped.
    if (args.has(Option::Drop) && !dropped)
        return failure("no units are queued for \"" + args.value(Option::Drop) + "\"");
    if (!args.has(Option::Drop) && !args.has(Option::Send))
        out += "total: " + std::to_string(total) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}

} // namespace verbalis
