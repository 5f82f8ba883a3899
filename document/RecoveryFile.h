// The recovery file: the destination lines of a document that its saved file does not hold yet,
// written while the user edits so that a kill, a crash or a lost session loses nothing typed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

struct RecoveredLine {
    int index;           // the line's index in the destination list
    std::u16string text; // the whole line, marker included
};

// The source file a recovery file was written for, as it was then: a file of the same path but
// another size or time is another source, to which the lines do not belong.
struct SourceStamp {
    std::string path;            // empty: no stamp (a file of the first form)
    std::uint64_t size = 0;      // in bytes
    std::int64_t modifiedNs = 0; // the last change, in nanoseconds since 1970

    bool operator==(const SourceStamp &) const = default;
};

// The stamp of the file at path as it is now (links followed, as the file is read), with path
// as given; nullopt when it cannot be looked at.
std::optional<SourceStamp> sourceStampOf(const std::string &path);

struct RecoveryContent {
    // The file the lines belong to: the destination file, or the source file of a new
    // translation. It tells two documents apart whose file names hash alike.
    std::string documentPath;
    std::vector<RecoveredLine> lines; // by ascending index, each index once
    SourceStamp source{};
};

// The recovery folder inside the user's data folder (userDataFolder()); empty for an empty one.
std::string recoveryFolderIn(const std::string &dataFolder);

// The file name for a document: the document's own file name (cut to a sane length) followed by
// a hash of its whole path, so that files of the same name in other folders do not meet.
std::string recoveryFileName(const std::string &documentPath);

// The bytes of a recovery file: UTF-8 text, a header line, the document's path, the source's
// stamp (size, time and path), one line per recovered line (index, tab, text with a backslash,
// control characters and lone surrogates escaped) and a closing line with the count of lines
// and a checksum of everything before it. README.md describes the form.
std::string recoveryBytes(const RecoveryContent &content);

// The largest recovery file of at most lineCount lines of at most unitCount code units in all
// (and paths as long as the system allows): the limit for readRecoveryFile. The largest
// std::uint64_t where that does not fit in one.
std::uint64_t largestRecoveryBytes(std::uint64_t lineCount, std::uint64_t unitCount);

// The content of a recovery file; nullopt when the bytes are not a whole, intact recovery file
// (cut short, changed, or not one at all) or when a line holds a line break or U+0000. A file
// of the first form, which had no source line, comes with an empty stamp.
std::optional<RecoveryContent> parseRecovery(std::string_view bytes);

// Writes the file atomically, for the user alone (0600), creating its folder (0700) when
// needed. An existing folder must be the user's own, not a symbolic link, and closed to
// writes by anyone else; a symbolic link in the file's place is replaced, never followed.
// Throws Error.
void writeRecoveryFile(const std::string &path, const RecoveryContent &content);

// What readRecoveryFile found.
enum class RecoveryFileStatus {
    Missing,      // no file
    Found,        // a whole, intact recovery file: content holds it
    Damaged,      // not a whole, intact recovery file
    Unreadable,   // it cannot be read (errorCode says why)
    TooLarge,     // larger than the document's lines allow
    NotRegular,   // a folder, a pipe, a device or a symbolic link: never opened as a file
    ForeignOwner, // another user's file
};

struct RecoveryFileState {
    RecoveryFileStatus status = RecoveryFileStatus::Missing;
    std::chrono::system_clock::time_point modified; // its last change; zero if not looked at
    std::optional<RecoveryContent> content;         // exactly when Found
    int errorCode = 0;                              // Unreadable: the errno of the failure

    bool exists() const { return status != RecoveryFileStatus::Missing; }
};

// Reads the recovery file at path without following a symbolic link in its place or waiting on a
// pipe; a file of more than maxBytes bytes is not read.
RecoveryFileState readRecoveryFile(const std::string &path, std::uint64_t maxBytes);

// The last change of a file; nullopt when there is no such file.
std::optional<std::chrono::system_clock::time_point> fileModifiedTime(const std::string &path);

} // namespace verbalis
