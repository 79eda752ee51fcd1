#include "foundation/api_log.h"

#include "foundation/init_order.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/slist.h"
#include "platform/module.h"

namespace ov {

CAPILog g_ApiLog OV_EARLY_GLOBAL;

namespace {

constexpr char kExtension[] = ".vxl";
constexpr char kMasked[] = "********";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text read as a leading decimal integer, as the library reads numbers
// (leading blanks, a sign, then digits; the rest is ignored): true when
// that number is 1 or more.
bool ReadsAsPositive(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool nonZero = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        nonZero = nonZero || text[i] != '0';
    }
    return nonZero && !negative;
}

// A field as the log stores it: an empty one as one blank, a long one cut
// (the last field of a line may be longer than the others).
std::string_view StoredField(std::string_view field, bool last)
{
    if (field.empty()) {
        return " ";
    }
    return field.substr(0, static_cast<size_t>(last ? CSList::kMaxLastField : CSList::kMaxField));
}

// Field 3 of a command line is its function number, field 7 the login
// password that every command carries, field 8 the second password of the
// password-changing and transfer functions. Call-log lines ("Req", "Rsp",
// "Rtn" in their heads) pass the same test. Both fields as stored.
struct SMasks {
    bool field7 = false;
    bool field8 = false;
};

SMasks MasksOf(std::string_view field0, std::string_view field3)
{
    SMasks masks;
    if (field0.find('R') == std::string_view::npos) {
        return masks;
    }
    masks.field7 = field3 == "0" || ReadsAsPositive(field3);
    masks.field8 = field3 == "6023" || field3 == "6024" || field3 == "6041";
    return masks;
}

// Splits `line` at '|' as a field list does, masks the passwords, and joins
// the stored fields again into `out` (`size` bytes with the NUL), cut at
// the end of what fits: one pass, nothing allocated for the fields. Returns
// the joined length.
size_t JoinMasked(std::string_view line, char* out, size_t size)
{
    std::string_view fields[4];  // the first four, for the masks
    size_t count = 0;
    for (size_t start = 0; count < 4; ++count) {
        const size_t end = line.find('|', start);
        const bool last = end == std::string_view::npos;
        fields[count] = StoredField(line.substr(start, last ? std::string_view::npos : end - start), last);
        if (last) {
            ++count;
            break;
        }
        start = end + 1;
    }
    const SMasks masks = MasksOf(fields[0], count > 3 ? fields[3] : std::string_view(" "));

    // One pass over the characters: for a line of some sixty short fields
    // this is about a third of what a look-up and a copy per field cost.
    const size_t room = size - 1;
    size_t pos = 0;
    const auto put = [&](std::string_view text) {
        const size_t n = std::min(text.size(), room - pos);
        std::memcpy(out + pos, text.data(), n);
        pos += n;
    };
    const char* p = line.data();
    const char* const end = p + line.size();
    for (size_t index = 0;; ++index) {
        const bool masked = (index == 7 && masks.field7) || (index == 8 && masks.field8);
        const char* const start = p;
        if (masked) {
            p = static_cast<const char*>(std::memchr(p, '|', static_cast<size_t>(end - p)));
            p = p != nullptr ? p : end;
            put(kMasked);
        } else {
            const size_t most =
                std::min({static_cast<size_t>(end - p), static_cast<size_t>(CSList::kMaxField), room - pos});
            const char* const stop = p + most;
            char* to = out + pos;
            while (p != stop && *p != '|') {
                *to++ = *p++;
            }
            pos = static_cast<size_t>(to - out);
            if (p != end && *p != '|' && pos < room) {
                // Cut at kMaxField, unless this is the last field, which
                // may be longer.
                const auto* bar = static_cast<const char*>(std::memchr(p, '|', static_cast<size_t>(end - p)));
                if (bar != nullptr) {
                    p = bar;
                } else {
                    const size_t rest = static_cast<size_t>(end - p);
                    const size_t whole = static_cast<size_t>(CSList::kMaxLastField - CSList::kMaxField);
                    put({p, std::min(rest, whole)});
                    p = end;
                }
            } else if (p == start) {
                put(" ");
            }
        }
        if (pos >= room || p == end) {
            break;
        }
        out[pos++] = '|';  // *p is the separator
        ++p;
    }
    out[pos] = '\0';
    return pos;
}

}  // namespace

