#include "foundation/binary_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/gbk.h"
#include "log_test_support.h"
#include "platform/clock.h"

namespace ov {
namespace {

using logtest::ExpectWellFormed;
using logtest::ParseFile;
using Strings = std::vector<std::string>;

int g_date = 20260102;
int TestDate()
{
    return g_date;
}

class BinaryLog : public logtest::CTempDirTest {
protected:
    void SetUp() override
    {
        CTempDirTest::SetUp();
        g_date = 20260102;
    }
    // A log on a fixed date, so that no test depends on the time it runs.
    void Start(COVLog& log, uint32_t rollSize = COVLog::kRollSize)
    {
        log.SetDateSource(&TestDate);
        log.SetRollSize(rollSize);
        ASSERT_TRUE(log.SetFileName(m_dir.c_str(), "T_", ".vxl"));
        ASSERT_TRUE(log.Open(nullptr));
    }
    std::string Path(int date, int sequence) const
    {
        return m_dir + "T_" + std::to_string(date) + "_" + std::to_string(sequence) + ".vxl";
    }
};

TEST_F(BinaryLog, OpenWritesTheHeaderAndOneRecord)
{
    COVLog log;
    Start(log);
    ASSERT_TRUE(log.Flush());
    EXPECT_EQ(log.CurrentPath(), Path(20260102, 0));

    const auto f = ParseFile(Path(20260102, 0));
    ASSERT_TRUE(f);
    ExpectWellFormed(*f);
    EXPECT_EQ(f->fileSize, 598u);
    EXPECT_EQ(f->endOffset, 598u);
    EXPECT_EQ(f->maxOffset, 598u);
    EXPECT_EQ(f->recordCount, 1u);
    EXPECT_EQ(f->packetCount, 0u);
    ASSERT_EQ(f->records.size(), 1u);
    EXPECT_EQ(f->records[0].offset, 560u);
    EXPECT_EQ(f->records[0].length, 36);
    EXPECT_EQ(f->records[0].data, "VXL is opened...");

    EXPECT_EQ(f->categoryCount, 3);
    const std::vector<std::pair<uint16_t, std::string>> categories = {
        {0, OV_GBK("日志系统日志")}, {15, OV_GBK("QBUND包日志")}, {11, OV_GBK("日志系统数据日志")}};
    for (size_t i = 0; i < categories.size(); ++i) {
        EXPECT_EQ(f->categories[i].id, categories[i].first) << i;
        EXPECT_EQ(f->categories[i].name, categories[i].second) << i;
        EXPECT_EQ(f->categories[i].enabled, 1) << i;
    }
    for (size_t i = 3; i < 20; ++i) {
        EXPECT_TRUE(f->categories[i].zero) << i;
    }
}

TEST_F(BinaryLog, TheNameCarriesTheLocalDate)
{
    auto today = [] {
        const auto t = ovplat::LocalNow();
        return std::to_string(t.year * 10000 + t.month * 100 + t.day);
    };
    const std::string before = today();
    COVLog log;
    ASSERT_TRUE(log.SetFileName(m_dir.c_str(), "P_", ".vxl"));
    ASSERT_TRUE(log.Open(nullptr));
    const std::string path = log.CurrentPath();
    const std::string after = today();
    EXPECT_TRUE(path == m_dir + "P_" + before + "_0.vxl" || path == m_dir + "P_" + after + "_0.vxl") << path;
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(BinaryLog, RecordsReadBackInOrder)
{
    const std::string longest(COVLog::kMaxData, 'm');
    COVLog log;
    Start(log);
    EXPECT_TRUE(log.WriteText("line %d|%s", 7, "x"));
    EXPECT_TRUE(log.WriteText("%s", longest.c_str()));
    EXPECT_FALSE(log.WriteText("%s", (longest + "m").c_str()));  // past the record limit
    EXPECT_FALSE(log.WriteText("%s", ""));                       // a record holds at least one byte
    EXPECT_TRUE(log.IsOpen());                                   // a refused text does not close the log
    EXPECT_TRUE(log.Close());

    const auto f = ParseFile(Path(20260102, 0));
    ASSERT_TRUE(f);
    ExpectWellFormed(*f);
    EXPECT_EQ(f->Texts(), (Strings{"VXL is opened...", "line 7|x", longest, "VXL is closed!"}));
    EXPECT_EQ(f->records[2].length, 10238);
    EXPECT_EQ(f->endOffset, f->fileSize);

    // Closed: nothing more is written, and the names are gone.
    EXPECT_FALSE(log.WriteText("late"));
    EXPECT_FALSE(log.Flush());
    EXPECT_EQ(log.CurrentPath(), "");
    EXPECT_EQ(ParseFile(Path(20260102, 0))->records.size(), 4u);
}

TEST_F(BinaryLog, ReopeningAppendsWithTheFilesKeyAndCounters)
{
    {
        COVLog first;
        Start(first);
        first.WriteText("one");
        first.Close();
    }
    const std::string key = ParseFile(Path(20260102, 0))->key;
    COVLog second;
    Start(second);
    second.WriteText("two");
    second.Close();

    const auto f = ParseFile(Path(20260102, 0));
    ASSERT_TRUE(f);
    ExpectWellFormed(*f);
    EXPECT_EQ(f->key, key);
    EXPECT_EQ(f->Texts(),
              (Strings{"VXL is opened...", "one", "VXL is closed!", "VXL is opened...", "two", "VXL is closed!"}));
}

// Bytes after the end offset (a record whose write was cut short) are the
// end of the file: the next writer overwrites them.
TEST_F(BinaryLog, ATornTailIsOverwritten)
{
    {
        COVLog log;
        Start(log);
        log.WriteText("kept");
        log.Close();
    }
    auto bytes = logtest::ReadBytes(Path(20260102, 0));
    bytes.insert(bytes.end(), {0x30, 0x00, 0x41, 0x42, 0x43});
    logtest::WriteBytes(Path(20260102, 0), bytes);

    COVLog log;
    Start(log);
    log.WriteText("after");
    log.Close();
    const auto f = ParseFile(Path(20260102, 0));
    ASSERT_TRUE(f);
    ExpectWellFormed(*f);
    EXPECT_EQ(f->Texts(),
              (Strings{"VXL is opened...", "kept", "VXL is closed!", "VXL is opened...", "after", "VXL is closed!"}));
}

struct SDamage {
    const char* name;
    void (*apply)(std::vector<unsigned char>& bytes);
};

template <typename T>
void SetPlain(std::vector<unsigned char>& bytes, size_t offset, T value)
{
    unsigned char le[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        le[i] = static_cast<unsigned char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    }
    logtest::PatchHeader(bytes, offset, le, sizeof(T));
}

TEST_F(BinaryLog, AnInvalidHeaderFailsOpenAndIsLeftAlone)
{
    const std::vector<SDamage> damages = {
        {"version", [](auto& b) { SetPlain<uint16_t>(b, 0, 101); }},
        {"maker", [](auto& b) { logtest::PatchHeader(b, 4, "Orvantix", 8); }},
        {"title", [](auto& b) { logtest::PatchHeader(b, 16, "Log filE", 8); }},
        {"header size", [](auto& b) { SetPlain<uint32_t>(b, 40, 561); }},
        {"maximum below end", [](auto& b) { SetPlain<uint32_t>(b, 48, 580); }},
        {"end inside the header",
         [](auto& b) {
             SetPlain<uint32_t>(b, 44, 100);
             SetPlain<uint32_t>(b, 48, 100);
         }},
        {"end past the file",
         [](auto& b) {
             SetPlain<uint32_t>(b, 44, 100000);
             SetPlain<uint32_t>(b, 48, 100000);
         }},
        {"too many categories", [](auto& b) { SetPlain<uint16_t>(b, 2, 21); }},
        {"key field", [](auto& b) { b[30] ^= 0x01; }},
        {"shorter than a header", [](auto& b) { b.resize(300); }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        {
            COVLog log;
            Start(log);
            log.WriteText("original");
            log.Close();
        }
        auto bytes = logtest::ReadBytes(Path(20260102, 0));
        damage.apply(bytes);
        logtest::WriteBytes(Path(20260102, 0), bytes);

        COVLog log;
        log.SetDateSource(&TestDate);
        ASSERT_TRUE(log.SetFileName(m_dir.c_str(), "T_", ".vxl"));
        EXPECT_FALSE(log.Open(nullptr));
        EXPECT_FALSE(log.IsOpen());
        EXPECT_FALSE(log.WriteText("must not land"));
        EXPECT_FALSE(log.Flush());
        log.Close();
        EXPECT_EQ(logtest::ReadBytes(Path(20260102, 0)), bytes);
    }
}

TEST_F(BinaryLog, AFullFileRollsToTheNextSequence)
{
    const std::string fifty(50, 'a');  // a record of 72 bytes
    COVLog log;
    Start(log, 700);                     // opened at 598
    log.WriteText("%s", fifty.c_str());  // 598 -> 670
    log.WriteText("%s", fifty.c_str());  // 670 -> 742, now full
    EXPECT_EQ(log.CurrentPath(), Path(20260102, 0));
    log.WriteText("next");
    EXPECT_EQ(log.CurrentPath(), Path(20260102, 1));
    log.Close();

    const auto full = ParseFile(Path(20260102, 0));
    const auto next = ParseFile(Path(20260102, 1));
    ASSERT_TRUE(full && next);
    ExpectWellFormed(*full);
    ExpectWellFormed(*next);
    EXPECT_EQ(full->Texts(), (Strings{"VXL is opened...", fifty, fifty}));
    EXPECT_EQ(full->endOffset, 742u);
    EXPECT_EQ(next->Texts(), (Strings{"next", "VXL is closed!"}));
    EXPECT_EQ(next->key, full->key);
    EXPECT_EQ(next->categoryCount, 3);
}

TEST_F(BinaryLog, OpenPassesOverFullFiles)
{
    const std::vector<unsigned char> filler(1000, 0xAB);
    logtest::WriteBytes(Path(20260102, 0), filler);
    logtest::WriteBytes(Path(20260102, 1), filler);
    COVLog log;
    Start(log, 1000);
    EXPECT_EQ(log.CurrentPath(), Path(20260102, 2));
    log.Close();
    EXPECT_EQ(logtest::ReadBytes(Path(20260102, 0)), filler);
    EXPECT_EQ(logtest::ReadBytes(Path(20260102, 1)), filler);
    const auto f = ParseFile(Path(20260102, 2));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Texts(), (Strings{"VXL is opened...", "VXL is closed!"}));
}

TEST_F(BinaryLog, ANewDayStartsAtSequenceZero)
{
    const std::string fifty(50, 'a');
    COVLog log;
    Start(log, 700);
    log.WriteText("%s", fifty.c_str());
    log.WriteText("%s", fifty.c_str());
    log.WriteText("day one, second file");
    ASSERT_EQ(log.CurrentPath(), Path(20260102, 1));
    g_date = 20260103;
    log.WriteText("day two");
    EXPECT_EQ(log.CurrentPath(), Path(20260103, 0));
    log.Close();

    const auto dayOne = ParseFile(Path(20260102, 1));
    const auto dayTwo = ParseFile(Path(20260103, 0));
    ASSERT_TRUE(dayOne && dayTwo);
    ExpectWellFormed(*dayOne);
    ExpectWellFormed(*dayTwo);
    EXPECT_EQ(dayOne->Texts(), Strings{"day one, second file"});
    EXPECT_EQ(dayTwo->Texts(), (Strings{"day two", "VXL is closed!"}));
    EXPECT_EQ(dayTwo->key, dayOne->key);
}

TEST_F(BinaryLog, AddCategoryRules)
{
    COVLog log;
    Start(log);
    const std::string twenty(20, 'n');
    struct SStep {
        short id;
        const char* name;
        bool ok;
    };
    const std::vector<SStep> steps = {
        {0, OV_GBK("日志系统日志"), true},  // present with the same name
        {0, "other", false},                // present with another name
        {-1, "x", false},
        {5, nullptr, false},
        {5, "nnnnnnnnnnnnnnnnnnnnn", false},  // 21 bytes
        {5, twenty.c_str(), true},
        {5, twenty.c_str(), true},
        {5, "diff", false},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(log.AddCategory(s.id, s.name), s.ok) << s.id << " " << (s.name ? s.name : "NULL");
    }
    // The header reaches the file at once, without a flush.
    auto f = ParseFile(Path(20260102, 0));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->categoryCount, 4);
    EXPECT_EQ(f->categories[3].id, 5);
    EXPECT_EQ(f->categories[3].name, twenty);
    EXPECT_EQ(f->categories[3].enabled, 1);

    for (short id = 100; id < 116; ++id) {
        EXPECT_TRUE(log.AddCategory(id, "more")) << id;
    }
    EXPECT_FALSE(log.AddCategory(200, "full"));
    EXPECT_TRUE(log.AddCategory(115, "more"));  // a present one still succeeds
    f = ParseFile(Path(20260102, 0));
    EXPECT_EQ(f->categoryCount, 20);
    EXPECT_EQ(f->categories[19].id, 115);
}

// ---- failing I/O ------------------------------------------------------------
// The hook fails the Nth operation of one kind on the test's files and counts
// what the log still tries afterwards.

std::string g_faultDir;
ovplat::EIoOp g_faultKind = ovplat::EIoOp::Write;
std::atomic<int> g_faultAt{0};
std::atomic<int> g_seen{0};
std::atomic<bool> g_fired{false};
std::atomic<int> g_after{0};

bool FailNth(ovplat::EIoOp op, std::string_view path)
{
    if (path.substr(0, g_faultDir.size()) != g_faultDir) {
        return false;
    }
    if (g_fired) {
        ++g_after;
        return false;
    }
    if (op == g_faultKind && ++g_seen == g_faultAt) {
        g_fired = true;
        return true;
    }
    return false;
}

bool FailEveryWrite(ovplat::EIoOp op, std::string_view path)
{
    return op == ovplat::EIoOp::Write && path.substr(0, g_faultDir.size()) == g_faultDir;
}

class CFaultHook {
public:
    CFaultHook(const std::string& dir, ovplat::EIoOp kind, int n)
    {
        g_faultDir = dir;
        g_faultKind = kind;
        g_faultAt = n;
        g_seen = 0;
        g_fired = false;
        g_after = 0;
        ovplat::SetIoFaultHook(&FailNth);
    }
    ~CFaultHook() { ovplat::SetIoFaultHook(nullptr); }
    CFaultHook(const CFaultHook&) = delete;
    CFaultHook& operator=(const CFaultHook&) = delete;
};

bool RefuseMaps(ovplat::EIoOp op, std::string_view)
{
    return op == ovplat::EIoOp::Map;
}

// WriteLines leaves the files as one WriteLine per line would: the records
// in order, the header covering them, a batch that would fill the file
// written a line at a time so that the roll comes between the same lines,
// an empty line refused alone, and a failed write of the batch made good
// by writing its lines one at a time.
TEST_F(BinaryLog, LinesWrittenTogetherLandAsLinesWrittenOneByOne)
{
    const std::string fifty(50, 'a');  // a record of 72 bytes
    {
        COVLog log;
        Start(log, 800);  // opened at 598
        const std::string_view three[] = {"a", "bb", "ccc"};
        EXPECT_TRUE(log.WriteLines(three, 3));  // 598 -> 670, in one write
        const std::string_view two[] = {fifty, fifty};
        EXPECT_TRUE(log.WriteLines(two, 2));  // 670 -> 742 -> 814: the second fills the file
        EXPECT_EQ(log.CurrentPath(), Path(20260102, 0));
        const std::string_view withEmpty[] = {"x", "", "y"};
        EXPECT_FALSE(log.WriteLines(withEmpty, 3));  // "x" rolls to the next file
        EXPECT_EQ(log.CurrentPath(), Path(20260102, 1));
        {
            CFaultHook hook(m_dir, ovplat::EIoOp::Write, 1);
            const std::string_view after[] = {"p", "q"};
            EXPECT_TRUE(log.WriteLines(after, 2));
            EXPECT_TRUE(g_fired) << "the batch's own write failed";
        }
        log.Close();
    }
    const auto first = ParseFile(Path(20260102, 0));
    const auto second = ParseFile(Path(20260102, 1));
    ASSERT_TRUE(first && second);
    ExpectWellFormed(*first);
    ExpectWellFormed(*second);
    EXPECT_EQ(first->Texts(), (Strings{"VXL is opened...", "a", "bb", "ccc", fifty, fifty}));
    EXPECT_EQ(first->endOffset, 814u);
    EXPECT_EQ(second->Texts(), (Strings{"x", "y", "p", "q", "VXL is closed!"}));
}

// WriteLine leaves the header covering each line, with no Flush, whether the
// header is mapped or written; a category added between lines (the whole
// header written again) stays when only the counters change afterwards.
TEST_F(BinaryLog, EachLineLeavesTheHeaderCoveringIt)
{
    for (const bool mapped : {true, false}) {
        SCOPED_TRACE(mapped ? "mapped header" : "written header");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        ovplat::SetIoFaultHook(mapped ? nullptr : &RefuseMaps);
        COVLog log;
        Start(log);
        Strings expected = {"VXL is opened..."};
        for (int i = 0; i < 40; ++i) {
            const std::string line = "line " + std::to_string(i);
            ASSERT_TRUE(log.WriteLine(line.data(), line.size()));
            expected.push_back(line);
            if (i == 20) {
                ASSERT_TRUE(log.AddCategory(7, "seven"));
            }
            const auto f = ParseFile(Path(20260102, 0));  // read while the log is open
            ASSERT_TRUE(f) << i;
            ExpectWellFormed(*f);
            ASSERT_EQ(f->Texts(), expected) << i;
            EXPECT_EQ(f->recordCount, expected.size());
            EXPECT_EQ(f->endOffset, f->fileSize);
            EXPECT_EQ(f->categoryCount, i >= 20 ? 4 : 3);
        }
        EXPECT_FALSE(log.WriteLine("", 0)) << "a record holds at least one byte";
        ovplat::SetIoFaultHook(nullptr);
        log.Close();
        const auto f = ParseFile(Path(20260102, 0));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->categories[3].name, "seven");
        EXPECT_EQ(f->Texts().back(), "VXL is closed!");
    }
}

// Every failing operation, one at a time, with a new day in the middle: the
// files stay readable and well formed. A failure inside Open leaves the log
// closed; any other loses at most the one record it hit, and every later
// line is written (the next day's file included, when it could not be made
// at the first try).
TEST_F(BinaryLog, AFailedOperationLosesAtMostItsOwnRecord)
{
    const Strings firstDay = {"one", "two", "three"};
    const Strings secondDay = {"four", "five"};
    const std::vector<std::pair<ovplat::EIoOp, const char*>> kinds = {{ovplat::EIoOp::Open, "open"},
                                                                      {ovplat::EIoOp::Read, "read"},
                                                                      {ovplat::EIoOp::Write, "write"},
                                                                      {ovplat::EIoOp::Seek, "seek"}};
    for (const auto& [kind, kindName] : kinds) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(kindName) + " #" + std::to_string(n));
            std::filesystem::remove_all(m_dir);
            std::filesystem::create_directories(m_dir);
            g_date = 20260102;
            Strings written[2];  // per day, the texts whose write reported success
            int failed = 0;      // lines that reported failure once the log was open
            bool opened = false;
            bool fired = false;
            {
                CFaultHook hook(m_dir, kind, n);
                COVLog log;
                log.SetDateSource(&TestDate);
                ASSERT_TRUE(log.SetFileName(m_dir.c_str(), "T_", ".vxl"));
                opened = log.Open(nullptr);
                for (int day = 0; day < 2; ++day) {
                    g_date = 20260102 + day;
                    // The first day formats and flushes; the second writes
                    // lines with their counters, as the API log does.
                    for (const auto& line : day == 0 ? firstDay : secondDay) {
                        const bool ok =
                            day == 0 ? log.WriteText("%s", line.c_str()) : log.WriteLine(line.data(), line.size());
                        if (ok) {
                            EXPECT_TRUE(opened) << "wrote without an open log";
                            written[day].push_back(line);
                        } else if (opened) {
                            ++failed;
                        }
                        if (day == 0) {
                            log.Flush();
                        }
                    }
                }
                log.Close();
                fired = g_fired;
            }
            if (!opened) {
                EXPECT_TRUE(fired);
            }
            for (int day = 0; day < 2; ++day) {
                const auto bytes = logtest::ReadBytes(Path(20260102 + day, 0));
                if (bytes.empty()) {
                    EXPECT_TRUE(written[day].empty()) << "day " << day;
                    continue;
                }
                const auto f = logtest::Parse(bytes);
                ASSERT_TRUE(f) << "day " << day;
                ExpectWellFormed(*f);
                // The opening and closing records are lines too.
                Strings texts = f->Texts();
                if (day == 0 && opened) {
                    const bool first = !texts.empty() && texts.front() == "VXL is opened...";
                    first ? static_cast<void>(texts.erase(texts.begin())) : static_cast<void>(++failed);
                }
                if (day == 1) {
                    const bool last = !texts.empty() && texts.back() == "VXL is closed!";
                    last ? texts.pop_back() : static_cast<void>(++failed);
                }
                EXPECT_EQ(texts, written[day]) << "day " << day;
            }
            EXPECT_LE(failed, 1) << "logging goes on after a failure";
            if (!fired) {
                EXPECT_EQ(failed, 0);
                EXPECT_EQ(written[1], secondDay);
                break;  // n is past the last operation of this kind
            }
        }
    }
}

