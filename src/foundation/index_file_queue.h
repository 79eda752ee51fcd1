// CIndexFileQueue: the flow file, a persistent append-only queue of records.
//
// Each trader interface instance keeps one in its data manager. The flow
// thread appends every message delivered to the application; after a login
// the queue is read back from position 0 to decide whether the earlier flow
// of the same trading session is replayed. docs/flow_files.md describes the
// files.
//
// Records live in numbered pairs of files: B_k.idx holds one 24-byte entry per
// record, B_k.dat the bodies back to back. A record is addressed by its
// position, counted from 0 across all pairs in pair order. A pair is closed
// and the next begun once its data file has reached the roll size (512 MiB)
// after a write. Appends are kept in memory and written in batches of
// `capacity` records, bodies before entries; reads go through a window of up
// to `capacity` consecutive records.
//
// Crash safety: opening for writing first cuts the last pair back to its last
// whole record (a partial entry, every entry from the first whose body is not
// wholly in the data file or does not follow its predecessor, and body bytes
// that no entry covers are removed), so neither a torn tail left by a crash
// nor a damaged entry ever hides a later record from a reader. A reader treats a partial entry
// and uncovered body bytes as the end of the flow. Offsets and lengths read
// from disk are checked before they are used: an entry that points outside its
// data file, or a record longer than the caller's buffer, gives a negative
// code and nothing is overrun.
//
// After a failed write: the flush puts the files back as they were before it
// (as far as the system lets it; what may remain is a partial entry or body
// bytes that no entry covers, which readers ignore and the next flush
// overwrites, because a flush writes at the end of the last whole record
// rather than at the end of the file). The batch stays in memory, so no more
// than `capacity` records are ever buffered. The next Append first writes that
// batch again; when this fails too, the new record is refused with
// kWriteBlocked. Close tries once more and drops the batch when that fails.
//
// Threads: every public operation holds the queue's (re-entrant) mutex for its
// whole run, so any thread may call any of them; an append on the flow thread
// and a read-back on the login path never interleave inside one call.
// Ownership: the queue owns its files and buffers; callers own the buffers
// they pass in, and the queue keeps no pointer to them.
#pragma once

#include "foundation/locks.h"
#include "platform/file.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ov {

// One index entry as held in memory. On disk it is 24 bytes, little-endian,
// packed in this order.
struct SFlowIndexEntry {
    uint64_t Key = 0;     // given by the writer, stored only
    uint64_t Seq = 0;     // given by the writer, stored only
    uint32_t Offset = 0;  // of the body in its pair's data file
    uint32_t Length = 0;  // of the body, in bytes
};

class CIndexFileQueue {
public:
    static constexpr int kModeRead = 1;
    static constexpr int kModeWrite = 2;
    static constexpr uint32_t kEntrySize = 24;
    static constexpr uint32_t kMaxBody = 65536;
    static constexpr int kMaxCapacity = 300;
    static constexpr uint32_t kDefaultRollBytes = 536870912;  // 512 MiB
    // The longest directory and base path, in characters. A longer one makes
    // Open fail: a cut path would name some other flow's files.
    static constexpr size_t kMaxPath = 511;

