// CAPILog: the process's text log. Every line that the library logs (calls
// and callbacks, messages, the transport's lines through ApiLogText) passes
// through it: it drops lines below the configured level, masks passwords of
// command and call-log lines, and stores each line as one text record of a
// binary log file (COVLog), rewriting the file's header after every line so
// that the file is complete at any moment.
//
// Slots: each open log holds one of 100 slots, named "<name>_00_" to
// "<name>_99_", reserved by a named lock in the log's directory for as long
// as the log is open; the system frees it when the holder dies. The slot text
// begins the file names, so two processes (or two open logs in one process)
// in one directory never write into the same file.
//
// Password rule, for a line whose field 0 (split at '|') contains 'R':
// when field 3 is "0" or reads as a decimal number of 1 or more, field 7
// becomes "********"; when field 3 is "6023", "6024" or "6041", field 8 too.
// Fields that the line does not have stay absent.
//
// Threads: Log, ApiLogText, SetLevel and IsLevelOn may be called from any
// thread at any time; a line logged while the log is closed is dropped.
// Open and Close may be called from any thread and exclude each other.
// Nothing here starts or waits for a thread, so the global object may be
// destroyed at unload.
//
// Ownership: the object owns its binary log and its slot lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/binary_log.h"
#include "foundation/locks.h"
#include "platform/named_lock.h"

namespace ov {

class CAPILog {
public:
    static constexpr int kSlotCount = 100;
    // The level of call-log lines and most messages, and of the transport's
    // lines and free-text messages.
    static constexpr int kLevelCall = 0;
    static constexpr int kLevelDetail = 1;
    // A formatted line keeps at most this many characters less one.
    static constexpr size_t kMaxLine = 10240;

    CAPILog() = default;
    virtual ~CAPILog();
    CAPILog(const CAPILog&) = delete;
    CAPILog& operator=(const CAPILog&) = delete;

    // Reserves the first free slot in `directory` (created when missing),
    // opens its binary log with the extension ".vxl", sets the level, and
    // deletes the directory's ".vxl" files older than `days` days. false
    // when an argument is NULL, all slots are taken or the file cannot be
    // opened; the log then stays closed. An open log is closed first.
    bool Open(const char* directory, const char* name, int level, unsigned days);

    // Closes the binary log (its last record is "VXL is closed!") and gives
    // the slot back.
    void Close();

    // Formats one line (cut at kMaxLine - 1 characters), masks its passwords
    // and writes it. The line is stored as split at '|' and joined again:
    // every empty field comes back as one blank, a final '|' as "| ". A
    // joined line longer than a record allows is cut to fit.
    void Log(int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    // As Log for a line that is already built: `text` cut at kMaxLine - 1
    // characters, with no formatting pass.
    void LogText(int level, std::string_view text);
    // As LogText for several lines, written to the file together (one write
    // where they fit in the current file).
    void LogTexts(int level, const std::string_view* texts, size_t count);

    void SetLevel(int level);
    // true when a line of `level` is written: level >= the configured level.
    [[nodiscard]] bool IsLevelOn(int level) const;

    // true from a successful Open to Close: lets a caller skip building a
    // line that would be dropped.
    [[nodiscard]] bool IsOpen() const
    {
        return m_open.load(std::memory_order_acquire);
    }

    // The slot held (0..99), -1 while closed.
    [[nodiscard]] int Slot() const;
    // The path of the file being written; empty while closed.
    [[nodiscard]] std::string CurrentPath() const;

private:
    void CloseLocked();
    // Masks and joins a line and writes it.
    void WriteJoined(std::string_view line);

    std::mutex m_batchLock;  // the room of LogTexts
    std::vector<char> m_batchText;
    std::vector<std::string_view> m_batchLines;

    std::atomic<int> m_level{0};
    unsigned m_days = 0;
    COVLog m_log;
    mutable CMUTEX m_stateMutex;  // Open and Close, and the slot members
    std::unique_ptr<ovplat::CNamedLock> m_slot;
    int m_slotNumber = -1;
    std::atomic<bool> m_open{false};  // lets lines skip all work while closed
};

// The process's API log: closed at load, opened by the first trader instance.
extern CAPILog g_ApiLog;

// Writes `text` unchanged (a '%' in it included) at level 1 through
// g_ApiLog; the transport library's log callback.
void ApiLogText(const char* text);

}  // namespace ov
