// The flow file: what it puts on disk, read back by a reader of the test's
// own; batching and rolling; tails cut at every length; damaged entries; and
// writes on a disk that fails.
#include "foundation/index_file_queue.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ov::CIndexFileQueue;

// Short names for the two open modes. The prefix and the number below go into the file names that
// Base builds, so pair 0 of the fixture's flow is u1_ov00_7_0.idx and u1_ov00_7_0.dat.
constexpr int kRead = CIndexFileQueue::kModeRead;
constexpr int kWrite = CIndexFileQueue::kModeWrite;
constexpr const char* kPrefix = "u1_ov00_";
constexpr int kNumber = 7;

// ---- the test's own view of the files ----------------------------------------

struct SDiskEntry {
    // One index entry as decoded from its 24 bytes: key at byte 0, sequence number at 8, offset at
    // 16 and length at 20. Offset and length describe the body's place in the data file of the
    // same pair.
    uint64_t key = 0;
    uint64_t seq = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
};

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds the value from the highest byte down, so the result does not depend on the byte order of
// the machine: the bytes E8 03 give 0x03E8, which is 1000. The caller makes sure that width bytes
// are there.
uint64_t LittleEndian(const uint8_t* p, int width)
{
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// The reverse of LittleEndian, used to damage single fields of an index. Bits above the given
// width are dropped.
void PutLittleEndian(uint8_t* p, uint64_t v, int width)
{
    for (int i = 0; i < width; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Whole 24-byte entries only; a partial one at the end is not an entry.
std::vector<SDiskEntry> ReadIndex(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<SDiskEntry> entries;
    // The test is on the end of the entry, so 50 bytes give two entries and the last two bytes are
    // left out without an error. Callers that care about a partial entry check the file size
    // themselves.
    for (size_t at = 0; at + 24 <= bytes.size(); at += 24) {
        SDiskEntry e;
        e.key = LittleEndian(&bytes[at], 8);
        e.seq = LittleEndian(&bytes[at + 8], 8);
        e.offset = static_cast<uint32_t>(LittleEndian(&bytes[at + 16], 4));
        e.length = static_cast<uint32_t>(LittleEndian(&bytes[at + 20], 4));
        entries.push_back(e);
    }
    return entries;
}

// ---- records ------------------------------------------------------------------

// Record i has its own length and bytes, so a misplaced or mixed-up body shows.
struct SRecord {
    uint64_t key = 0;
    uint64_t seq = 0;
    std::vector<uint8_t> body;
};

// Builds the same record from the same id each time, so a test keeps only ids and SameRecords can
// rebuild what to expect. A length of 0 selects the length derived from the id: 40 for record 0,
// 77 for record 1, 114 for record 2, and at most 129.
SRecord Record(int i, size_t length = 0)
{
    SRecord r;
    r.key = 0x0100000000000000ULL + static_cast<uint64_t>(i);  // top byte set: byte order shows
    r.seq = 1000 + 3 * static_cast<uint64_t>(i);
    // 37 and 90 share no factor, so 90 ids in a row have 90 different lengths, and a body read
    // with its neighbour's length shows up.
    r.body.resize(length != 0 ? length : 40 + static_cast<size_t>(i * 37) % 90);
    for (size_t j = 0; j < r.body.size(); ++j) {
        r.body[j] = static_cast<uint8_t>(i * 31 + static_cast<int>(j) * 7 + 1);
    }
    return r;
}

// The ids from `from` up to but not including `to`; the list is empty when both are equal.
std::vector<int> Ids(int from, int to)
{
    std::vector<int> ids;
    for (int i = from; i < to; ++i) {
        ids.push_back(i);
    }
    return ids;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

::testing::AssertionResult SameRecords(const std::vector<SRecord>& actual, const std::vector<int>& ids)
{
    // The sizes are compared first because the loop below indexes both lists by the same position.
    if (actual.size() != ids.size()) {
        return ::testing::AssertionFailure() << actual.size() << " records, expected " << ids.size();
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        const SRecord want = Record(ids[i]);
        if (actual[i].key != want.key || actual[i].seq != want.seq || actual[i].body != want.body) {
            return ::testing::AssertionFailure() << "record at position " << i << " is not record " << ids[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// The entries of one pair as the test reads them: from offset 0, each body
// right behind the previous, the data file exactly as long as the bodies.
::testing::AssertionResult WellFormedPair(const fs::path& index, const fs::path& data, std::vector<SRecord>* out)
{
    // The index is read here for its raw size, since ReadIndex would silently skip a partial entry
    // at the end.
    const std::vector<uint8_t> idx = ReadBytes(index);
    const std::vector<uint8_t> dat = ReadBytes(data);
    if (idx.size() % 24 != 0) {
        return ::testing::AssertionFailure() << index << " has " << idx.size() << " bytes";
    }
    uint64_t end = 0;
    for (const SDiskEntry& e : ReadIndex(index)) {
        // The sum is done in 64 bits: in 32 bits an offset of 0xFFFFFFF0 and a length of 0x20
        // would wrap to 0x10 and look as if they lay inside the file.
        if (e.offset != end || e.offset + uint64_t{e.length} > dat.size()) {
            return ::testing::AssertionFailure() << "entry at offset " << e.offset << " after " << end;
        }
        SRecord r;
        r.key = e.key;
        r.seq = e.seq;
        r.body.assign(dat.begin() + e.offset, dat.begin() + e.offset + e.length);
        // Records are added to what *out already holds, which lets ReadPairsOnDisk collect several
        // pairs in one list. After a failure the records before the bad entry are still in it.
        out->push_back(std::move(r));
        end += e.length;
    }
    // Catches body bytes behind the last entry, which no entry covers and the loop above cannot
    // see.
    if (end != dat.size()) {
        return ::testing::AssertionFailure() << data << " has " << dat.size() << " bytes, bodies end at " << end;
    }
    return ::testing::AssertionSuccess();
}

// ---- fault injection ------------------------------------------------------------

int g_opsSeen = 0;
// Counted from 1: with 3, the third operation seen by FailNthOperation fails. SetUp puts it back
// to 0 together with the counter, so the count begins at the first operation after a test arms it.
int g_failAt = 0;  // 0: off
// Read only while g_failAt is not 0. SetUp leaves it as it is, so a test sets it together with
// g_failAt.
bool g_failFromThenOn = false;
// While set, operations pass and are not counted either, so a test can read the flow through the
// library without shifting which write fails.
bool g_paused = false;

// A hook that returns true makes the operation fail. Ten operations with g_failAt at 2 lose the
// second one, or the second to the tenth when g_failFromThenOn is set.
bool FailNthOperation(ovplat::EIoOp, std::string_view)
{
    if (g_paused || g_failAt == 0) {
        return false;
    }
    ++g_opsSeen;
    return g_failFromThenOn ? g_opsSeen >= g_failAt : g_opsSeen == g_failAt;
}

bool FailOpeningPairOne(ovplat::EIoOp op, std::string_view path)
{
    // The length is checked first because substr would otherwise start before the path. The
    // underscore in the suffix keeps pair 11 out: its name ends in 11.idx, not _1.idx.
    const bool pairOne =
        path.size() >= 6 && (path.substr(path.size() - 6) == "_1.dat" || path.substr(path.size() - 6) == "_1.idx");
    return op == ovplat::EIoOp::Open && pairOne;
}

std::vector<std::string> g_openedPaths;

// Only listens: it returns false, so the open goes ahead. The path is copied into the list because
// the view need not outlive the call.
bool RecordPath(ovplat::EIoOp op, std::string_view path)
{
    if (op == ovplat::EIoOp::Open) {
        g_openedPaths.emplace_back(path);
    }
    return false;
}

// ---- fixture ----------------------------------------------------------------------

class FlowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised tests have '/' in their suite and test names, which would make nested
        // directories, so it is replaced below. The clock value keeps repeated runs of one test
        // apart.
        std::string name = std::string("ifq_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        m_root = fs::path(::testing::TempDir()) / name;
        fs::remove_all(m_root);
        ASSERT_TRUE(fs::create_directories(m_root));
        g_failAt = 0;
        g_opsSeen = 0;
        g_paused = false;
    }

    void TearDown() override
    {
        // The hook is global and a failed ASSERT leaves a test early, so it is taken out here;
        // otherwise it would go on failing operations in the next test. The removal takes an error
        // code so that a leftover file does not throw.
        ovplat::SetIoFaultHook(nullptr);
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    bool Open(CIndexFileQueue& q, int mode, int capacity, bool truncate = false) const
    {
        // Only m_root exists before the first open; the OVFlow directory below it is left for the
        // queue to create.
        q.SetPath(m_root.string().c_str());
        return q.Open(mode, kNumber, kPrefix, capacity, truncate);
    }

    fs::path Idx(int pair) const { return m_root / "OVFlow" / (Base() + std::to_string(pair) + ".idx"); }
    fs::path Dat(int pair) const { return m_root / "OVFlow" / (Base() + std::to_string(pair) + ".dat"); }

    // Hands back the queue's own code, which is 1 for an accepted record. Accepted does not mean
    // on disk: the record may wait until its batch is full or the queue is closed.
    static int Append(CIndexFileQueue& q, int id, size_t length = 0)
    {
        const SRecord r = Record(id, length);
        return q.Append(r.key, r.seq, r.body.data(), static_cast<uint32_t>(r.body.size()));
    }

    // Appends the records `ids` to the flow and closes it.
    void WriteFlow(const std::vector<int>& ids, int capacity, uint32_t rollBytes = CIndexFileQueue::kDefaultRollBytes)
    {
        // A queue of its own, opened and closed here, so when this returns the records are on disk
        // for another reader. A failed ASSERT leaves only this function, and the calling test goes
        // on.
        CIndexFileQueue q(rollBytes);
        ASSERT_TRUE(Open(q, kWrite, capacity));
        for (int id : ids) {
            ASSERT_EQ(Append(q, id), 1) << "record " << id;
        }
        ASSERT_EQ(q.Close(), 0);
    }

    // Every record from position 0 on, through the library; *end is what Get
    // returned after the last one.
    std::vector<SRecord> ReadFlow(int capacity, int* end) const
    {
        std::vector<SRecord> records;
        CIndexFileQueue q;
        if (!Open(q, kRead, capacity)) {
            *end = -1000;
            return records;
        }
        std::vector<uint8_t> buffer(CIndexFileQueue::kMaxBody);
        for (uint64_t position = 0; position < 100000; ++position) {
            SRecord r;
            // A value that Get has to overwrite: the check for 0 after the last record would not
            // notice an untouched length if it started at 0.
            uint32_t length = 12345;
            // Three outcomes come back in one number: the body's length for a record, 0 at the end
            // of the flow, and a negative code for an entry that cannot be read. The last two both
            // end the loop, and the caller tells them apart by *end.
            const int got =
                q.Get(position, &r.seq, &r.key, buffer.data(), static_cast<uint32_t>(buffer.size()), &length);
            if (got < 1) {
                *end = got;
                EXPECT_EQ(length, 0U);
                break;
            }
            EXPECT_EQ(static_cast<uint32_t>(got), length);
            r.body.assign(buffer.begin(), buffer.begin() + length);
            records.push_back(std::move(r));
        }
        return records;
    }

    // Every record of every pair, through the test's reader.
    ::testing::AssertionResult ReadPairsOnDisk(std::vector<SRecord>* out, int* pairs) const
    {
        // Stops at the first number without an index file. *pairs is then the number of pairs, or
        // the number of the bad one when a pair is not well formed.
        for (*pairs = 0; fs::exists(Idx(*pairs)); ++*pairs) {
            auto result = WellFormedPair(Idx(*pairs), Dat(*pairs), out);
            if (!result) {
                return result << " (pair " << *pairs << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    static std::string Base() { return std::string(kPrefix) + std::to_string(kNumber) + "_"; }

    fs::path m_root;
};

// Adds nothing to the fixture; it gives the plain tests their suite name, beside the parameterised
// suites that also build on FlowFixture.
class IndexFileQueue : public FlowFixture {};

// ---- layout ----------------------------------------------------------------------

TEST_F(IndexFileQueue, WritesEntriesAndBodiesByteForByte)
{
    {
        CIndexFileQueue q;
        // With batches of ten, 25 records make two batches that are written on the way and five
        // that are still held when the scope ends.
        ASSERT_TRUE(Open(q, kWrite, 10));
        EXPECT_EQ(fs::file_size(Idx(0)), 0U);
        EXPECT_EQ(fs::file_size(Dat(0)), 0U);
        for (int i = 0; i < 25; ++i) {
            ASSERT_EQ(Append(q, i), 1);
        }
    }  // the destructor writes the last five

    // Entry 0, byte by byte: key, sequence number, offset, length.
    const std::vector<uint8_t> idx = ReadBytes(Idx(0));
    ASSERT_EQ(idx.size(), 25U * 24U);
    const std::vector<uint8_t> entry0(idx.begin(), idx.begin() + 24);
    const std::vector<uint8_t> expected0 = {0,    0,    0, 0, 0, 0, 0, 1,  // key 0x0100000000000000
                                            0xE8, 0x03, 0, 0, 0, 0, 0, 0,  // sequence number 1000
                                            0,    0,    0, 0,              // offset 0
                                            40,   0,    0, 0};             // length 40
    EXPECT_EQ(entry0, expected0);

    // Appending after re-opening goes right behind the last body.
    {
        CIndexFileQueue q;
        ASSERT_TRUE(Open(q, kWrite, 10));
        for (int i = 25; i < 30; ++i) {
            ASSERT_EQ(Append(q, i), 1);
        }
        ASSERT_EQ(q.Close(), 0);
    }
    // The reader of the test's own comes first and the library's after it, so an error that the
    // queue makes both in writing and in reading cannot cancel itself out.
    std::vector<SRecord> onDisk;
    ASSERT_TRUE(WellFormedPair(Idx(0), Dat(0), &onDisk));
    EXPECT_TRUE(SameRecords(onDisk, Ids(0, 30)));
    EXPECT_FALSE(fs::exists(Idx(1)));

    // Starts at 1, which ReadFlow does not report as an end, so the 0 checked below must have been
    // set by it.
    int end = 1;
    EXPECT_TRUE(SameRecords(ReadFlow(10, &end), Ids(0, 30)));
    EXPECT_EQ(end, 0);
}

// The directory and the base path, as the file layer is asked to open them.
struct SNamingCase {
    const char* name;
    const char* flowSuffix;  // put after the test's directory
    const char* prefix;
    int number;
    const char* indexFile;  // expected, after the test's directory
};

void PrintTo(const SNamingCase& c, std::ostream* os)
{
    *os << c.name;
}

class IndexFileQueueNaming : public FlowFixture, public ::testing::WithParamInterface<SNamingCase> {};

// A case's text with '/' standing for the system's separator.
std::string Native(const char* text)
{
    std::string native(text);
    std::replace(native.begin(), native.end(), '/', ovplat::PathSeparator());
    return native;
}

TEST_P(IndexFileQueueNaming, FormsThePairNames)
{
    const SNamingCase& c = GetParam();
    // The list is global and still holds the paths of the case before.
    g_openedPaths.clear();
    ovplat::SetIoFaultHook(&RecordPath);
    CIndexFileQueue q;
    q.SetPath((m_root.string() + Native(c.flowSuffix)).c_str());
    // The queue must get a real null pointer in the NullPrefix case, since c_str() of an empty
    // string is not null. The string is held in a variable so that the pointer stays valid during
    // Open.
    const std::string prefix = c.prefix != nullptr ? Native(c.prefix) : std::string();
    ASSERT_TRUE(q.Open(kWrite, c.number, c.prefix != nullptr ? prefix.c_str() : nullptr, 10, false));
    ovplat::SetIoFaultHook(nullptr);

    const std::string index = m_root.string() + Native(c.indexFile);
    std::string data = index;
    data.replace(data.size() - 3, 3, "dat");
    // The exact text is compared as well as the file's existence, because a path with a doubled
    // separator would still lead to the same file and exists() would not notice.
    EXPECT_NE(std::find(g_openedPaths.begin(), g_openedPaths.end(), index), g_openedPaths.end()) << index;
    EXPECT_TRUE(fs::exists(index));
    EXPECT_TRUE(fs::exists(data));
}

// The separator cases fix two rules: a path ending in one does not get a second, and the part of a
// prefix up to its separator is dropped, so ignored/ with number 3 gives 3_0.idx.
INSTANTIATE_TEST_SUITE_P(
    Paths, IndexFileQueueNaming,
    ::testing::Values(SNamingCase{"Prefix", "", "12345678_ov31_", 1, "/OVFlow/12345678_ov31_1_0.idx"},
                      SNamingCase{"PathEndsWithSeparator", "/", "12345678_ov31_", 1, "/OVFlow/12345678_ov31_1_0.idx"},
                      SNamingCase{"EmptyPrefix", "", "", 7, "/OVFlow/7_0.idx"},
                      SNamingCase{"NullPrefix", "", nullptr, 12, "/OVFlow/12_0.idx"},
                      SNamingCase{"PrefixEndsWithSeparator", "", "ignored/", 3, "/OVFlow/3_0.idx"}),
    [](const ::testing::TestParamInfo<SNamingCase>& p) { return std::string(p.param.name); });

// ---- batching ----------------------------------------------------------------------

struct SCapacityCase {
    // The capacity given to Open and the batch size that results from it: 1000 is cut to 300 and 0
    // is raised to 1.
    int requested;
    int effective;
};

void PrintTo(const SCapacityCase& c, std::ostream* os)
{
    *os << c.requested << " -> " << c.effective;
}

class IndexFileQueueCapacity : public FlowFixture, public ::testing::WithParamInterface<SCapacityCase> {};

// Message records of 3,496 bytes, as the data manager writes them.
TEST_P(IndexFileQueueCapacity, WritesFullBatchesAndCloseWritesTheRest)
{
    constexpr size_t kMsg = 3496;
    // The sizes below are taken from pair 0 alone, so the default roll size must lie above the
    // 1,048,800 bytes of 300 such records.
    const int n = GetParam().effective;
    CIndexFileQueue q;
    ASSERT_TRUE(Open(q, kWrite, GetParam().requested));
    // One record short of a batch, so both files must still be empty. With a batch of one the loop
    // does not run at all.
    for (int i = 0; i + 1 < n; ++i) {
        ASSERT_EQ(Append(q, i, kMsg), 1);
    }
    EXPECT_EQ(fs::file_size(Idx(0)), 0U);
    EXPECT_EQ(fs::file_size(Dat(0)), 0U);

    ASSERT_EQ(Append(q, n - 1, kMsg), 1);
    EXPECT_EQ(fs::file_size(Idx(0)), 24U * n);
    EXPECT_EQ(fs::file_size(Dat(0)), kMsg * n);

    for (int i = n; i < n + 3; ++i) {
        ASSERT_EQ(Append(q, i, kMsg), 1);
    }
    // Three more records stay in memory only if the batch is larger than three; with a batch of
    // one each append is written at once.
    if (n > 3) {
        EXPECT_EQ(fs::file_size(Idx(0)), 24U * n);
    }
    ASSERT_EQ(q.Close(), 0);
    EXPECT_EQ(fs::file_size(Idx(0)), 24U * (n + 3));
    EXPECT_EQ(fs::file_size(Dat(0)), kMsg * (n + 3));
}

INSTANTIATE_TEST_SUITE_P(Clamp, IndexFileQueueCapacity,
                         ::testing::Values(SCapacityCase{10, 10}, SCapacityCase{1000, 300}, SCapacityCase{1, 1},
                                           SCapacityCase{0, 1}),
                         [](const ::testing::TestParamInfo<SCapacityCase>& p) {
                             return "Requested" + std::to_string(p.param.requested);
                         });

// ---- pairs ---------------------------------------------------------------------------

TEST_F(IndexFileQueue, RollsToTheNextPairAndReadsAcrossPairs)
{
    // The first three batches bring the data file to 231, 435 and 702 bytes. Only the third
    // reaches 600, so pair 0 ends with nine records and is larger than the roll size.
    constexpr uint32_t kRoll = 600;
    constexpr int kBatch = 3;
    WriteFlow(Ids(0, 40), kBatch, kRoll);

    std::vector<SRecord> onDisk;
    int pairs = 0;
    ASSERT_TRUE(ReadPairsOnDisk(&onDisk, &pairs));
    EXPECT_TRUE(SameRecords(onDisk, Ids(0, 40)));
    ASSERT_GE(pairs, 3);
    // A pair is left once a batch has taken its data file to the roll size.
    for (int k = 0; k + 1 < pairs; ++k) {
        const std::vector<SDiskEntry> entries = ReadIndex(Idx(k));
        ASSERT_EQ(entries.size() % kBatch, 0U) << "pair " << k;
        const uint64_t size = fs::file_size(Dat(k));
        EXPECT_GE(size, kRoll) << "pair " << k;
        // This is where the last batch begins. It lies below the roll size, which shows that the
        // pair was not kept for a batch too many: in pair 0 the last batch begins at 435.
        EXPECT_LT(entries[entries.size() - kBatch].offset, kRoll) << "pair " << k;
    }

    // A window of four runs over pair ends; reading backwards finds earlier pairs.
    int end = 1;
    EXPECT_TRUE(SameRecords(ReadFlow(4, &end), Ids(0, 40)));
    EXPECT_EQ(end, 0);

    CIndexFileQueue q;
    ASSERT_TRUE(Open(q, kRead, 4));
    std::vector<uint8_t> buffer(CIndexFileQueue::kMaxBody);
    for (int i = 39; i >= 0; --i) {
        SRecord r;
        uint32_t length = 0;
        ASSERT_GT(q.Get(static_cast<uint64_t>(i), &r.seq, &r.key, buffer.data(), CIndexFileQueue::kMaxBody, &length),
                  0);
        r.body.assign(buffer.begin(), buffer.begin() + length);
        ASSERT_TRUE(SameRecords({r}, {i}));
    }
    // The first position past the end and two further out. They are the end of the flow, not an
    // error, so the result is 0 and the length is reset from 99.
    for (uint64_t beyond : {40ULL, 41ULL, 1000000ULL}) {
        uint64_t seq = 0;
        uint64_t key = 0;
        uint32_t length = 99;
        EXPECT_EQ(q.Get(beyond, &seq, &key, buffer.data(), CIndexFileQueue::kMaxBody, &length), 0);
        EXPECT_EQ(length, 0U);
    }
}

// A reader open while another queue writes on sees what was written since,
// in the pair it knew and in pairs begun after it opened.
TEST_F(IndexFileQueue, ReaderFollowsAWriter)
{
    // The first four records take 292 bytes, just under the roll size, so pair 0 is still open for
    // more when the reader first reaches its end.
    constexpr uint32_t kRoll = 300;
    WriteFlow(Ids(0, 4), 2, kRoll);
    CIndexFileQueue reader;
    ASSERT_TRUE(Open(reader, kRead, 2));
    std::vector<uint8_t> buffer(CIndexFileQueue::kMaxBody);
    // Reads up to and including position `to`, which has to be the end: stopping earlier fails the
    // position check, and a record found there makes the list one too long for SameRecords.
    auto readFrom = [&](uint64_t from, uint64_t to) {
        std::vector<SRecord> records;
        for (uint64_t position = from; position <= to; ++position) {
            SRecord r;
            uint32_t length = 0;
            const int got = reader.Get(position, &r.seq, &r.key, buffer.data(), CIndexFileQueue::kMaxBody, &length);
            if (got < 1) {
                EXPECT_EQ(got, 0);
                EXPECT_EQ(position, to);
                break;
            }
            r.body.assign(buffer.begin(), buffer.begin() + length);
            records.push_back(std::move(r));
        }
        return records;
    };
    // Asking for position 4 makes the reader meet the end there. The same position must give a
    // record after the writer has gone on, so an end once seen must not be remembered.
    EXPECT_TRUE(SameRecords(readFrom(0, 4), Ids(0, 4)));

    WriteFlow(Ids(4, 20), 2, kRoll);
    ASSERT_TRUE(fs::exists(Idx(2)));
    EXPECT_TRUE(SameRecords(readFrom(4, 20), Ids(4, 20)));
}

TEST_F(IndexFileQueue, EmptyFlowAndTruncateReadAsEnd)
{
    WriteFlow(Ids(0, 20), 2, 300);
    ASSERT_TRUE(fs::exists(Idx(2)));

    CIndexFileQueue q;
    // Truncating works in read mode too and empties every pair of the flow, not just the first;
    // the files themselves stay.
    ASSERT_TRUE(Open(q, kRead, 10, /*truncate=*/true));
    for (int k = 0; fs::exists(Idx(k)); ++k) {
        EXPECT_EQ(fs::file_size(Idx(k)), 0U);
        EXPECT_EQ(fs::file_size(Dat(k)), 0U);
    }
    std::vector<uint8_t> buffer(64);
    uint64_t seq = 0;
    uint64_t key = 0;
    uint32_t length = 99;
    EXPECT_EQ(q.Get(0, &seq, &key, buffer.data(), 64, &length), 0);
    EXPECT_EQ(length, 0U);
    q.Close();

    // The emptied pairs are still there; a writer continues behind them.
    WriteFlow({100, 101}, 10);
    // Empty pairs take up no positions: position 0 is now record 100, although it lies behind the
    // emptied pairs.
    int end = 1;
    EXPECT_TRUE(SameRecords(ReadFlow(10, &end), {100, 101}));
    EXPECT_EQ(end, 0);
}

// ---- what the queue refuses ---------------------------------------------------------

TEST_F(IndexFileQueue, RefusesRecordsItCannotTake)
{
    const SRecord r = Record(1);
    // Three states refuse an append with the same code: not yet opened, open for reading, and
    // closed again.
    CIndexFileQueue closed;
    EXPECT_EQ(closed.Append(r.key, r.seq, r.body.data(), 40), CIndexFileQueue::kNotWritable);

    WriteFlow({0}, 10);
    {
        CIndexFileQueue reader;
        ASSERT_TRUE(Open(reader, kRead, 10));
        EXPECT_EQ(reader.Append(r.key, r.seq, r.body.data(), 40), CIndexFileQueue::kNotWritable);
        reader.Close();
        EXPECT_EQ(reader.Append(r.key, r.seq, r.body.data(), 40), CIndexFileQueue::kNotWritable);
    }
    EXPECT_EQ(fs::file_size(Idx(0)), 24U);

    CIndexFileQueue q;
    ASSERT_TRUE(Open(q, kWrite, 1));
    // One byte longer than the limit, so that the same buffer serves the refused length and the
    // longest one allowed.
    const std::vector<uint8_t> big(CIndexFileQueue::kMaxBody + 1, 0x5A);
    EXPECT_EQ(q.Append(1, 1, nullptr, 40), CIndexFileQueue::kBadRecord);
    EXPECT_EQ(q.Append(1, 1, big.data(), 0), CIndexFileQueue::kBadRecord);
    EXPECT_EQ(q.Append(1, 1, big.data(), CIndexFileQueue::kMaxBody + 1), CIndexFileQueue::kBadRecord);
    EXPECT_EQ(q.Append(1, 1, big.data(), CIndexFileQueue::kMaxBody), 1);
    ASSERT_EQ(q.Close(), 0);
    const std::vector<SDiskEntry> entries = ReadIndex(Idx(0));
    // Record 0 and the longest body; the three refused records left no entry. The new body begins
    // at 40, right behind the 40 bytes of record 0.
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[1].offset, 40U);
    EXPECT_EQ(entries[1].length, CIndexFileQueue::kMaxBody);
}

// ---- torn tails -----------------------------------------------------------------------

// What a crash can leave: the index or the data file cut anywhere in the last
// two records, or body bytes that no entry covers yet.
TEST_F(IndexFileQueue, TornTailIsTheEndAndWritingCutsIt)
{
    constexpr int kWritten = 6;
    WriteFlow(Ids(0, kWritten), 2);
    const std::vector<uint8_t> idx = ReadBytes(Idx(0));
    const std::vector<uint8_t> dat = ReadBytes(Dat(0));
    const std::vector<SDiskEntry> entries = ReadIndex(Idx(0));
    ASSERT_EQ(entries.size(), static_cast<size_t>(kWritten));

    // Index and Data shorten that file, while Stray lengthens the data file with bytes that no
    // entry covers.
    enum class ECut { Index, Data, Stray };
    struct SCut {
        ECut what;
        size_t size;
    };
    std::vector<SCut> cuts;
    // The bodies begin at 0, 40, 117, 231, 292 and 390 and end at 435. This gives index sizes from
    // 96 to 143, data sizes from 292 to 434 and stray sizes from 436 to 495; the undamaged sizes
    // are left out.
    for (size_t size = (kWritten - 2) * 24; size < idx.size(); ++size) {
        cuts.push_back({ECut::Index, size});
    }
    for (size_t size = entries[kWritten - 2].offset; size < dat.size(); ++size) {
        cuts.push_back({ECut::Data, size});
    }
    for (size_t size = dat.size() + 1; size <= dat.size() + 60; ++size) {
        cuts.push_back({ECut::Stray, size});
    }

    for (const SCut& cut : cuts) {
        SCOPED_TRACE(::testing::Message()
                     << (cut.what == ECut::Index ? "index" : "data") << " file at " << cut.size << " bytes");
        // Each cut starts from the undamaged bytes, because the round before has written its own
        // records into the files.
        std::vector<uint8_t> cutIdx = idx;
        std::vector<uint8_t> cutDat = dat;
        int whole = kWritten;
        if (cut.what == ECut::Index) {
            cutIdx.resize(cut.size);
            whole = static_cast<int>(cut.size / 24);
        } else {
            // Resizing serves both kinds: it shortens the file for Data and fills it up with 0xEE
            // for Stray.
            cutDat.resize(cut.size, 0xEE);
            whole = 0;
            // Counts the bodies that are complete. A data file of 400 bytes still holds five, as
            // the fifth ends at 390, and the sixth entry then points past the end.
            while (whole < kWritten && entries[whole].offset + uint64_t{entries[whole].length} <= cut.size) {
                ++whole;
            }
        }
        WriteBytes(Idx(0), cutIdx);
        WriteBytes(Dat(0), cutDat);

        // Read as it is: the whole records, then the end. An entry whose body
        // is missing is reported, not read.
        int end = 1;
        ASSERT_TRUE(SameRecords(ReadFlow(4, &end), Ids(0, whole)));
        // Only a data cut leaves an entry without its body, which gives a negative code. A partial
        // index entry or stray bytes look like the normal end.
        if (whole < kWritten && cut.what == ECut::Data) {
            EXPECT_LT(end, 0);
        } else {
            EXPECT_EQ(end, 0);
        }

        // The writer has to cut both files back to the last whole record first. With an index of
        // 100 bytes, four bytes of a fifth entry are left over, and an entry added behind them
        // would be out of step; the bodies of the lost records would leave a gap in the data file.
        WriteFlow(Ids(100, 103), 2);
        std::vector<SRecord> onDisk;
        ASSERT_TRUE(WellFormedPair(Idx(0), Dat(0), &onDisk));
        const std::vector<int> expected = Concat(Ids(0, whole), Ids(100, 103));
        ASSERT_TRUE(SameRecords(onDisk, expected));
        ASSERT_TRUE(SameRecords(ReadFlow(4, &end), expected));
        EXPECT_EQ(end, 0);
    }
}

// ---- damaged entries and the caller's buffer --------------------------------------------

struct SDamage {
    const char* name;
    uint64_t offset;  // new offset of entry 1; kKeep leaves it, kDataEnd: the data file's size
    uint64_t length;  // new length of entry 1; kKeep leaves it
    size_t dataSize;  // the data file is padded to this size (0: as written)
};
// Both markers need more than 32 bits, so they cannot be mistaken for a value that fits the
// four-byte fields.
constexpr uint64_t kKeep = ~0ULL;
constexpr uint64_t kDataEnd = ~1ULL;  // the size of the data file

void PrintTo(const SDamage& d, std::ostream* os)
{
    *os << d.name;
}

class IndexFileQueueDamage : public FlowFixture, public ::testing::WithParamInterface<SDamage> {};

TEST_P(IndexFileQueueDamage, DamagedEntryGivesANegativeCodeAndNothingElse)
{
    WriteFlow(Ids(0, 3), 10);
    std::vector<uint8_t> idx = ReadBytes(Idx(0));
    std::vector<uint8_t> dat = ReadBytes(Dat(0));
    const SDamage& d = GetParam();
    if (d.offset != kKeep) {
        // Entry 1 begins at byte 24 of the index, with its offset field 16 bytes further on and
        // its length field 20.
        PutLittleEndian(&idx[24 + 16], d.offset == kDataEnd ? dat.size() : d.offset, 4);
    }
    if (d.length != kKeep) {
        PutLittleEndian(&idx[24 + 20], d.length, 4);
    }
    WriteBytes(Idx(0), idx);
    // The padding lies behind the last body and changes no entry. It gives an overlong entry bytes
    // to point at, where it would otherwise run past the end of the file.
    if (d.dataSize > dat.size()) {
        dat.resize(d.dataSize, 0xEE);
        WriteBytes(Dat(0), dat);
    }

    CIndexFileQueue q;
    ASSERT_TRUE(Open(q, kRead, 10));
    constexpr uint32_t kCapacity = CIndexFileQueue::kMaxBody;
    constexpr size_t kGuard = 256;
    // One queue reads all three in order, so record 2 also shows that the refused entry has not
    // upset the reader.
    for (int position : {0, 1, 2}) {
        SCOPED_TRACE(position);
        // Get is told of kCapacity bytes only. The 256 behind them are known to the test alone and
        // must keep their value, for the damaged entry as well, which is why they are checked
        // before the result.
        std::vector<uint8_t> buffer(kCapacity + kGuard, 0xA5);
        SRecord r;
        uint32_t length = 99;
        const int got = q.Get(static_cast<uint64_t>(position), &r.seq, &r.key, buffer.data(), kCapacity, &length);
        for (size_t i = kCapacity; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], 0xA5) << "written past the buffer at " << i;
        }
        if (position == 1) {
            EXPECT_LT(got, 0);
            continue;
        }
        // The records around the damaged entry stay readable.
        ASSERT_GT(got, 0);
        r.body.assign(buffer.begin(), buffer.begin() + length);
        EXPECT_TRUE(SameRecords({r}, {position}));
    }
}

// The wrapping case ends at 0x10 if offset and length are added in 32 bits, which would pass as
// inside the file. The zero length must give a negative code, since 0 would read as the end of the
// flow.
INSTANTIATE_TEST_SUITE_P(Entries, IndexFileQueueDamage,
                         ::testing::Values(SDamage{"OffsetAtDataEnd", kDataEnd, kKeep, 0},
                                           SDamage{"LengthPastDataEnd", kKeep, 5000, 0},
                                           SDamage{"HugeLength", kKeep, 0xFFFFFFFFULL, 0},
                                           SDamage{"OffsetPlusLengthWraps", 0xFFFFFFF0ULL, 0x20, 0},
                                           SDamage{"ZeroLength", kKeep, 0, 0},
                                           SDamage{"LongerThanAnyBody", kKeep, CIndexFileQueue::kMaxBody + 1, 200000}),
                         [](const ::testing::TestParamInfo<SDamage>& p) { return std::string(p.param.name); });

TEST_F(IndexFileQueue, GetNeverWritesPastTheCallersBuffer)
{
    WriteFlow({5}, 10);
    const SRecord r5 = Record(5);
    const auto len = static_cast<uint32_t>(r5.body.size());
    CIndexFileQueue q;
    ASSERT_TRUE(Open(q, kRead, 10));

    std::vector<uint8_t> buffer(len + 16, 0xA5);
    uint64_t seq = 0;
    uint64_t key = 0;
    uint32_t length = 0;
    // One byte too few: nothing is copied, not even the part that would fit, but the length is
    // still reported, so a caller can come back with a larger buffer.
    EXPECT_EQ(q.Get(0, &seq, &key, buffer.data(), len - 1, &length), CIndexFileQueue::kBufferTooSmall);
    EXPECT_EQ(length, len);
    EXPECT_EQ(buffer, std::vector<uint8_t>(len + 16, 0xA5));

    EXPECT_EQ(q.Get(0, nullptr, &key, buffer.data(), len, &length), -1);
    EXPECT_EQ(q.Get(0, &seq, nullptr, buffer.data(), len, &length), -1);
    EXPECT_EQ(q.Get(0, &seq, &key, nullptr, len, &length), -1);
    EXPECT_EQ(q.Get(0, &seq, &key, buffer.data(), len, nullptr), -1);

    // A buffer of exactly the body's size is enough, and the refused calls before it have not
    // disturbed the queue.
    EXPECT_EQ(q.Get(0, &seq, &key, buffer.data(), len, &length), static_cast<int>(len));
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + len), r5.body);
    EXPECT_EQ(seq, r5.seq);
    EXPECT_EQ(key, r5.key);
    EXPECT_EQ(buffer[len], 0xA5);
}

// ---- a failing disk -------------------------------------------------------------------------

struct SFault {
    // Counted from the first operation after the hook is armed, which is the first one of the
    // flush.
    int failAt;       // which file operation of the flush fails
    bool fromThenOn;  // and every one after it
    // Tells which step failed: -4 and -3 for the seek and the write of the data file, -1 and -2
    // for those of the index file.
    int code;         // what Append reports
};

std::string FaultName(const SFault& f)
{
    return "Operation" + std::to_string(f.failAt) + (f.fromThenOn ? "FromThenOn" : "Once");
}
void PrintTo(const SFault& f, std::ostream* os)
{
    *os << FaultName(f);
}

class IndexFileQueueFault : public FlowFixture, public ::testing::WithParamInterface<SFault> {};

// A flush is four operations: seek and write the data file, seek and write
// the index file. Each one fails in turn, once or for good.
TEST_P(IndexFileQueueFault, FailedWriteLeavesTheFlowReadableAndLaterAppendsLand)
{
    const SFault& f = GetParam();
    CIndexFileQueue q;
    ASSERT_TRUE(Open(q, kWrite, 5));
    // Two full batches go to disk before the hook is in place; they are what the flow must still
    // hold after the failure.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(Append(q, i), 1);
    }
    ovplat::SetIoFaultHook(&FailNthOperation);
    g_failFromThenOn = f.fromThenOn;
    g_failAt = f.failAt;
    // These four wait in memory and touch no file, so the operations are counted from the flush
    // that record 14 sets off.
    for (int i = 10; i < 14; ++i) {
        ASSERT_EQ(Append(q, i), 1);
    }
    // The failure code does not mean that the record is lost: records 10 to 14 stay in the queue
    // and are written later, so a caller must not append record 14 again.
    EXPECT_EQ(Append(q, 14), f.code);

    // exact: the data file ends with the last body (no stray bytes, which a
    // truncate that fails too leaves behind).
    auto flowHolds = [&](const std::vector<int>& ids, bool exact) {
        // ReadFlow goes through the library and so past the hook. Without the pause its operations
        // would fail or be counted along with those of the queue under test.
        g_paused = true;
        EXPECT_EQ(fs::file_size(Idx(0)), 24U * ids.size());
        const std::vector<uint8_t> dat = ReadBytes(Dat(0));
        std::vector<SRecord> onDisk;
        uint64_t end = 0;
        for (const SDiskEntry& e : ReadIndex(Idx(0))) {
            ASSERT_EQ(e.offset, end);
            ASSERT_LE(e.offset + uint64_t{e.length}, dat.size());
            SRecord r;
            r.key = e.key;
            r.seq = e.seq;
            r.body.assign(dat.begin() + e.offset, dat.begin() + e.offset + e.length);
            onDisk.push_back(std::move(r));
            end += e.length;
        }
        if (exact) {
            EXPECT_EQ(dat.size(), end);
        }
        EXPECT_TRUE(SameRecords(onDisk, ids));
        int readEnd = 1;
        EXPECT_TRUE(SameRecords(ReadFlow(10, &readEnd), ids));
        EXPECT_EQ(readEnd, 0);
        g_paused = false;
    };
    // If the disk recovers after one failure, the half-written batch is cut off again. If it keeps
    // failing, body bytes may remain, but the index does not show them.
    flowHolds(Ids(0, 10), !f.fromThenOn);

    if (f.fromThenOn) {
        // The batch is full and still cannot be written, so there is no room for the record.
        // Unlike record 14 it is refused and not kept, as the final list shows.
        EXPECT_EQ(Append(q, 15), CIndexFileQueue::kWriteBlocked);
        EXPECT_EQ(Append(q, 16), CIndexFileQueue::kWriteBlocked);
        flowHolds(Ids(0, 10), false);
        g_failAt = 0;  // the disk is back
        EXPECT_EQ(Append(q, 17), 1);
        EXPECT_EQ(Append(q, 18), 1);
        ASSERT_EQ(q.Close(), 0);
        // The five held records come first and 17 and 18 behind them; 15 and 16 are missing
        // because they were refused.
        flowHolds(Concat(Ids(0, 15), {17, 18}), true);
    } else {
        for (int i = 15; i < 20; ++i) {
            EXPECT_EQ(Append(q, i), 1);
        }
        ASSERT_EQ(q.Close(), 0);
        // The batch that failed appears once and in its place, neither lost nor written twice.
        flowHolds(Ids(0, 20), true);
    }
}

// Each of the four operations fails once alone and once with everything after it; the reported
// code is the same in both cases.
INSTANTIATE_TEST_SUITE_P(EachOperation, IndexFileQueueFault,
                         ::testing::Values(SFault{1, false, -4}, SFault{2, false, -3}, SFault{3, false, -1},
                                           SFault{4, false, -2}, SFault{1, true, -4}, SFault{2, true, -3},
                                           SFault{3, true, -1}, SFault{4, true, -2}),
                         [](const ::testing::TestParamInfo<SFault>& p) { return FaultName(p.param); });

TEST_F(IndexFileQueue, CloseOnAFailingDiskReportsIt)
{
    CIndexFileQueue q;
    ASSERT_TRUE(Open(q, kWrite, 10));
    // One record in a batch of ten stays in memory, so Close is the first to write it and meets
    // the failure.
    ASSERT_EQ(Append(q, 0), 1);
    ovplat::SetIoFaultHook(&FailNthOperation);
    g_failFromThenOn = true;
    g_failAt = 1;
    EXPECT_LT(q.Close(), 0);
    // The queue counts as closed even though its last write failed, so a caller cannot repeat the
    // attempt by appending again.
    EXPECT_EQ(Append(q, 1), CIndexFileQueue::kNotWritable);
    g_failAt = 0;
    EXPECT_EQ(fs::file_size(Idx(0)), 0U);
}

TEST_F(IndexFileQueue, FailedRollKeepsWritingInTheCurrentPair)
{
    // Records 0 to 3 take 292 bytes; the batch of 4 and 5 brings pair 0 to 435 and so sets off the
    // first attempt to roll.
    constexpr uint32_t kRoll = 300;
    CIndexFileQueue q(kRoll);
    ASSERT_TRUE(Open(q, kWrite, 2));
    ovplat::SetIoFaultHook(&FailOpeningPairOne);
    int id = 0;
    int failedRolls = 0;
    for (; id < 20; ++id) {
        const int r = Append(q, id);
        // -6 reports only the failed roll. The batch itself is already written, so the record
        // counts as taken, and a later batch tries to roll again.
        ASSERT_TRUE(r == 1 || r == -6) << r;
        failedRolls += r == -6 ? 1 : 0;
    }
    EXPECT_GE(failedRolls, 2);
    // The failed attempts must not leave half a pair behind, as an index file without its data
    // file would count as a pair when reading.
    EXPECT_FALSE(fs::exists(Idx(1)));
    ovplat::SetIoFaultHook(nullptr);
    for (; id < 24; ++id) {
        ASSERT_EQ(Append(q, id), 1);
    }
    ASSERT_EQ(q.Close(), 0);

    std::vector<SRecord> onDisk;
    int pairs = 0;
    ASSERT_TRUE(ReadPairsOnDisk(&onDisk, &pairs));
    EXPECT_GE(pairs, 2);
    // The batch of 20 and 21 is the first after the hook is gone. It still goes to pair 0, the
    // roll behind it succeeds, and records 22 and 23 begin pair 1.
    EXPECT_EQ(ReadIndex(Idx(0)).size(), 22U);  // pair 0 took everything up to the first roll that worked
    EXPECT_TRUE(SameRecords(onDisk, Ids(0, 24)));
    int end = 1;
    EXPECT_TRUE(SameRecords(ReadFlow(3, &end), Ids(0, 24)));
    EXPECT_EQ(end, 0);
}

}  // namespace
