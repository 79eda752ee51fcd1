// The flow file. See the header for the contract, docs/flow_files.md for the
// bytes on disk.
#include "foundation/index_file_queue.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace ov {
namespace {

using ovplat::CFile;
using ovplat::EOpen;
using ovplat::EWhence;

constexpr uint64_t kMaxDataOffset = std::numeric_limits<uint32_t>::max();

void Put32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void Put64(uint8_t* out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint32_t Get32(const uint8_t* in)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | in[i];
    }
    return v;
}

uint64_t Get64(const uint8_t* in)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | in[i];
    }
    return v;
}

void EncodeEntry(const SFlowIndexEntry& e, uint8_t* out)
{
    Put64(out, e.Key);
    Put64(out + 8, e.Seq);
    Put32(out + 16, e.Offset);
    Put32(out + 20, e.Length);
}

SFlowIndexEntry DecodeEntry(const uint8_t* in)
{
    SFlowIndexEntry e;
    e.Key = Get64(in);
    e.Seq = Get64(in + 8);
    e.Offset = Get32(in + 16);
    e.Length = Get32(in + 20);
    return e;
}

uint64_t EndOf(const SFlowIndexEntry& e)
{
    return uint64_t{e.Offset} + e.Length;
}

// A body that the writer can have produced and that lies wholly in the file.
bool PlausibleBody(const SFlowIndexEntry& e, uint64_t dataSize)
{
    return e.Length >= 1 && e.Length <= CIndexFileQueue::kMaxBody && EndOf(e) <= dataSize;
}

// 0, or ScanIndex's code when the seek failed or the entry could not be read.
int ReadEntryAt(CFile& file, uint64_t entry, SFlowIndexEntry* out)
{
    uint8_t raw[CIndexFileQueue::kEntrySize];
    if (!file.Seek(static_cast<int64_t>(entry * CIndexFileQueue::kEntrySize), EWhence::Begin)) {
        return CIndexFileQueue::kScanEntrySeek;
    }
    if (file.Read(raw, sizeof raw) != sizeof raw) {
        return CIndexFileQueue::kScanEntryRead;
    }
    *out = DecodeEntry(raw);
    return 0;
}

bool EndsWithSeparator(const std::string& text)
{
    return !text.empty() && text.back() == ovplat::PathSeparator();
}

}  // namespace

CIndexFileQueue::CIndexFileQueue(uint32_t rollBytes) : m_rollBytes(rollBytes == 0 ? 1 : rollBytes) {}

CIndexFileQueue::~CIndexFileQueue()
{
    Close();
}

void CIndexFileQueue::SetPath(const char* flowPath)
{
    CPMUTEX guard(&m_mutex);
    m_directory.clear();
    if (flowPath != nullptr && flowPath[0] != '\0') {
        m_directory = flowPath;
        if (!EndsWithSeparator(m_directory)) {
            m_directory += ovplat::PathSeparator();
        }
        m_directory += "OVFlow";
    }
    m_directoryTooLong = m_directory.size() > kMaxPath;
}