    // Result codes. Each operation numbers its own, so the same number can
    // mean different things for different operations; the names say whose
    // code each one is. The operations below say when each is given.
    // Flush (and Append, which passes them on):
    static constexpr int kFlushIndexSeek = -1;   // seeking the index file failed
    static constexpr int kFlushIndexShort = -2;  // fewer entries written than buffered
    static constexpr int kFlushDataShort = -3;   // fewer body bytes written than buffered
    static constexpr int kFlushDataSeek = -4;    // seeking the data file failed
    static constexpr int kFlushNextIndex = -5;   // the next pair's index file cannot be created
    static constexpr int kFlushNextData = -6;    // the next pair's data file cannot be created
    // Append:
    static constexpr int kNotWritable = -10;   // not open for writing
    static constexpr int kBadRecord = -11;     // record refused
    static constexpr int kWriteBlocked = -12;  // earlier batch still unwritten
    // Get:
    static constexpr int kBadOutput = -1;       // an output pointer is NULL
    static constexpr int kBufferTooSmall = -7;  // the record does not fit the buffer
    // Load (and Get, which passes them on):
    static constexpr int kLoadNotReadable = -1;   // not open for reading
    static constexpr int kLoadPairUnopened = -4;  // the pair holding the position cannot be opened
    static constexpr int kLoadNoPair = -6;        // no pair holds the position
    static constexpr int kLoadIndexSize = -8;     // a newly found index file's size cannot be read
    static constexpr int kLoadTableFull = -9;     // the count table cannot grow
    // ReadPair (and Load, which passes them on):
    static constexpr int kReadBadArgument = -1;
    static constexpr int kReadPastIndex = -2;  // no entry could be read
    static constexpr int kReadSeek = -3;
    static constexpr int kReadBodyShort = -4;  // fewer body bytes read than the entries cover
    static constexpr int kDamagedEntry = -5;
    // ScanIndex:
    static constexpr int kScanIndexMissing = -1;
    static constexpr int kScanIndexSize = -2;
    static constexpr int kScanEntryRead = -3;
    static constexpr int kScanEntrySeek = -4;

    // rollBytes: the data file size at which the next pair is begun. Only
    // tests give anything but the default.
    explicit CIndexFileQueue(uint32_t rollBytes = kDefaultRollBytes);
    ~CIndexFileQueue();  // closes, and so writes the buffered records
    CIndexFileQueue(const CIndexFileQueue&) = delete;
    CIndexFileQueue& operator=(const CIndexFileQueue&) = delete;

    // The directory becomes flowPath + separator + "OVFlow" (no separator is
    // added when flowPath ends with one); NULL or "" means "OVFlow" in the
    // current directory, decided at Open. Takes effect at the next Open.
    void SetPath(const char* flowPath);

    // mode kModeRead or kModeWrite. Creates the directory (one level) when it
    // is missing, closes the queue, then opens the flow whose base path is
    // directory/<prefix><fileNumber> (a NULL or empty prefix, or one that ends
    // with a separator, means none). With no pair on disk, pair 0 is created
    // empty. truncate empties every existing pair and starts again at pair 0.
    // capacity is clamped to 1..300. Writing first cuts the last pair back to
    // its last whole record and appends after it; reading starts at pair 0.
    // false leaves the queue closed.
    bool Open(int mode, int fileNumber, const char* prefix, int capacity, bool truncate);

    // Writes what is buffered and closes the files. 0, or the negative code
    // of that last flush (the batch is then lost). Closing a closed queue
    // does nothing and returns 0.
    int Close();

    // Buffers one record and writes the batch once `capacity` records are
    // buffered. data is copied; length is 1..65,536.
    //   1            taken (and written, when the batch became full)
    //   kFlushIndexSeek .. kFlushDataSeek (-1 .. -4)
    //                taken, but writing its batch failed; the
    //                batch stays buffered and the next Append writes it again
    //   kFlushNextIndex, kFlushNextData (-5, -6)
    //                taken and written, but the next pair could not be begun;
    //                writing goes on in the current pair and the next flush
    //                tries again
    //   kNotWritable the queue is not open for writing; nothing is touched
    //   kBadRecord   data is NULL, length is 0 or above 65,536, or the pair's
    //                data file would pass 4 GiB; nothing is touched
    //   kWriteBlocked the buffer holds a batch that still cannot be written;
    //                the record is not taken
    int Append(uint64_t key, uint64_t seq, const void* data, uint32_t length);

    // Writes the buffered records when forced or when `capacity` of them are
    // buffered, then begins the next pair when the data file has reached the
    // roll size. 0 when done or nothing was due, else one of the kFlush codes
    // above.
    int Flush(bool forced);

    // Copies the record at `position` into buffer (capacity bytes) and
    // returns its length (> 0), with its sequence number and key.
    //   0                the position lies beyond the last record; *length = 0
    //   kBadOutput       an output pointer is NULL
    //   kLoadNotReadable the queue is not open for reading
    //   kBufferTooSmall  the record is longer than capacity; nothing is
    //                    copied and *length tells the record's length
    //   other negatives  Load's and ReadPair's codes; *length = 0
    int Get(uint64_t position, uint64_t* seq, uint64_t* key, void* buffer, uint32_t capacity, uint32_t* length);

