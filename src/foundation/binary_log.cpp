#include "foundation/binary_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/file_util.h"
#include "foundation/gbk.h"
#include "foundation/text_util.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace ov {
namespace {

constexpr char kMaker[] = "Orvantis";
constexpr char kTitle[] = "Log file";
constexpr size_t kKeyField = 28;  // offset of the key field in the header

// Byte i of the buffer is XORed with key[i mod length of the key text]; the
// key text ends at its first NUL (or at keyMax bytes). An empty key changes
// nothing.
void XorKey(unsigned char* buffer, size_t length, const char* key, size_t keyMax)
{
    const size_t keyLength = strnlen(key, keyMax);
    if (keyLength == 0) {
        return;
    }
    // The key repeats along the buffer (without a division per byte).
    size_t k = 0;
    for (size_t i = 0; i < length; ++i) {
        buffer[i] = static_cast<unsigned char>(buffer[i] ^ static_cast<unsigned char>(key[k]));
        if (++k == keyLength) {
            k = 0;
        }
    }
}

void PutU16(unsigned char* out, uint16_t v)
{
    out[0] = static_cast<unsigned char>(v & 0xFF);
    out[1] = static_cast<unsigned char>(v >> 8);
}

void PutU32(unsigned char* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    }
}

uint16_t GetU16(const unsigned char* in)
{
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

uint32_t GetU32(const unsigned char* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) | (static_cast<uint32_t>(in[2]) << 16) |
           (static_cast<uint32_t>(in[3]) << 24);
}

// The header in its file order, little-endian, not yet scrambled.
void EncodeHeader(const SLogFileHeader& h, unsigned char* out)
{
    std::memset(out, 0, COVLog::kHeaderSize);
    PutU16(out + 0, h.version);
    PutU16(out + 2, h.categoryCount);
    std::memcpy(out + 4, h.maker, 12);
    std::memcpy(out + 16, h.title, 12);
    std::memcpy(out + kKeyField, h.key, 12);
    PutU32(out + 40, h.headerSize);
    PutU32(out + 44, h.endOffset);
    PutU32(out + 48, h.maxOffset);
    PutU32(out + 52, h.recordCount);
    PutU32(out + 56, h.packetCount);
    for (int i = 0; i < COVLog::kMaxCategories; ++i) {
        unsigned char* e = out + 60 + COVLog::kCategoryBytes * static_cast<size_t>(i);
        PutU16(e, h.categories[i].id);
        std::memcpy(e + 2, h.categories[i].name, sizeof(h.categories[i].name));
        PutU16(e + 23, h.categories[i].enabled);
    }
}

void DecodeHeader(const unsigned char* in, SLogFileHeader& h)
{
    h.version = GetU16(in + 0);
    h.categoryCount = GetU16(in + 2);
    std::memcpy(h.maker, in + 4, 12);
    std::memcpy(h.title, in + 16, 12);
    std::memcpy(h.key, in + kKeyField, 12);
    h.headerSize = GetU32(in + 40);
    h.endOffset = GetU32(in + 44);
    h.maxOffset = GetU32(in + 48);
    h.recordCount = GetU32(in + 52);
    h.packetCount = GetU32(in + 56);
    for (int i = 0; i < COVLog::kMaxCategories; ++i) {
        const unsigned char* e = in + 60 + COVLog::kCategoryBytes * static_cast<size_t>(i);
        h.categories[i].id = GetU16(e);
        std::memcpy(h.categories[i].name, e + 2, sizeof(h.categories[i].name));
        h.categories[i].name[sizeof(h.categories[i].name) - 1] = '\0';
        h.categories[i].enabled = GetU16(e + 23);
    }
}

// A fixed 12-byte text field holds exactly `expected` followed by NULs.
bool FieldIs(const char (&field)[12], const char* expected)
{
    return strnlen(field, sizeof(field)) < sizeof(field) && std::strcmp(field, expected) == 0;
}

void SetCategory(SLogCategory& c, uint16_t id, const char* name)
{
    c = SLogCategory{};
    c.id = id;
    safe_strncpy(c.name, name, static_cast<int>(sizeof(c.name) - 1));
    c.enabled = 1;
}

int LocalDate()
{
    const ovplat::SLocalTime t = ovplat::LocalNow();
    return t.year * 10000 + t.month * 100 + t.day;
}

}  // namespace