bool CIndexFileQueue::Open(int mode, int fileNumber, const char* prefix, int capacity, bool truncate)
{
    CPMUTEX guard(&m_mutex);
    // Closed first, so that every failure below leaves the queue closed.
    Close();
    const char sep = ovplat::PathSeparator();
    if (m_directoryTooLong) {
        return false;
    }
    std::string directory = m_directory;
    if (directory.empty()) {
        directory = std::string(".") + sep + "OVFlow" + sep;
    }
    if (!ovplat::DirectoryExists(directory) && !ovplat::MakeDirectory(directory)) {
        return false;
    }
    if (mode != kModeRead && mode != kModeWrite) {
        return false;
    }

    std::string base = directory;
    if (!EndsWithSeparator(base)) {
        base += sep;
    }
    std::string prefixText = prefix != nullptr ? prefix : "";
    if (!EndsWithSeparator(prefixText)) {
        base += prefixText;
    }
    base += std::to_string(fileNumber);
    if (base.size() > kMaxPath) {
        return false;
    }
    m_basePath = std::move(base);

    if (!CountPairs(truncate)) {
        Reset();
        return false;
    }
    const auto cap = static_cast<uint32_t>(std::clamp(capacity, 1, kMaxCapacity));
    try {
        m_counts.assign(m_fileCount, 0);
        if (mode == kModeRead) {
            m_readCapacity = cap;
            m_windowEntries.resize(cap);
            m_windowBodyAt.resize(cap);
            m_windowBodies.resize(size_t{cap} * kMaxBody);
            m_rawIndex.reserve(size_t{cap} * kEntrySize);
        } else {
            m_writeCapacity = cap;
            // Reserved in full now, so that Append never allocates.
            m_batchIndex.reserve(size_t{cap} * kEntrySize);
            m_batchBodies.reserve(size_t{cap} * kMaxBody);
        }
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }

    if (mode == kModeRead) {
        if (!OpenPair(0, EOpen::ReadOnly) || ScanIndex() < 1) {
            Reset();
            return false;
        }
    } else {
        if (!OpenPair(m_fileCount - 1, EOpen::ReadWrite) || !CutToLastWholeRecord() || ScanIndex() < 1) {
            Reset();
            return false;
        }
    }
    m_mode = mode;
    return true;
}

// Finds the pairs on disk: B_0, B_1, ... as long as the index file exists.
bool CIndexFileQueue::CountPairs(bool truncate)
{
    m_fileCount = 0;
    if (!ovplat::FileExists(IndexPath(0))) {
        // The data file first: a crash in between leaves a data file without
        // an index, which counts as no pair and is re-created next time.
        CFile data;
        CFile index;
        if (!data.Open(DataPath(0), EOpen::CreateTruncate) || !index.Open(IndexPath(0), EOpen::CreateTruncate)) {
            return false;
        }
        m_fileCount = 1;
        return true;
    }
    uint32_t count = 0;
    while (ovplat::FileExists(IndexPath(count))) {
        ++count;
    }
    for (uint32_t k = 0; k < count; ++k) {
        if (truncate) {
            // Entries go before bodies, so a crash in between leaves only
            // body bytes that no entry covers.
            CFile index;
            CFile data;
            if (!index.Open(IndexPath(k), EOpen::CreateTruncate) || !data.Open(DataPath(k), EOpen::CreateTruncate)) {
                return false;
            }
        } else if (!ovplat::FileExists(DataPath(k))) {
            return false;
        }
    }
    // After truncating, the emptied pairs 1 and up stay on disk and are
    // re-created when writing reaches them.
    m_fileCount = truncate ? 1 : count;
    return true;
}

// Cuts the last pair back to its last whole record, so that a write after a
// crash lands right behind it. A whole record has a plausible body that lies
// in the data file and begins where the previous one ended.
bool CIndexFileQueue::CutToLastWholeRecord()
{
    const auto indexSize = m_index.Size();
    const auto dataSize = m_data.Size();
    if (!indexSize || !dataSize) {
        return false;
    }
    const auto dataBytes = static_cast<uint64_t>(*dataSize);
    const uint64_t total = static_cast<uint64_t>(*indexSize) / kEntrySize;
    // From the first entry on, each must be whole and follow the one before
    // it; the pair is kept up to the entry before the first that does not.
    // A damaged entry in the middle stops every reader, so a record appended
    // behind it would never be read back.
    constexpr uint64_t kScanEntries = 4096;
    std::vector<uint8_t> raw(static_cast<size_t>(std::min(total, kScanEntries)) * kEntrySize);
    uint64_t entries = 0;
    uint64_t wholeEnd = 0;
    bool damaged = false;
    while (entries < total && !damaged) {
        const uint64_t n = std::min(total - entries, kScanEntries);
        const auto bytes = static_cast<size_t>(n * kEntrySize);
        if (!m_index.Seek(static_cast<int64_t>(entries * kEntrySize), EWhence::Begin) ||
            m_index.Read(raw.data(), bytes) != bytes) {
            return false;
        }
        for (uint64_t i = 0; i < n; ++i) {
            const SFlowIndexEntry e = DecodeEntry(raw.data() + i * kEntrySize);
            if (!PlausibleBody(e, dataBytes) || e.Offset != wholeEnd) {
                damaged = true;
                break;
            }
            wholeEnd = EndOf(e);
            ++entries;
        }
    }
    const uint64_t wholeIndex = entries * kEntrySize;
    if (static_cast<uint64_t>(*indexSize) != wholeIndex && !m_index.Truncate(static_cast<int64_t>(wholeIndex))) {
        return false;
    }
    if (dataBytes != wholeEnd && !m_data.Truncate(static_cast<int64_t>(wholeEnd))) {
        return false;
    }
    return true;
}