    // Fills the read window with up to `count` (at most capacity) records
    // from position on, across pairs. Returns the number of records in the
    // window (fewer when a pair or the flow ends, or when a damaged entry
    // follows), 0 when the position lies beyond the last record, or
    // one of the kLoad codes above, or ReadPair's code for the first record
    // of the window.
    int Load(uint64_t position, int count);

    // Reads up to `count` consecutive entries of the current pair from entry
    // `firstEntry` on into `entries`, and their bodies into `bodies`; the
    // entry list stops before the first entry that is not wholly inside the
    // data file, does not follow its predecessor, or whose body does not fit.
    // Returns the number of entries read, with the body bytes in *bodyBytes;
    //   kReadBadArgument  NULL bodyBytes, count 0 or above entries.size(),
    //                     files not open, or the first body does not fit
    //                     `bodies`
    //   kReadPastIndex    the position lies past the index
    //   kReadSeek         a seek failed (or the data file's size is unknown)
    //   kReadBodyShort    fewer body bytes read than the entries cover
    //   kDamagedEntry     the first entry is damaged: its length is 0 or
    //                     above 65,536, or its body lies outside the data file
    int ReadPair(uint64_t firstEntry, uint32_t count, std::span<SFlowIndexEntry> entries, std::span<uint8_t> bodies,
                 uint32_t* bodyBytes);

    // Re-counts the entries of every known pair and takes the end of the last
    // pair's last body as the place to write next. 1, or
    //   kScanIndexMissing  an index file is missing
    //   kScanIndexSize     its size cannot be read
    //   kScanEntrySeek     seeking to its last entry failed
    //   kScanEntryRead     that entry cannot be read
    int ScanIndex();

private:
    std::string IndexPath(uint32_t pair) const;
    std::string DataPath(uint32_t pair) const;
    uint64_t PairStart(uint32_t pair) const;
    bool Holds(uint32_t pair, uint64_t position) const;
    int FindPair(uint64_t position, uint32_t* pair);
    int DiscoverPair();
    bool OpenPair(uint32_t pair, ovplat::EOpen mode);
    bool CountPairs(bool truncate);
    bool CutToLastWholeRecord();
    int WriteBatch();
    int BeginNextPair();
    void Reset();

    const uint32_t m_rollBytes;
    ov::CMUTEX m_mutex;

    int m_mode = 0;  // 0 closed, else kModeRead or kModeWrite
    std::string m_directory;
    bool m_directoryTooLong = false;
    std::string m_basePath;

    uint32_t m_fileCount = 0;    // pairs known
    uint32_t m_currentPair = 0;  // the pair whose files are open
    // Entries in pairs 0..k, per pair k; kept for reading only.
    std::vector<uint64_t> m_counts;
    ovplat::CFile m_index;
    ovplat::CFile m_data;

    // Writing: the current pair on disk, then the batch in memory.
    uint64_t m_pairEntries = 0;  // whole entries of the current pair on disk
    uint64_t m_dataEnd = 0;      // end of the last whole body on disk
    uint32_t m_writeCapacity = 0;
    uint32_t m_batchCount = 0;
    std::vector<uint8_t> m_batchIndex;  // encoded entries
    std::vector<uint8_t> m_batchBodies;

    // Reading: the window of records [m_windowStart, + m_windowCount).
    uint32_t m_readCapacity = 0;
    uint64_t m_windowStart = 0;
    uint32_t m_windowCount = 0;
    uint32_t m_windowBytes = 0;
    std::vector<SFlowIndexEntry> m_windowEntries;
    std::vector<uint32_t> m_windowBodyAt;  // where each record's body begins in m_windowBodies
    std::vector<uint8_t> m_windowBodies;
    std::vector<uint8_t> m_rawIndex;  // ReadPair's entries as read
};

}  // namespace ov