namespace vxl {

std::string NormaliseDirectory(const char* directory)
{
    const char sep = ovplat::PathSeparator();
    std::string dir(directory != nullptr && directory[0] != '\0' ? directory : ".");
    if (dir.back() != '/' && dir.back() != sep) {
        dir += sep;
    }
    return dir;
}

bool MakeDirectories(const std::string& directory)
{
    const char sep = ovplat::PathSeparator();
    for (size_t i = 1; i <= directory.size(); ++i) {
        if (i == directory.size() || directory[i] == '/' || directory[i] == sep) {
            const std::string level = directory.substr(0, i);
            if (!ovplat::DirectoryExists(level)) {
                ovplat::MakeDirectory(level);  // a failure shows in the final check
            }
        }
    }
    return ovplat::DirectoryExists(directory);
}

}  // namespace vxl

COVLog::COVLog() : m_today(&LocalDate)
{
    Reset();
}

COVLog::~COVLog()
{
    CPMUTEX guard(&m_mutex);
    CloseFile();
}

void COVLog::NewKey()
{
    unsigned char bytes[kKeyLength];
    if (!ovplat::RandomBytes(bytes, sizeof(bytes))) {
        // Without the system's source a weaker key still scrambles.
        uint64_t x = (static_cast<uint64_t>(ovplat::UnixSeconds()) << 32) ^ ovplat::PerfCounter() ^
                     reinterpret_cast<uintptr_t>(this);
        for (auto& b : bytes) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            b = static_cast<unsigned char>(x >> 24);
        }
    }
    for (size_t i = 0; i < kKeyLength; ++i) {
        m_header.key[i] = static_cast<char>(32 + bytes[i] % 90);
    }
    m_header.key[kKeyLength] = '\0';
    MakeKeyStream();
}

void COVLog::MakeKeyStream()
{
    std::memset(m_keyStream, 0, sizeof(m_keyStream));
    XorKey(m_keyStream, sizeof(m_keyStream), m_header.key, sizeof(m_header.key));
}

void COVLog::Reset()
{
    m_mode = EMode::Closed;
    m_sequence = 0;
    m_date = 0;
    m_path.clear();
    m_directory.clear();
    m_prefix.clear();
    m_extension.clear();
    m_header = SLogFileHeader{};
    m_header.version = kVersion;
    std::strcpy(m_header.maker, kMaker);
    std::strcpy(m_header.title, kTitle);
    m_header.headerSize = kHeaderSize;
    m_header.endOffset = kHeaderSize;
    m_header.maxOffset = kHeaderSize;
    SetCategory(m_header.categories[0], kTextType, OV_GBK("日志系统日志"));
    SetCategory(m_header.categories[1], kPacketType, OV_GBK("QBUND包日志"));
    SetCategory(m_header.categories[2], kDataType, OV_GBK("日志系统数据日志"));
    m_header.categoryCount = 3;
    NewKey();
    m_imageValid = false;
}

bool COVLog::SetFileName(const char* directory, const char* prefix, const char* extension)
{
    CPMUTEX guard(&m_mutex);
    if (directory == nullptr || prefix == nullptr || extension == nullptr) {
        return false;
    }
    m_directory = vxl::NormaliseDirectory(directory);
    m_prefix = prefix;
    m_extension = extension;
    const bool made = vxl::MakeDirectories(m_directory);
    BuildPath();
    return made;
}

void COVLog::BuildPath()
{
    if (m_directory.empty()) {
        m_path.clear();
        return;
    }
    const int date = m_today();
    if (date != m_date) {
        m_sequence = 0;
        m_date = date;
    }
    m_path = m_directory + m_prefix + std::to_string(date) + "_" + std::to_string(m_sequence) + m_extension;
}

bool COVLog::Open(const char* path)
{
    CPMUTEX guard(&m_mutex);
    if (path != nullptr && path[0] != '\0') {
        return false;  // reading mode is not part of this writer
    }
    m_mode = EMode::Writing;
    if (!OpenFile() && (m_mode != EMode::Writing || !ovplat::FileExists(m_path))) {
        // No file could be made, or the file is not ours.
        Abandon();
        return false;
    }
    // A file that is there but could not be opened or made ready (its
    // header could not be written or read) is tried again before each
    // record, this one first; a failed write loses this record only.
    WriteText("VXL is opened...");
    return true;
}

