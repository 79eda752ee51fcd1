// COVLog: the writer of the binary log files (".vxl"). It appends one
// length-prefixed text record per line after a 560-byte header and keeps the
// header's counters up to date; the format is described in docs/log_files.md.
//
// Files are named <directory><prefix><YYYYMMDD>_<sequence><extension>. A new
// file starts on a new local day (sequence 0) and when a file reaches the
// roll size (next sequence); an existing valid file of the current name is
// adopted (its key and counters) and appended to.
//
// Records and header are XORed with a per-file key, and the key field with a
// fixed word. This keeps the text from being read at a glance; it hides
// nothing from anyone who has this description.
//
// Failure: a file that cannot be made or opened at Open, or whose header does
// not validate, leaves the log closed (mode closed), and every later write
// reports failure at once. A file that is there but could not be opened, or
// whose header could not be written or read, is tried again before each
// record. A write that fails (a full disk, a file-size
// limit) loses its own record or header update only: the end offset does not
// move, so the next record is written over whatever the failed one left
// behind, and the next flush writes the header whole. A file of a new day or
// sequence that cannot be opened is tried again before the next record.
// Nothing is raised. The file stays readable throughout: the header's end
// offset only ever covers whole records.
//
// Threads: every operation takes the object's mutex, so any thread may call
// any operation, and records of different threads never interleave. Two
// writers on one file (two objects or processes) are not kept apart here;
// the API log's slot does that.
//
// Ownership: the object owns its open file and closes it (writing the
// header) on destruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/locks.h"
#include "platform/file.h"

namespace ov {

// One entry of the header's category table: the record type it names.
struct SLogCategory {
    uint16_t id = 0;
    char name[21] = {};  // at most 20 bytes and a NUL
    uint16_t enabled = 0;
};

// The header, plain, as held in memory. Its file form is little-endian and
// scrambled (EncodeHeader in the source).
struct SLogFileHeader {
    uint16_t version = 0;
    uint16_t categoryCount = 0;
    char maker[12] = {};
    char title[12] = {};
    char key[12] = {};  // 11 characters and a NUL
    uint32_t headerSize = 0;
    uint32_t endOffset = 0;  // where the next record goes
    uint32_t maxOffset = 0;  // never below endOffset
    uint32_t recordCount = 0;
    uint32_t packetCount = 0;  // records of type 15 among them
    SLogCategory categories[20];
};

class COVLog {
public:
    static constexpr uint16_t kVersion = 100;
    static constexpr uint32_t kHeaderSize = 560;
    static constexpr size_t kCategoryBytes = 25;
    static constexpr int kMaxCategories = 20;
    static constexpr size_t kMaxCategoryName = 20;
    static constexpr size_t kKeyLength = 11;
    static constexpr size_t kMaxRecord = 10240;                       // length field, type, time, data
    static constexpr size_t kRecordOverhead = 22;                     // length field (2), type (2), time (18)
    static constexpr size_t kMaxData = kMaxRecord - kRecordOverhead;  // 10,218
    static constexpr uint32_t kRollSize = 2000000000u;
    // The constant that masks the key field; 9 letters.
    static constexpr char kFixedWord[] = "OvLogMask";
    static constexpr uint16_t kTextType = 0;
    static constexpr uint16_t kPacketType = 15;
    static constexpr uint16_t kDataType = 11;

    // The local date as YYYYMMDD; replaceable so that tests can turn the day.
    using DateSource = int (*)();

    COVLog();
    virtual ~COVLog();
    COVLog(const COVLog&) = delete;
    COVLog& operator=(const COVLog&) = delete;

    // Stores the directory (normalised to end with a separator, "./" when
    // empty; every missing level is created), the name prefix and the
    // extension, and builds the current path. false for a NULL text or when
    // the directory cannot be made.
    bool SetFileName(const char* directory, const char* prefix, const char* extension);

    // `path` NULL or empty: opens the built path for writing and writes the
    // record "VXL is opened...". false when no file can be made or the file
    // is not ours; true otherwise, also when the file that is there could not
    // be opened or given its header (it is then tried again before each
    // record) or that record could not be written. Reading an existing file is not supported
    // here: any other path fails.
    bool Open(const char* path);