int CIndexFileQueue::Close()
{
    CPMUTEX guard(&m_mutex);
    int result = 0;
    if (m_index.IsOpen() && m_data.IsOpen()) {
        result = Flush(true);
    }
    Reset();
    return result;
}

void CIndexFileQueue::Reset()
{
    m_mode = 0;
    m_index.Close();
    m_data.Close();
    m_fileCount = 0;
    m_currentPair = 0;
    m_pairEntries = 0;
    m_dataEnd = 0;
    m_writeCapacity = 0;
    m_batchCount = 0;
    m_readCapacity = 0;
    m_windowStart = 0;
    m_windowCount = 0;
    m_windowBytes = 0;
    // Swapping with empty vectors gives the memory back.
    std::vector<uint64_t>().swap(m_counts);
    std::vector<uint8_t>().swap(m_batchIndex);
    std::vector<uint8_t>().swap(m_batchBodies);
    std::vector<SFlowIndexEntry>().swap(m_windowEntries);
    std::vector<uint32_t>().swap(m_windowBodyAt);
    std::vector<uint8_t>().swap(m_windowBodies);
    std::vector<uint8_t>().swap(m_rawIndex);
}

int CIndexFileQueue::Append(uint64_t key, uint64_t seq, const void* data, uint32_t length)
{
    CPMUTEX guard(&m_mutex);
    if (m_mode != kModeWrite) {
        return kNotWritable;
    }
    if (data == nullptr || length == 0 || length > kMaxBody) {
        return kBadRecord;
    }
    if (m_batchCount >= m_writeCapacity) {
        // A batch whose write failed earlier: write it before taking more.
        Flush(true);
        if (m_batchCount >= m_writeCapacity) {
            return kWriteBlocked;
        }
    }
    const uint64_t offset = m_dataEnd + m_batchBodies.size();
    if (offset + length > kMaxDataOffset) {
        return kBadRecord;
    }
    SFlowIndexEntry entry;
    entry.Key = key;
    entry.Seq = seq;
    entry.Offset = static_cast<uint32_t>(offset);
    entry.Length = length;
    uint8_t raw[kEntrySize];
    EncodeEntry(entry, raw);
    m_batchIndex.insert(m_batchIndex.end(), raw, raw + kEntrySize);
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_batchBodies.insert(m_batchBodies.end(), bytes, bytes + length);
    ++m_batchCount;

    const int flushed = Flush(false);
    return flushed < 0 ? flushed : 1;
}

int CIndexFileQueue::Flush(bool forced)
{
    CPMUTEX guard(&m_mutex);
    if (m_batchCount == 0 || (!forced && m_batchCount < m_writeCapacity)) {
        return 0;
    }
    const int written = WriteBatch();
    if (written < 0) {
        return written;
    }
    if (m_dataEnd >= m_rollBytes) {
        return BeginNextPair();
    }
    return 0;
}

