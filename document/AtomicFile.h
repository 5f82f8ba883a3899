// Writes a file so that the previous one survives any failure: the new content is written beside
// the target and put in its place only when it is completely on disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace verbalis
{

class AtomicFile
{
public:
    // How the new content reaches the target.
    enum class Method {
        // An unnamed file in the target's folder (O_TMPFILE), named only once it is complete:
        // a killed save leaves nothing behind.
        Unnamed,
        // A short hidden file ".verbalis-XXXXXX" beside the target, where the file system has
        // no unnamed files.
        Named,
        // The folder refuses new files but the target is writable: the old content is copied
        // into the user's cache folder, the target overwritten and the copy removed. Not atomic.
        InPlace,
    };

    // Prepares to replace path. Symbolic links are followed as the system follows them, and the
    // file they lead to is replaced. Throws Error ("kann nicht erstellt werden") when the target
    // cannot be written. preferred: Named skips the unnamed file (for tests).
    explicit AtomicFile(const std::string &path, Method preferred = Method::Unnamed);
    // Prepares to replace name inside folder (an open folder, which the caller keeps) with a
    // file that only the user may touch: it is made 0600 and never overwritten in place. A
    // symbolic link in name's place is never followed: the new file replaces the link and its
    // target is left alone. path names the file in errors. Throws Error as above.
    AtomicFile(int folder, const std::string &name, const std::string &path);
    ~AtomicFile(); // drops the new content unless commit() succeeded
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Throws Error "Stream-Schreibfehler" when the bytes cannot be written (a full disk); the
    // previous file is then as it was.
    void write(std::string_view bytes);
    // Flushes the new content, gives it the previous file's permissions, owner (or at least its
    // group) and puts it in place. Throws Error; the previous file is then unchanged.
    void commit();

    Method method() const { return m_method; }

private:
    void checkTarget(const struct stat &info);
    void openTemporary(Method preferred);
    bool openInPlace();
    void makeBackup();
    // Puts the old content back after a failed in-place write; false when that failed too.
    bool restoreBackup();
    void removeBackup();
    [[noreturn]] void failWrite();
    void linkIntoPlace();
    void discard();

    std::string m_fullPath; // as the user named it, made absolute
    int m_folder = -1;      // the folder that holds the target, every link followed
    std::string m_name;     // the target's name in m_folder
    int m_fd = -1;
    Method m_method = Method::Unnamed;
    std::string m_tempName; // Named: the temporary's name in m_folder
    bool m_targetExists = false;
    bool m_private = false; // the constructor with a folder: 0600, no link followed
    unsigned m_mode = 0;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    std::uint64_t m_written = 0;
    std::uint64_t m_oldSize = 0;
    std::string m_backupPath; // InPlace: the copy of the old content
    bool m_touched = false;   // InPlace: the target may differ from the copy
};

// The path made absolute against the current folder, with "." and ".." resolved lexically.
std::string absolutePath(const std::string &path);

// The folder that holds copies of files being overwritten in place: $XDG_CACHE_HOME/Verbalis,
// else ~/.cache/Verbalis; empty when the user has no home folder.
std::string backupFolder();

} // namespace verbalis
