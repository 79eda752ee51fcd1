#include "foundation/api_log.h"

#include "foundation/init_order.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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
bool ReadsAsPositive(const char* text)
{
    while (IsSpace(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    bool nonZero = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        nonZero = nonZero || *text != '0';
    }
    return nonZero && !negative;
}

// Field 3 of a command line is its function number, field 7 the login
// password that every command carries, field 8 the second password of the
// password-changing and transfer functions. Call-log lines ("Req", "Rsp",
// "Rtn" in their heads) pass the same test.
void MaskPasswords(CSList& fields)
{
    if (std::strchr(fields.GetAt(0), 'R') == nullptr) {
        return;
    }
    const char* function = fields.GetAt(3);
    const bool second =
        std::strcmp(function, "6023") == 0 || std::strcmp(function, "6024") == 0 || std::strcmp(function, "6041") == 0;
    if (std::strcmp(function, "0") == 0 || ReadsAsPositive(function)) {
        fields.SetAt(7, kMasked);
    }
    if (second) {
        fields.SetAt(8, kMasked);
    }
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
    CSList fields;
    if (!fields.Parse(line, '|')) {
        return;  // out of memory: a half-split line could not be masked
    }
    MaskPasswords(fields);
    // The joined line may be longer than the formatted one (blanks for empty
    // fields, longer masks); it is cut to the longest text a record holds.
    fields.GetBuff(line, COVLog::kMaxData + 1, false);
    if (m_log.WriteText("%s", line)) {
        m_log.Flush();
    }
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
        g_ApiLog.Log(CAPILog::kLevelDetail, "%s", text);
    }
}

}  // namespace ov