// Bodies first, then entries, each at the end of the last whole record (not
// at the end of the file, which may hold bytes of an earlier failed write).
int CIndexFileQueue::WriteBatch()
{
    const auto indexAt = static_cast<int64_t>(m_pairEntries * kEntrySize);
    const auto dataAt = static_cast<int64_t>(m_dataEnd);
    if (!m_data.Seek(dataAt, EWhence::Begin)) {
        return kFlushDataSeek;
    }
    if (m_data.Write(m_batchBodies.data(), m_batchBodies.size()) != m_batchBodies.size()) {
        m_data.Truncate(dataAt);
        return kFlushDataShort;
    }
    if (!m_index.Seek(indexAt, EWhence::Begin)) {
        m_data.Truncate(dataAt);
        return kFlushIndexSeek;
    }
    if (m_index.Write(m_batchIndex.data(), m_batchIndex.size()) != m_batchIndex.size()) {
        // The bodies may only go once no entry that covers them is left.
        if (m_index.Truncate(indexAt)) {
            m_data.Truncate(dataAt);
        }
        return kFlushIndexShort;
    }
    m_pairEntries += m_batchCount;
    m_dataEnd += m_batchBodies.size();
    m_batchCount = 0;
    m_batchIndex.clear();
    m_batchBodies.clear();
    return 0;
}

// On failure writing goes on in the current pair; the next flush tries again.
int CIndexFileQueue::BeginNextPair()
{
    const uint32_t next = m_fileCount;
    CFile data;
    CFile index;
    // The data file first, as in CountPairs.
    if (!data.Open(DataPath(next), EOpen::CreateTruncate)) {
        return kFlushNextData;
    }
    if (!index.Open(IndexPath(next), EOpen::CreateTruncate)) {
        return kFlushNextIndex;
    }
    m_index = std::move(index);
    m_data = std::move(data);
    m_currentPair = next;
    m_fileCount = next + 1;
    m_pairEntries = 0;
    m_dataEnd = 0;
    return 0;
}

int CIndexFileQueue::Get(uint64_t position, uint64_t* seq, uint64_t* key, void* buffer, uint32_t capacity,
                         uint32_t* length)
{
    CPMUTEX guard(&m_mutex);
    if (seq == nullptr || key == nullptr || buffer == nullptr || length == nullptr) {
        return kBadOutput;
    }
    if (m_windowCount == 0 || position < m_windowStart || position - m_windowStart >= m_windowCount) {
        const int loaded = Load(position, static_cast<int>(m_readCapacity));
        if (loaded < 1) {
            *length = 0;
            return loaded;
        }
    }
    const auto i = static_cast<size_t>(position - m_windowStart);
    const SFlowIndexEntry& entry = m_windowEntries[i];
    if (entry.Length > capacity) {
        *length = entry.Length;
        return kBufferTooSmall;
    }
    std::memcpy(buffer, m_windowBodies.data() + m_windowBodyAt[i], entry.Length);
    *seq = entry.Seq;
    *key = entry.Key;
    *length = entry.Length;
    return static_cast<int>(entry.Length);
}

uint64_t CIndexFileQueue::PairStart(uint32_t pair) const
{
    return pair == 0 ? 0 : m_counts[pair - 1];
}

bool CIndexFileQueue::Holds(uint32_t pair, uint64_t position) const
{
    return pair < m_fileCount && position >= PairStart(pair) && position < m_counts[pair];
}