bool COVLog::OpenFile()
{
    if (m_path.empty()) {
        return false;
    }
    CloseFile();
    // Full files of today are passed over. The loop ends at the first name
    // without a full file; it never waits.
    for (;;) {
        const auto size = ovplat::FileSize(m_path);
        if (!size || *size < static_cast<int64_t>(m_rollSize)) {
            break;
        }
        ++m_sequence;
        BuildPath();
    }
    if (!m_file.Open(m_path, ovplat::EOpen::ReadWriteCreate)) {
        return false;
    }
    const auto size = m_file.Size();
    if (!size) {
        m_file.Close();
        return false;
    }
    if (*size == 0) {
        // A new file: our header with no records yet. A header cut short
        // would make the file look foreign for good, so the file is emptied
        // again and stays new for the next try.
        m_header.headerSize = kHeaderSize;
        m_header.endOffset = kHeaderSize;
        m_header.maxOffset = kHeaderSize;
        m_header.recordCount = 0;
        m_header.packetCount = 0;
        if (!WriteHeader(true)) {
            m_file.Truncate(0);
            m_file.Close();
            return false;
        }
    }
    // An existing file that does not validate is left as it is, and the log
    // stays closed.
    const EHeader header = ReadHeader();
    if (header != EHeader::Valid) {
        m_file.Close();
        if (header == EHeader::Foreign) {
            m_mode = EMode::Closed;
        }
        return false;
    }
    if (!m_file.Seek(m_header.endOffset, ovplat::EWhence::Begin)) {
        m_file.Close();
        return false;
    }
    // The header is rewritten after every record: mapped, that costs no
    // system call. Where the system cannot map the file it is written.
    m_file.MapHead(kHeaderSize);
    return true;
}

COVLog::EHeader COVLog::ReadHeader()
{
    unsigned char b[kHeaderSize];
    const auto fileSize = m_file.Size();
    if (!fileSize || !m_file.Seek(0, ovplat::EWhence::Begin)) {
        return EHeader::Unreadable;
    }
    if (m_file.Read(b, sizeof(b)) != sizeof(b)) {
        // A file too short for a header is not ours; a read that failed
        // says nothing about the file.
        const auto now = m_file.Size();
        return now && *now < static_cast<int64_t>(sizeof(b)) ? EHeader::Foreign : EHeader::Unreadable;
    }
    char key[12];
    std::memcpy(key, b + kKeyField, sizeof(key));
    XorKey(reinterpret_cast<unsigned char*>(key), sizeof(key), kFixedWord, sizeof(kFixedWord));
    XorKey(b, sizeof(b), key, sizeof(key));
    SLogFileHeader h;
    DecodeHeader(b, h);
    std::memcpy(h.key, key, sizeof(key));
    // Beyond the required fields, the checks below keep a damaged header
    // from steering writes over the header or past the file's end, or from
    // overrunning the category table.
    const bool valid = h.version == kVersion && h.headerSize == kHeaderSize && FieldIs(h.maker, kMaker) &&
                       FieldIs(h.title, kTitle) && h.maxOffset >= h.endOffset && h.endOffset >= kHeaderSize &&
                       static_cast<int64_t>(h.endOffset) <= *fileSize && h.categoryCount <= kMaxCategories &&
                       h.key[sizeof(h.key) - 1] == '\0';
    if (!valid) {
        return EHeader::Foreign;
    }
    m_header = h;
    MakeKeyStream();
    m_imageValid = false;
    return EHeader::Valid;
}

bool COVLog::WriteHeader(bool force)
{
    if (!force || m_mode != EMode::Writing || !m_file.IsOpen()) {
        return true;
    }
    if (m_header.maxOffset < m_header.endOffset) {
        m_header.maxOffset = m_header.endOffset;
    }
    unsigned char* b = m_headerImage;
    EncodeHeader(m_header, b);
    char key[12];
    std::memcpy(key, m_header.key, sizeof(key));
    XorKey(b, kHeaderSize, key, sizeof(key));
    XorKey(reinterpret_cast<unsigned char*>(key), sizeof(key), kFixedWord, sizeof(kFixedWord));
    std::memcpy(b + kKeyField, key, sizeof(key));
    // Records are written at an explicit offset too: the file position does
    // not matter. A header that could not be written is written whole by
    // the next flush.
    m_imageValid = m_file.WriteAt(0, b, kHeaderSize) == kHeaderSize;
    return m_imageValid;
}