// A disk that fills up and is freed again: nothing is written while it is
// full, the file stays well formed, and the lines after it follow the last
// whole record.
TEST_F(BinaryLog, WritesResumeAfterTheDiskHadFilled)
{
    COVLog log;
    Start(log);
    ASSERT_TRUE(log.WriteText("before"));
    ASSERT_TRUE(log.Flush());
    {
        CFaultHook hook(m_dir, ovplat::EIoOp::Write, 1);
        ovplat::SetIoFaultHook(&FailEveryWrite);
        for (int i = 0; i < 20; ++i) {
            EXPECT_FALSE(log.WriteText("lost %d", i));
            EXPECT_FALSE(log.Flush());
        }
        const auto f = ParseFile(Path(20260102, 0));
        ASSERT_TRUE(f);
        ExpectWellFormed(*f);
        EXPECT_EQ(f->Texts(), (Strings{"VXL is opened...", "before"}));
    }
    ASSERT_TRUE(log.WriteText("after"));
    log.Close();
    const auto f = ParseFile(Path(20260102, 0));
    ASSERT_TRUE(f);
    ExpectWellFormed(*f);
    EXPECT_EQ(f->Texts(), (Strings{"VXL is opened...", "before", "after", "VXL is closed!"}));
}

}  // namespace
}  // namespace ov