// 1 with *pair set, 0 when the position lies beyond the last record, or a
// negative code of Load.
int CIndexFileQueue::FindPair(uint64_t position, uint32_t* pair)
{
    if (Holds(m_currentPair, position)) {
        *pair = m_currentPair;
        return 1;
    }
    if (position < PairStart(m_currentPair)) {
        for (uint32_t k = m_currentPair; k-- > 0;) {
            if (Holds(k, position)) {
                *pair = k;
                return 1;
            }
        }
        return kLoadNoPair;
    }
    for (uint32_t k = m_currentPair + 1; k < m_fileCount; ++k) {
        if (Holds(k, position)) {
            *pair = k;
            return 1;
        }
    }
    // Records appended to the last known pair since it was counted, then
    // pairs begun since, by another writer.
    const uint32_t last = m_fileCount - 1;
    if (const auto size = ovplat::FileSize(IndexPath(last))) {
        const uint64_t entries = PairStart(last) + static_cast<uint64_t>(*size) / kEntrySize;
        m_counts[last] = std::max(m_counts[last], entries);
        if (Holds(last, position)) {
            *pair = last;
            return 1;
        }
    }
    for (;;) {
        const int found = DiscoverPair();
        if (found < 1) {
            return found;
        }
        if (Holds(m_fileCount - 1, position)) {
            *pair = m_fileCount - 1;
            return 1;
        }
    }
}

// 1 when pair m_fileCount exists and is now known, 0 when it does not exist.
int CIndexFileQueue::DiscoverPair()
{
    CFile index;
    if (!index.Open(IndexPath(m_fileCount), EOpen::ReadOnly)) {
        return 0;
    }
    const auto size = index.Size();
    if (!size) {
        return kLoadIndexSize;
    }
    try {
        m_counts.push_back(PairStart(m_fileCount) + static_cast<uint64_t>(*size) / kEntrySize);
    } catch (const std::bad_alloc&) {
        return kLoadTableFull;
    }
    ++m_fileCount;
    return 1;
}

bool CIndexFileQueue::OpenPair(uint32_t pair, EOpen mode)
{
    CFile index;
    CFile data;
    if (!index.Open(IndexPath(pair), mode) || !data.Open(DataPath(pair), mode)) {
        return false;
    }
    m_index = std::move(index);
    m_data = std::move(data);
    m_currentPair = pair;
    return true;
}

int CIndexFileQueue::Load(uint64_t position, int count)
{
    CPMUTEX guard(&m_mutex);
    m_windowStart = position;
    m_windowCount = 0;
    m_windowBytes = 0;
    if (m_mode != kModeRead || !m_index.IsOpen() || !m_data.IsOpen()) {
        return kLoadNotReadable;
    }
    uint32_t pair = 0;
    const int found = FindPair(position, &pair);
    if (found < 1) {
        return found;
    }
    auto wanted = static_cast<uint32_t>(std::clamp(count, 1, static_cast<int>(m_readCapacity)));
    uint64_t next = position;
    // The window runs on into the following pairs when one ends first.
    for (; wanted > 0 && pair < m_fileCount; ++pair) {
        const uint64_t inPair = m_counts[pair] > next ? m_counts[pair] - next : 0;
        if (inPair == 0) {
            continue;
        }
        if (pair != m_currentPair && !OpenPair(pair, EOpen::ReadOnly)) {
            return m_windowCount > 0 ? static_cast<int>(m_windowCount) : kLoadPairUnopened;
        }
        const auto take = static_cast<uint32_t>(std::min<uint64_t>(wanted, inPair));
        uint32_t bytes = 0;
        const int read =
            ReadPair(next - PairStart(pair), take, std::span<SFlowIndexEntry>(m_windowEntries).subspan(m_windowCount),
                     std::span<uint8_t>(m_windowBodies).subspan(m_windowBytes), &bytes);
        if (read < 1) {
            return m_windowCount > 0 ? static_cast<int>(m_windowCount) : read;
        }
        uint32_t at = m_windowBytes;
        for (int i = 0; i < read; ++i) {
            m_windowBodyAt[m_windowCount + static_cast<uint32_t>(i)] = at;
            at += m_windowEntries[m_windowCount + static_cast<uint32_t>(i)].Length;
        }
        m_windowCount += static_cast<uint32_t>(read);
        m_windowBytes += bytes;
        next += static_cast<uint64_t>(read);
        wanted -= static_cast<uint32_t>(read);
        if (static_cast<uint32_t>(read) < take) {
            break;  // a damaged entry or a shorter index: the window ends here
        }
    }
    return static_cast<int>(m_windowCount);
}