bool COVLog::WriteCounters()
{
    if (m_mode != EMode::Writing || !m_file.IsOpen()) {
        return false;
    }
    if (!m_imageValid) {
        return WriteHeader(true);
    }
    if (m_header.maxOffset < m_header.endOffset) {
        m_header.maxOffset = m_header.endOffset;
    }
    // The counters lie at 44..59, away from the key field; the key repeats
    // along the header from its first byte.
    constexpr size_t kFirst = 44;
    constexpr size_t kCount = 16;
    unsigned char* c = m_headerImage + kFirst;
    PutU32(c + 0, m_header.endOffset);
    PutU32(c + 4, m_header.maxOffset);
    PutU32(c + 8, m_header.recordCount);
    PutU32(c + 12, m_header.packetCount);
    const size_t keyLength = strnlen(m_header.key, sizeof(m_header.key));
    if (keyLength > 0) {
        for (size_t i = 0; i < kCount; ++i) {
            c[i] =
                static_cast<unsigned char>(c[i] ^ static_cast<unsigned char>(m_header.key[(kFirst + i) % keyLength]));
        }
    }
    m_imageValid = m_file.WriteAt(kFirst, c, kCount) == kCount;
    return m_imageValid;
}

void COVLog::CloseFile()
{
    if (m_file.IsOpen()) {
        WriteHeader(true);
        m_file.Close();
    }
}

void COVLog::Abandon()
{
    m_file.Close();
    m_mode = EMode::Closed;
}

// A file of the new name that could not be opened (or given its header) is
// tried again before the next record; one that is not ours closes the log.
bool COVLog::CheckRoll()
{
    // The same day and room left: the same file (no path to build).
    if (m_file.IsOpen() && m_header.endOffset < m_rollSize && m_today() == m_date) {
        return true;
    }
    const std::string previous = m_path;
    if (m_file.IsOpen() && m_header.endOffset >= m_rollSize) {
        ++m_sequence;
    }
    BuildPath();
    if (m_path == previous && m_file.IsOpen()) {
        return true;
    }
    CloseFile();
    m_header.headerSize = kHeaderSize;
    m_header.endOffset = kHeaderSize;
    m_header.maxOffset = kHeaderSize;
    m_header.recordCount = 0;
    m_header.packetCount = 0;
    return OpenFile();
}

bool COVLog::WriteText(const char* format, ...)
{
    CPMUTEX guard(&m_mutex);
    if (format == nullptr || m_mode != EMode::Writing || !CheckRoll()) {
        return false;
    }
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(m_text, sizeof(m_text), format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(m_text)) {
        return false;
    }
    return WriteRecord(kTextType, m_text, static_cast<size_t>(n));
}

bool COVLog::WriteLine(const char* text, size_t length)
{
    CPMUTEX guard(&m_mutex);
    if (text == nullptr || m_mode != EMode::Writing || !CheckRoll()) {
        return false;
    }
    if (!WriteRecord(kTextType, text, length)) {
        return false;
    }
    WriteCounters();  // a failed one is written whole by the next record
    return true;
}

bool COVLog::WriteLines(const std::string_view* lines, size_t count)
{
    CPMUTEX guard(&m_mutex);
    if (lines == nullptr || m_mode != EMode::Writing || !CheckRoll()) {
        return false;
    }
    size_t total = 0;
    bool together = m_file.IsOpen();
    for (size_t i = 0; i < count && together; ++i) {
        together = lines[i].data() != nullptr && !lines[i].empty() && lines[i].size() <= kMaxData;
        total += lines[i].size() + kRecordOverhead;
    }
    together = together && count > 1 && m_header.endOffset + total < m_rollSize;
    if (together) {
        m_batch.resize(total);
        size_t at = 0;
        for (size_t i = 0; i < count; ++i) {
            at += BuildRecord(kTextType, lines[i].data(), lines[i].size(), m_batch.data() + at);
        }
        if (m_file.WriteAt(m_header.endOffset, m_batch.data(), total) == total) {
            for (size_t i = 0; i < count; ++i) {
                CountRecord(kTextType, lines[i].size() + kRecordOverhead);
            }
            WriteCounters();  // a failed one is written whole by the next record
            return true;
        }
        // Nothing of it is counted; the records are tried one at a time.
    }
    bool all = true;
    for (size_t i = 0; i < count; ++i) {
        const bool written = (i == 0 || CheckRoll()) && lines[i].data() != nullptr &&
                             WriteRecord(kTextType, lines[i].data(), lines[i].size());
        if (written) {
            WriteCounters();
        }
        all = all && written;
    }
    return all;
}

