// Writes a file so that the previous one survives any failure: a new file is written beside the
// target and renamed over it only when it is completely on disk.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

class AtomicFile
{
public:
    // Prepares to replace path (a symbolic link is followed and its target replaced). Throws
    // Error ("kann nicht erstellt werden") when the target or its folder is not writable.
    explicit AtomicFile(const std::string &path);
    ~AtomicFile(); // removes the new file unless commit() succeeded
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Throws Error "Stream-Schreibfehler" when the bytes cannot be written (a full disk).
    void write(std::string_view bytes);
    // Flushes the new file to disk, gives it the previous file's permissions and renames it over
    // the target. Throws Error; the previous file is then unchanged.
    void commit();

private:
    void discard();

    std::string m_fullPath;   // as the user named it, made absolute
    std::string m_targetPath; // where the bytes go: the link's target for a symbolic link
    std::string m_tempPath;
    int m_fd = -1;
    bool m_targetExists = false;
    unsigned m_mode = 0;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
};

// The path made absolute against the current folder, with "." and ".." resolved lexically.
std::string absolutePath(const std::string &path);

} // namespace verbalis