int CIndexFileQueue::ReadPair(uint64_t firstEntry, uint32_t count, std::span<SFlowIndexEntry> entries,
                              std::span<uint8_t> bodies, uint32_t* bodyBytes)
{
    CPMUTEX guard(&m_mutex);
    if (bodyBytes == nullptr || count == 0 || count > entries.size() || !m_index.IsOpen() || !m_data.IsOpen()) {
        return kReadBadArgument;
    }
    *bodyBytes = 0;
    if (firstEntry > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / kEntrySize ||
        !m_index.Seek(static_cast<int64_t>(firstEntry * kEntrySize), EWhence::Begin)) {
        return kReadSeek;
    }
    m_rawIndex.resize(size_t{count} * kEntrySize);
    const size_t got = m_index.Read(m_rawIndex.data(), m_rawIndex.size()) / kEntrySize;
    if (got == 0) {
        return kReadPastIndex;
    }
    const auto dataSize = m_data.Size();
    if (!dataSize) {
        return kReadSeek;
    }
    const auto dataBytes = static_cast<uint64_t>(*dataSize);
    uint32_t taken = 0;
    uint64_t first = 0;
    uint64_t end = 0;
    for (size_t i = 0; i < got; ++i) {
        const SFlowIndexEntry e = DecodeEntry(m_rawIndex.data() + i * kEntrySize);
        if (!PlausibleBody(e, dataBytes)) {
            break;
        }
        if (i == 0) {
            first = e.Offset;
        } else if (e.Offset != end) {
            break;  // read from here on in a window of its own
        }
        if (EndOf(e) - first > bodies.size()) {
            break;
        }
        entries[i] = e;
        end = EndOf(e);
        ++taken;
    }
    if (taken == 0) {
        const SFlowIndexEntry e = DecodeEntry(m_rawIndex.data());
        return PlausibleBody(e, dataBytes) ? kReadBadArgument : kDamagedEntry;
    }
    const uint64_t span = end - first;
    if (!m_data.Seek(static_cast<int64_t>(first), EWhence::Begin)) {
        return kReadSeek;
    }
    if (m_data.Read(bodies.data(), span) != span) {
        return kReadBodyShort;
    }
    *bodyBytes = static_cast<uint32_t>(span);
    return static_cast<int>(taken);
}

int CIndexFileQueue::ScanIndex()
{
    CPMUTEX guard(&m_mutex);
    if (m_counts.size() < m_fileCount) {
        m_counts.resize(m_fileCount);
    }
    uint64_t total = 0;
    for (uint32_t k = 0; k < m_fileCount; ++k) {
        CFile index;
        if (!index.Open(IndexPath(k), EOpen::ReadOnly)) {
            return kScanIndexMissing;
        }
        const auto size = index.Size();
        if (!size) {
            return kScanIndexSize;
        }
        const uint64_t entries = static_cast<uint64_t>(*size) / kEntrySize;
        total += entries;
        m_counts[k] = total;
        if (k + 1 == m_fileCount) {
            m_pairEntries = entries;
            m_dataEnd = 0;
            if (entries >= 1) {
                SFlowIndexEntry last;
                const int r = ReadEntryAt(index, entries - 1, &last);
                if (r < 0) {
                    return r;
                }
                m_dataEnd = EndOf(last);
            }
        }
    }
    return 1;
}

std::string CIndexFileQueue::IndexPath(uint32_t pair) const
{
    return m_basePath + "_" + std::to_string(pair) + ".idx";
}

std::string CIndexFileQueue::DataPath(uint32_t pair) const
{
    return m_basePath + "_" + std::to_string(pair) + ".dat";
}

}  // namespace ov
