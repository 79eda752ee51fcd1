// Files and directories, behind one narrow interface.
//
// Every file the library writes (flow files, binary logs) goes through CFile,
// so that a test can make the Nth operation fail (SetIoFaultHook) and so that
// the POSIX and Windows back ends differ only below this header. Writes go
// straight to the system without a user-space buffer: what a call wrote
// survives the death of the process. Descriptors are never inherited by child
// processes.
//
// A file whose first bytes are rewritten after every record (a log's header)
// can keep them mapped (MapHead): a positioned write that falls within them
// is then a store into the system's own copy of the file, which is what a
// write would have changed, without a system call. It survives the death of
// the process just the same.
//
// A CFile is owned by one object at a time; its operations are not
// synchronised, the owner serialises them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovplat {

// The separator that the system puts between directory levels.
char PathSeparator();

enum class EOpen {
    ReadOnly,        // existing file, reading
    ReadWrite,       // existing file, reading and writing ("r+b")
    CreateTruncate,  // created or emptied, reading and writing ("w+b")
    ReadWriteCreate  // created when missing, kept otherwise, reading and writing
};

enum class EWhence { Begin, Current, End };

class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;

    bool Open(const std::string& path, EOpen mode);
    void Close();
    [[nodiscard]] bool IsOpen() const;

    // Both return the number of bytes moved; fewer than asked means end of
    // file (Read) or failure (Write). Interrupted system calls are resumed.
    size_t Read(void* buffer, size_t size);
    size_t Write(const void* data, size_t size);
    // As Write, at `offset` from the start, in one system call where the
    // system has one (none within the mapped head); the file position
    // afterwards is unspecified.
    size_t WriteAt(int64_t offset, const void* data, size_t size);
    // Maps the file's first `size` bytes, which it must already hold (they
    // are not added to it), for WriteAt above. False when the system cannot
    // map the file; writes then go on as system calls. Truncate and Close end
    // the mapping. On POSIX systems another process that cuts the file below
    // the mapped bytes makes the next store into them fault (Windows refuses
    // to cut a mapped file): map only a file that nobody else cuts.
    bool MapHead(size_t size);
    bool Seek(int64_t offset, EWhence whence);
    [[nodiscard]] std::optional<int64_t> Tell() const;
    [[nodiscard]] std::optional<int64_t> Size() const;
    // Cuts or extends the file to `size` bytes.
    bool Truncate(int64_t size);
    // Asks the system to keep what was written across a power cut. The
    // library does not call it on every write: a process that dies keeps
    // its writes without it.
    bool Sync();

    [[nodiscard]] const std::string& Path() const { return m_path; }

private:
    // The system's part of MapHead, once the file is known to hold `size` bytes.
    bool MapSystem(size_t size);
    void UnmapHead();
    // Within the mapped head: copies the bytes there.
    bool StoreInHead(int64_t offset, const void* data, size_t size);

    intptr_t m_handle = -1;
    std::string m_path;
    void* m_head = nullptr;  // the mapped first bytes, or nullptr
    size_t m_headSize = 0;
    intptr_t m_headMapping = 0;  // the mapping object where the system has one
};

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
std::optional<int64_t> FileSize(const std::string& path);
// Creates one directory level; true when it exists afterwards.
bool MakeDirectory(const std::string& path);
bool RemoveFile(const std::string& path);

struct SDirEntry {
    std::string name;              // without the directory
    int64_t lastWriteSeconds = 0;  // seconds since 1970 (UTC)
    bool isDirectory = false;
};
// The entries of a directory, without "." and "..". Empty when it cannot be read.
std::vector<SDirEntry> ListDirectory(const std::string& directory);

// ---- fault injection, for tests --------------------------------------------
// A hook that is asked before each operation on a CFile; returning true makes
// that operation fail as the system would (a write writes nothing, an open
// fails). Process-wide; nullptr (the default) turns it off.
enum class EIoOp { Open, Read, Write, Seek, Truncate, Sync, Map };
using IoFaultHook = bool (*)(EIoOp op, std::string_view path);
void SetIoFaultHook(IoFaultHook hook);

}  // namespace ovplat