    // One text record (type 0). Fails when the log is closed, when the text
    // is empty or longer than kMaxData, or when the write failed (the log
    // stays open and the next record takes this one's place).
    bool WriteText(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // A text record of `length` bytes (not formatted) followed at once by
    // the header's counters, under one hold of the lock: what WriteText and
    // Flush do together. Fails as WriteText does.
    bool WriteLine(const char* text, size_t length);
    // Several text records, as WriteLine would write them one after the
    // other, in one write of the file and one update of the counters when
    // they all fit in the current file. Records that would carry the file to
    // its roll size, and a write that fails, go one at a time, so that each
    // lands in the file WriteLine would put it in and a failure loses only
    // its own record. true when every record was written.
    bool WriteLines(const std::string_view* lines, size_t count);

    // Writes the header, so that the file's counters cover every record.
    bool Flush();

    // Writes the record "VXL is closed!", closes the file, and resets the
    // object: names cleared (SetFileName is needed again), fresh header and
    // key.
    bool Close();

    // Deletes the files of the directory ending in the extension that were
    // last written more than days × 86,400 seconds ago.
    void DeleteOldFiles(unsigned days);

    // Adds an enabled category {id, name}; the header is written at once.
    // Fails for a negative id, a NULL name or one of more than 20 bytes, an
    // id that is present with another name, or a full table. An id that is
    // present with the same name succeeds (and is enabled again).
    bool AddCategory(short id, const char* name);

    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] std::string CurrentPath() const;

    // The size at which a file is full and the next record starts the next
    // sequence number; kRollSize unless a test sets a small one.
    void SetRollSize(uint32_t bytes);
    void SetDateSource(DateSource source);

private:
    enum class EMode { Closed = 0, Writing = 1 };

    void Reset();
    void NewKey();
    void MakeKeyStream();
    void BuildPath();
    bool OpenFile();
    void CloseFile();
    bool CheckRoll();
    bool WriteRecord(uint16_t type, const char* data, size_t length);
    // Lays out one record (length, type, time stamp, data, scrambled) at
    // `out`; returns its size. `length` is 1..kMaxData.
    size_t BuildRecord(uint16_t type, const char* data, size_t length, unsigned char* out) const;
    // The counters after a record of `total` bytes was written at the end.
    void CountRecord(uint16_t type, size_t total);
    bool WriteHeader(bool force);
    // Only the counters that each record changes, patched into the header
    // last written whole (which is written whole when there is none).
    bool WriteCounters();
    // Unreadable: the read failed. Foreign: the file holds no valid header.
    enum class EHeader { Valid, Unreadable, Foreign };
    EHeader ReadHeader();
    // Gives up on the file when Open fails: closes it and stops logging.
    void Abandon();

    mutable CMUTEX m_mutex;
    EMode m_mode = EMode::Closed;
    int m_sequence = 0;
    int m_date = 0;  // YYYYMMDD of the current name
    std::string m_path;
    std::string m_directory;
    std::string m_prefix;
    std::string m_extension;
    ovplat::CFile m_file;
    SLogFileHeader m_header;
    uint32_t m_rollSize = kRollSize;
    DateSource m_today;
    // Work buffers of the write path, used under the mutex only; members
    // rather than locals to keep the callers' stacks small.
    char m_text[kMaxRecord];
    unsigned char m_record[kMaxRecord];
    std::vector<unsigned char> m_batch;  // the records of one WriteLines
    // The header as last written whole, scrambled; valid only while nothing
    // but the counters has changed since.
    unsigned char m_headerImage[kHeaderSize];
    bool m_imageValid = false;
    // The key repeated over a whole record, so that a record is scrambled
    // a word at a time; made again whenever the key changes.
    unsigned char m_keyStream[kMaxRecord];
};

// Directory functions that the API log uses too: it must reserve its slot in the log's
// directory before the log names its files.
namespace vxl {
// "./" for an empty directory; a separator appended when missing.
std::string NormaliseDirectory(const char* directory);
// Creates every missing level of `directory`, from the top; true when it
// exists afterwards.
bool MakeDirectories(const std::string& directory);
}  // namespace vxl

}  // namespace ov