size_t COVLog::BuildRecord(uint16_t type, const char* data, size_t length, unsigned char* out) const
{
    const size_t total = length + kRecordOverhead;
    PutU16(out, static_cast<uint16_t>(length + 20));
    PutU16(out + 2, type);
    // "TTTTTTTT HH:MM:SS": the tick count's last eight digits and the local
    // time, then a NUL.
    const ovplat::SLocalTime now = ovplat::LocalNow();
    char* t = reinterpret_cast<char*>(out + 4);
    auto digits = [](char* at, unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    digits(t, static_cast<unsigned>(ovplat::TickCountMs() % 100000000u), 8);
    t[8] = ' ';
    digits(t + 9, static_cast<unsigned>(now.hour), 2);
    t[11] = ':';
    digits(t + 12, static_cast<unsigned>(now.minute), 2);
    t[14] = ':';
    digits(t + 15, static_cast<unsigned>(now.second), 2);
    t[17] = '\0';
    std::memcpy(out + kRecordOverhead, data, length);
    // The key runs from the type field on, as XorKey would lay it.
    for (size_t i = 0; i < total - 2; ++i) {
        out[2 + i] ^= m_keyStream[i];
    }
    return total;
}

void COVLog::CountRecord(uint16_t type, size_t total)
{
    ++m_header.recordCount;
    m_header.endOffset += static_cast<uint32_t>(total);
    m_header.maxOffset = m_header.endOffset;
    if (type == kPacketType) {
        ++m_header.packetCount;
    }
}

bool COVLog::WriteRecord(uint16_t type, const char* data, size_t length)
{
    if (!m_file.IsOpen() || data == nullptr || length < 1 || length > kMaxData) {
        return false;
    }
    const size_t total = BuildRecord(type, data, length, m_record);
    if (m_file.WriteAt(m_header.endOffset, m_record, total) != total) {
        // The end offset stays where it was, so the header covers whole
        // records only; whatever this write left behind lies past it and
        // is overwritten by the next record.
        return false;
    }
    CountRecord(type, total);
    return true;
}

bool COVLog::Flush()
{
    CPMUTEX guard(&m_mutex);
    if (m_mode != EMode::Writing || !m_file.IsOpen()) {
        return false;
    }
    return WriteHeader(true);  // a failed one is written whole by the next flush
}

bool COVLog::Close()
{
    CPMUTEX guard(&m_mutex);
    const bool wasOpen = m_mode == EMode::Writing;
    if (wasOpen) {
        WriteText("VXL is closed!");
    }
    CloseFile();
    Reset();
    return wasOpen;
}

void COVLog::DeleteOldFiles(unsigned days)
{
    CPMUTEX guard(&m_mutex);
    if (m_directory.empty() || m_extension.empty()) {
        return;
    }
    delete_old_files_days(m_directory.c_str(), m_extension.c_str(), days);
}

bool COVLog::AddCategory(short id, const char* name)
{
    CPMUTEX guard(&m_mutex);
    if (id < 0 || name == nullptr || std::strlen(name) > kMaxCategoryName) {
        return false;
    }
    const auto uid = static_cast<uint16_t>(id);
    for (int i = 0; i < m_header.categoryCount; ++i) {
        SLogCategory& c = m_header.categories[i];
        if (c.id == uid) {
            if (std::strcmp(c.name, name) != 0) {
                return false;
            }
            c.enabled = 1;
            return true;
        }
    }
    if (m_header.categoryCount >= kMaxCategories) {
        return false;
    }
    SetCategory(m_header.categories[m_header.categoryCount], uid, name);
    ++m_header.categoryCount;
    WriteHeader(true);  // a failed one is written whole by the next flush
    return true;
}

bool COVLog::IsOpen() const
{
    CPMUTEX guard(&m_mutex);
    return m_mode == EMode::Writing && m_file.IsOpen();
}

std::string COVLog::CurrentPath() const
{
    CPMUTEX guard(&m_mutex);
    return m_path;
}

void COVLog::SetRollSize(uint32_t bytes)
{
    CPMUTEX guard(&m_mutex);
    m_rollSize = bytes > 0 ? bytes : kRollSize;
}

void COVLog::SetDateSource(DateSource source)
{
    CPMUTEX guard(&m_mutex);
    m_today = source != nullptr ? source : &LocalDate;
}

}  // namespace ov
