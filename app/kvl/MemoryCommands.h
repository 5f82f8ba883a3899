// kvl memory: the translation memory from the command line — add, import, export, suggest,
// search, stats, delete and copy.
#pragma once

#include <memory>
#include <string>

namespace verbalis
{

class CommandArgs;
class MemoryStore;
struct LanguagePair;

// What opening a memory file that is not there does: refuse, or make it.
enum class MissingMemory { Refuse, Create };

// The memory a file's path or a team memory's URL names (as openMemory takes it).
std::unique_ptr<MemoryStore> openNamedMemory(const std::string &urlOrPath, MissingMemory missing);

// After a lookup for languages found nothing: when the memory holds only units of other
// languages, says on standard error which pair was searched and what it holds (languagesNote).
void printLanguagesNote(MemoryStore &store, const LanguagePair &languages);

// Each is one kvl memory command, on the user's memory or the one --memory names. Returns the
// exit status: 0 done, 1 an error (printed on standard error; the memory is unchanged), 2 a usage
// error (printed with the usage).
int memoryAdd(const CommandArgs &args);     // SOURCE DEST
int memoryImport(const CommandArgs &args);  // FILE.tmx
int memoryExport(const CommandArgs &args);  // OUT.tmx
int memorySuggest(const CommandArgs &args); // TEXT
// The concordance the Suggestions panel's search shows: "source<TAB>translation" per unit,
// escaped as dump escapes, the newest first, then "found: N".
int memorySearch(const CommandArgs &args); // TEXT
int memoryStats(const CommandArgs &args);
int memoryDelete(const CommandArgs &args);
// Into the memory --to names, from the one --from names.
int memoryCopy(const CommandArgs &args);
// The units kept for team memories that were away: "URL<TAB>N" per memory, then "total: N";
// --send sends each memory's to it, --drop URL drops those of one memory.
int memoryQueue(const CommandArgs &args);

} // namespace verbalis