CAPILog::~CAPILog()
{
    // A pinned library (Windows) is destroyed only at process exit, when a
    // thread that the system has ended may hold the writer's lock; Release
    // has closed the log by then, or the process ends with an instance alive.
    if (!ovplat::ThisModulePinned()) {
        Close();
    }
}

bool CAPILog::Open(const char* directory, const char* name, int level, unsigned days)
{
    if (directory == nullptr || name == nullptr) {
        return false;
    }
    CPMUTEX guard(&m_stateMutex);
    CloseLocked();
    const std::string dir = vxl::NormaliseDirectory(directory);
    if (!vxl::MakeDirectories(dir)) {
        return false;
    }
    auto slot = std::make_unique<ovplat::CNamedLock>();
    std::string slotText;
    int number = -1;
    for (int i = 0; i < kSlotCount && number < 0; ++i) {
        char suffix[8];
        std::snprintf(suffix, sizeof(suffix), "_%02d_", i);
        slotText = std::string(name) + suffix;
        if (slot->TryAcquire(dir, slotText)) {
            number = i;
        }
    }
    if (number < 0) {
        return false;
    }
    if (!m_log.SetFileName(dir.c_str(), slotText.c_str(), kExtension) || !m_log.Open(nullptr)) {
        m_log.Close();
        return false;  // the slot goes back as `slot` ends
    }
    SetLevel(level);
    m_days = days;
    m_log.DeleteOldFiles(days);
    m_log.Flush();
    m_slot = std::move(slot);
    m_slotNumber = number;
    m_open.store(true, std::memory_order_release);
    return true;
}

void CAPILog::Close()
{
    CPMUTEX guard(&m_stateMutex);
    CloseLocked();
}

void CAPILog::CloseLocked()
{
    m_open.store(false, std::memory_order_release);
    m_log.Close();
    m_slot.reset();
    m_slotNumber = -1;
}

void CAPILog::Log(int level, const char* format, ...)
{
    if (format == nullptr || !m_open.load(std::memory_order_acquire) || !IsLevelOn(level)) {
        return;
    }
    char line[kMaxLine];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    // The joined line may be longer than the formatted one (blanks for empty
    // fields, longer masks); it is cut to the longest text a record holds.
    WriteJoined({line, std::min(static_cast<size_t>(n), sizeof(line) - 1)});
}

void CAPILog::LogText(int level, std::string_view text)
{
    if (!m_open.load(std::memory_order_acquire) || !IsLevelOn(level)) {
        return;
    }
    WriteJoined(text.substr(0, std::min(text.size(), kMaxLine - 1)));
}

void CAPILog::LogTexts(int level, const std::string_view* texts, size_t count)
{
    if (!m_open.load(std::memory_order_acquire) || !IsLevelOn(level) || texts == nullptr) {
        return;
    }
    // The room is kept, so that a batch allocates nothing once the largest
    // has been seen (one thread logs this way, so the lock is not contended).
    std::lock_guard<std::mutex> batch(m_batchLock);
    std::vector<char>& joined = m_batchText;
    std::vector<std::string_view>& lines = m_batchLines;
    constexpr size_t kRoom = COVLog::kMaxData + 1;
    if (joined.size() < count * kRoom) {
        joined.resize(count * kRoom);
    }
    lines.clear();
    for (size_t i = 0; i < count; ++i) {
        char* at = joined.data() + i * kRoom;
        const std::string_view text = texts[i].substr(0, std::min(texts[i].size(), kMaxLine - 1));
        lines.emplace_back(at, JoinMasked(text, at, kRoom));
    }
    m_log.WriteLines(lines.data(), lines.size());
}

void CAPILog::WriteJoined(std::string_view line)
{
    char joined[COVLog::kMaxData + 1];
    m_log.WriteLine(joined, JoinMasked(line, joined, sizeof(joined)));
}

void CAPILog::SetLevel(int level)
{
    m_level.store(level, std::memory_order_relaxed);
}

bool CAPILog::IsLevelOn(int level) const
{
    return level >= m_level.load(std::memory_order_relaxed);
}

int CAPILog::Slot() const
{
    CPMUTEX guard(&m_stateMutex);
    return m_slotNumber;
}

std::string CAPILog::CurrentPath() const
{
    return m_log.CurrentPath();
}

void ApiLogText(const char* text)
{
    if (text != nullptr) {
        g_ApiLog.LogText(CAPILog::kLevelDetail, text);
    }
}

}  // namespace ov
