/*
 * Drives CAPILog through real log files in a temporary directory and checks what is stored after
 * masking, cutting and level filtering. A typical test opens a log, keeps CurrentPath(), writes
 * lines, closes the log and reads the file back through Lines(), which strips the opening and
 * closing records. The path has to be taken while the log is open, since Close empties it. Other
 * tests cover the slots that let several logs and processes share one directory, the deletion of
 * old files, and failing I/O, which a process-wide hook injects through the g_fail flags.
 */
#include "foundation/api_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "log_test_support.h"
#include "platform/file.h"

namespace ov {
namespace {

using logtest::ExpectWellFormed;
using logtest::ParseFile;
using Strings = std::vector<std::string>;

constexpr char kName[] = "OVTradeAPI";

class ApiLog : public logtest::CTempDirTest {
protected:
    // The texts of a log file without its opening and closing records.
    static Strings Lines(const std::string& path)
    {
        // The helper returns a value, so it can't use ASSERT macros, which need a void function.
        // Each EXPECT is therefore paired with an early return, and a broken file shows up in the
        // caller as an empty list.
        const auto f = ParseFile(path);
        EXPECT_TRUE(f) << path;
        if (!f) {
            return {};
        }
        ExpectWellFormed(*f);
        Strings texts = f->Texts();
        // Two records are the minimum: the range below drops the first and the last, and with
        // fewer the iterators would cross.
        EXPECT_GE(texts.size(), 2u);
        if (texts.size() < 2) {
            return {};
        }
        EXPECT_EQ(texts.front(), "VXL is opened...");
        EXPECT_EQ(texts.back(), "VXL is closed!");
        return Strings(texts.begin() + 1, texts.end() - 1);
    }

    // The .vxl files of the directory whose names begin with `prefix`.
    Strings FilesOf(const std::string& prefix) const
    {
        Strings out;
        for (const auto& e : std::filesystem::directory_iterator(m_dir)) {
            const std::string name = e.path().filename().string();
            // rfind with position 0 matches only at the start of the name. An empty prefix matches
            // every name, so FilesOf("") lists all .vxl files.
            if (name.rfind(prefix, 0) == 0 && e.path().extension() == ".vxl") {
                out.push_back(e.path().string());
            }
        }
        // Directory iteration has no defined order, so callers compare lists of a single file.
        return out;
    }
};

struct SMaskCase {
    const char* name;
    const char* line;
    const char* stored;
};

// Fields are counted from 0 between the bars. In "R|1|2|6011|b|p|u|pw|keep" field 0 holds a
// capital R and field 3 is 6011, so field 7, "pw", is stored as eight asterisks and field 8 stays.
// With 6023, 6024 or 6041 in field 3, field 8 is masked as well. The mask has the same width
// whatever the password's length, even for an empty one.
TEST_F(ApiLog, PasswordsAreMasked)
{
    // An empty field is stored as one blank, and a bar at the end of the line counts as opening
    // one more empty field, hence the trailing blank in some stored texts. The call-log lines
    // qualify through the capital R in names such as OnRsp, with the account number standing in
    // field 3.
    const std::vector<SMaskCase> cases = {
        {"password change: fields 7 and 8, empty field and final blank", "R||7|6023|9999|P|u1|old|new|x|",
         "R| |7|6023|9999|P|u1|********|********|x| "},
        {"transfer 6024", "R|1|2|6024|b|p|u|pw1|pw2", "R|1|2|6024|b|p|u|********|********"},
        {"bridge 6041 with the connection number", "[2]R|1|2|6041|b|p|u|pw1|pw2|z",
         "[2]R|1|2|6041|b|p|u|********|********|z"},
        {"row fetch, function 0", "R|5|1|0|b|p|u|pw|", "R|5|1|0|b|p|u|********| "},
        {"login: field 7 only", "R|1|2|6011|b|p|u|pw|keep", "R|1|2|6011|b|p|u|********|keep"},
        {"6023 without a field 8", "R|1|2|6023|b|p|u|pw", "R|1|2|6023|b|p|u|********"},
        {"empty password field", "R|1|2|6011|b|p|u||x", "R|1|2|6011|b|p|u|********|x"},
        {"answer line", "A|1|2|6023|b|p|u|pw|pw2", "A|1|2|6023|b|p|u|pw|pw2"},
        {"bridge answer line", "[3]A|1|2|6023|b|p|u|pw|pw2", "[3]A|1|2|6023|b|p|u|pw|pw2"},
        {"push line", "B|1|2|6041|b|p|u|pw|pw2", "B|1|2|6041|b|p|u|pw|pw2"},
        {"call-log line with an account number", "CTraderLog::OnRspQryTradingAccount_Log|1|0|80012345|a|b|c|pw|d",
         "CTraderLog::OnRspQryTradingAccount_Log|1|0|80012345|a|b|c|********|d"},
        {"call-log line of fewer than eight fields", "CTraderLog::ReqOrderInsert_Log|1|0|80012345|a|b|c",
         "CTraderLog::ReqOrderInsert_Log|1|0|80012345|a|b|c"},
        {"field 3 not a number", "R|1|2|abc|b|p|u|pw|x", "R|1|2|abc|b|p|u|pw|x"},
        {"field 3 negative", "R|1|2|-5|b|p|u|pw", "R|1|2|-5|b|p|u|pw"},
        {"field 3 \"00\" is neither \"0\" nor 1 or more", "R|1|2|00|b|p|u|pw", "R|1|2|00|b|p|u|pw"},
        {"field 3 read by its leading digits", "R|1|2|12ab|b|p|u|pw", "R|1|2|12ab|b|p|u|********"},
        {"lower-case r does not count", "r|1|2|6023|b|p|u|pw|pw2", "r|1|2|6023|b|p|u|pw|pw2"},
        {"R anywhere in field 0", "xRy|1|2|1|b|p|u|pw", "xRy|1|2|1|b|p|u|********"},
    };
    CAPILog log;
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 0, 3));
    const std::string path = log.CurrentPath();
    Strings expected;
    for (const auto& c : cases) {
        log.Log(0, "%s", c.line);
        expected.push_back(c.stored);
    }
    log.Close();
    const Strings stored = Lines(path);
    // Stops here on a lost or extra line, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(stored.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(stored[i], expected[i]) << cases[i].name;
    }
}

TEST_F(ApiLog, LongLinesAreKeptUpToTheRecordLimit)
{
    const size_t limit = COVLog::kMaxData;  // 10,218 characters
    // Builds count fields of width letters joined by bars. fields(3, 2999) gives 3 * 2999 + 2 =
    // 8,999 characters, which fits in a record; fields(12, 999) gives 12 * 999 + 11 = 11,999,
    // which has to be cut to the limit.
    auto fields = [](size_t count, size_t width) {
        std::string line;
        for (size_t i = 0; i < count; ++i) {
            line += (i ? "|" : "") + std::string(width, static_cast<char>('a' + i % 26));
        }
        return line;
    };
    const std::string nineThousand = fields(3, 2999);
    const std::string twelveThousand = fields(12, 999);
    // The part before the filler is 17 characters long, so the line is exactly at the limit before
    // masking. Replacing "pw" by eight asterisks adds 6 characters, and the stored text loses the
    // last 6 of the filler: the cut comes after the masking.
    const std::string atLimit = "R|1|2|1|b|p|u|pw|" + std::string(limit - 17, 'f');
    // A field that is followed by a bar keeps at most 4,096 characters, so 5,000 are cut and
    // exactly 4,096 are not. The text after the cut field is still kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {nineThousand, nineThousand},
        {twelveThousand, twelveThousand.substr(0, limit)},
        {"a|" + std::string(5000, 'x') + "|b", "a|" + std::string(4096, 'x') + "|b"},
        {"a||" + std::string(4096, 'x') + "|b|", "a| |" + std::string(4096, 'x') + "|b| "},
        {"a|b|" + std::string(6000, 'y'), "a|b|" + std::string(6000, 'y')},  // the last field may be longer
        {atLimit, ("R|1|2|1|b|p|u|********|" + std::string(limit, 'f')).substr(0, limit)},
    };
    CAPILog log;
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 0, 3));
    const std::string path = log.CurrentPath();
    for (const auto& c : cases) {
        log.Log(0, "%s", c.first.c_str());
    }
    log.Close();
    const Strings stored = Lines(path);
    ASSERT_EQ(stored.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(stored[i].size(), cases[i].second.size()) << i;
        EXPECT_EQ(stored[i], cases[i].second) << i;
    }
}

TEST_F(ApiLog, LinesBelowTheLevelAreDropped)
{
    // A line is written when its level is at least the configured one: level 1 passes at 0 and 1
    // but not at 2. A configured -1 lets level 0 through.
    struct SCase {
        int configured;
        int level;
        bool written;
    };
    const std::vector<SCase> cases = {
        {0, 1, true}, {1, 1, true}, {2, 1, false}, {0, 0, true}, {1, 0, false}, {-1, 0, true},
    };
    CAPILog log;
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 2, 3));
    const std::string path = log.CurrentPath();
    // Open's third argument is the starting level, here 2, so this line has to be missing from the
    // file before SetLevel is ever called.
    log.Log(1, "%s", "below the level given to Open");
    log.Log(2, "%s", "at the level given to Open");
    Strings expected = {"at the level given to Open"};
    for (const auto& c : cases) {
        log.SetLevel(c.configured);
        // IsLevelOn has to agree with what Log does with the same level, since the same flag
        // decides whether the line is expected in the file.
        EXPECT_EQ(log.IsLevelOn(c.level), c.written) << c.configured << " " << c.level;
        const std::string line = "configured " + std::to_string(c.configured) + " level " + std::to_string(c.level);
        log.Log(c.level, "%s", line.c_str());
        if (c.written) {
            expected.push_back(line);
        }
    }
    log.Close();
    EXPECT_EQ(Lines(path), expected);
}

TEST_F(ApiLog, ApiLogTextWritesTheTextUnchangedAtLevelOne)
{
    // ApiLogText takes no log argument and writes to the global g_ApiLog, so this test opens and
    // closes that object instead of a local one.
    ASSERT_TRUE(g_ApiLog.Open(m_dir.c_str(), kName, 0, 3));
    const std::string path = g_ApiLog.CurrentPath();
    // The percent signs must come out as they went in. If the text were used as a format string,
    // %s, %d and %n would read arguments that were never passed.
    ApiLogText("[OVI] rate 100%s %d %% %n");
    ApiLogText(nullptr);
    g_ApiLog.SetLevel(2);
    ApiLogText("dropped at level 2");
    g_ApiLog.Close();
    ApiLogText("dropped while closed");
    EXPECT_EQ(Lines(path), Strings{"[OVI] rate 100%s %d %% %n"});
}

TEST_F(ApiLog, LogsInOneProcessTakeFreeSlots)
{
    std::vector<std::unique_ptr<CAPILog>> logs;
    for (int i = 0; i < CAPILog::kSlotCount; ++i) {
        logs.push_back(std::make_unique<CAPILog>());
        ASSERT_TRUE(logs.back()->Open(m_dir.c_str(), kName, 0, 3)) << i;
        EXPECT_EQ(logs.back()->Slot(), i);
    }
    // The slot number appears in the file name with two digits, so slot 1 gives "_01_".
    EXPECT_NE(logs[1]->CurrentPath().find("OVTradeAPI_01_"), std::string::npos) << logs[1]->CurrentPath();
    EXPECT_NE(logs[99]->CurrentPath().find("OVTradeAPI_99_"), std::string::npos);

    CAPILog extra;
    EXPECT_FALSE(extra.Open(m_dir.c_str(), kName, 0, 3));  // every slot is taken
    EXPECT_EQ(extra.Slot(), -1);
    extra.Log(0, "%s", "dropped");

    // With the other slots still held, 7 is the only free one, so the log that was refused above
    // has to receive exactly that slot.
    logs[7]->Close();
    EXPECT_EQ(logs[7]->Slot(), -1);
    ASSERT_TRUE(extra.Open(m_dir.c_str(), kName, 0, 3));
    EXPECT_EQ(extra.Slot(), 7);
}

// Runs `body` in a child process and returns its exit status.
int InChild(const std::function<int()>& body)
{
    // The child leaves through _exit, so it neither returns into the test runner nor runs the exit
    // handlers copied from the parent. Only the low 8 bits of the result reach the parent, so
    // bodies return small codes.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    int status = -1;
    // A failed fork, a failed wait and a child ended by a signal all give -1, which no body here
    // returns.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST_F(ApiLog, ASecondProcessWritesIntoSlotOne)
{
    CAPILog parent;
    ASSERT_TRUE(parent.Open(m_dir.c_str(), kName, 0, 3));
    ASSERT_EQ(parent.Slot(), 0);
    const std::string parentPath = parent.CurrentPath();

    // A failed expectation in the child would not be counted in the parent, so the outcome travels
    // as an exit code: 1 when Open failed, 2 when the slot was not 1.
    const int status = InChild([this] {
        CAPILog child;
        if (!child.Open(m_dir.c_str(), kName, 0, 3)) {
            return 1;
        }
        child.Log(0, "%s", "written by the child");
        const int slot = child.Slot();
        child.Close();
        return slot == 1 ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    parent.Log(0, "%s", "written by the parent");

    const Strings slotOne = FilesOf("OVTradeAPI_01_");
    ASSERT_EQ(slotOne.size(), 1u);
    // Read before the next child starts, because that one takes slot 1 too and would add its own
    // records to this file.
    EXPECT_EQ(Lines(slotOne[0]), Strings{"written by the child"});

    // A process that dies holding a slot gives it back.
    EXPECT_EQ(InChild([this] {
                  auto* child = new CAPILog;  // never closed: the process just ends
                  return child->Open(m_dir.c_str(), kName, 0, 3) && child->Slot() == 1 ? 0 : 1;
              }),
              0);
    // The parent still holds slot 0, so getting slot 1 shows that the dead child's hold on it has
    // ended.
    CAPILog again;
    ASSERT_TRUE(again.Open(m_dir.c_str(), kName, 0, 3));
    EXPECT_EQ(again.Slot(), 1);
    again.Close();

    parent.Close();
    EXPECT_EQ(Lines(parentPath), Strings{"written by the parent"});
}

TEST_F(ApiLog, ReopeningOnTheSameDayAppendsToTheSameFile)
{
    CAPILog log;
    log.Log(0, "%s", "dropped before Open");
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 0, 3));
    const std::string path = log.CurrentPath();
    log.Log(0, "%s", "first");
    log.Close();
    EXPECT_EQ(log.CurrentPath(), "");
    log.Log(0, "%s", "dropped after Close");
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 0, 3));
    EXPECT_EQ(log.Slot(), 0);
    EXPECT_EQ(log.CurrentPath(), path);
    log.Log(0, "%s", "second");
    log.Close();

    EXPECT_EQ(FilesOf(""), Strings{path});
    // Lines() removes only the outermost records, so the close of the first session and the
    // opening of the second remain in the middle.
    EXPECT_EQ(Lines(path), (Strings{"first", "VXL is closed!", "VXL is opened...", "second"}));
}

TEST_F(ApiLog, OpenDeletesOldLogFiles)
{
    using namespace std::chrono_literals;
    const auto old = std::filesystem::file_time_type::clock::now() - 96h;
    for (const char* name : {"old.vxl", "old.txt", "fresh.vxl"}) {
        // The three bytes are no valid log, so what Open deletes is decided by extension and age:
        // of the two files made 96 hours old only the .vxl goes, and the fresh .vxl stays.
        logtest::WriteBytes(m_dir + name, {1, 2, 3});
    }
    std::filesystem::last_write_time(m_dir + "old.vxl", old);
    std::filesystem::last_write_time(m_dir + "old.txt", old);

    CAPILog log;
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 0, 3));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "old.vxl"));
    EXPECT_TRUE(std::filesystem::exists(m_dir + "old.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_dir + "fresh.vxl"));
    EXPECT_TRUE(std::filesystem::exists(log.CurrentPath()));
}

TEST_F(ApiLog, AnUnusableDirectoryLeavesTheLogClosed)
{
    logtest::WriteBytes(m_dir + "plain", {1});
    // "plain" is a regular file, so it can't serve as the directory, and no directory can be
    // created below it either.
    for (const std::string& dir : {m_dir + "plain", m_dir + "plain/below"}) {
        CAPILog log;
        EXPECT_FALSE(log.Open(dir.c_str(), kName, 0, 3)) << dir;
        EXPECT_EQ(log.Slot(), -1);
        log.Log(0, "%s", "dropped");
    }
    CAPILog log;
    EXPECT_FALSE(log.Open(nullptr, kName, 0, 3));
    EXPECT_FALSE(log.Open(m_dir.c_str(), nullptr, 0, 3));
    EXPECT_EQ(logtest::ReadBytes(m_dir + "plain"), std::vector<unsigned char>{1});
}

TEST_F(ApiLog, AReadOnlyDirectoryLeavesTheLogClosed)
{
    const std::string dir = m_dir + "ro/";
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        ovplat::CFile probe;
        // File permissions don't bind a superuser, so the test first tries to create a file itself
        // and skips if that works. When the probe fails it leaves nothing behind, which the
        // is_empty check at the end relies on.
        if (probe.Open(dir + "probe", ovplat::EOpen::CreateTruncate)) {
            GTEST_SKIP() << "this user writes into read-only directories";
        }
    }
    CAPILog log;
    EXPECT_FALSE(log.Open(dir.c_str(), kName, 0, 3));
    EXPECT_EQ(log.Slot(), -1);
    log.Log(0, "%s", "dropped");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// ---- failing I/O ------------------------------------------------------------

std::string g_faultDir;
std::atomic<bool> g_failOpens{false};
std::atomic<bool> g_failWrites{false};
std::atomic<int> g_failedWrites{0};

// Runs for I/O anywhere in the process, so it fails only paths that begin with g_faultDir. substr
// shortens its count for a path shorter than that, so such a path simply doesn't match.
bool FailSome(ovplat::EIoOp op, std::string_view path)
{
    if (path.substr(0, g_faultDir.size()) != g_faultDir) {
        return false;
    }
    if (op == ovplat::EIoOp::Open && g_failOpens) {
        return true;
    }
    if (op == ovplat::EIoOp::Write && g_failWrites) {
        ++g_failedWrites;
        return true;
    }
    return false;
}

// Ties the hook to a scope, so a test that returns early from an ASSERT doesn't leave it installed
// for the next one. The tests declare it before the log, so the log is destroyed first, while the
// hook is still in place.
class CFaults {
public:
    explicit CFaults(const std::string& dir)
    {
        // The directory and flags are set before the hook is installed, so its first call doesn't
        // see values from an earlier test.
        g_faultDir = dir;
        g_failOpens = false;
        g_failWrites = false;
        g_failedWrites = 0;
        ovplat::SetIoFaultHook(&FailSome);
    }
    ~CFaults() { ovplat::SetIoFaultHook(nullptr); }
    CFaults(const CFaults&) = delete;
    CFaults& operator=(const CFaults&) = delete;
};

TEST_F(ApiLog, AFileThatCannotBeOpenedGivesTheSlotBack)
{
    CFaults faults(m_dir);
    g_failOpens = true;
    CAPILog log;
    EXPECT_FALSE(log.Open(m_dir.c_str(), kName, 0, 3));
    EXPECT_EQ(log.Slot(), -1);
    g_failOpens = false;
    // Slot 0 again shows that the failed Open did not keep it; otherwise this log would get slot
    // 1.
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 0, 3));
    EXPECT_EQ(log.Slot(), 0);
}

// A full disk loses the lines written while it is full, quietly, and only
// those: the log tries each line once and goes on when there is room again.
TEST_F(ApiLog, AFailingWriteLosesOnlyItsOwnLine)
{
    CFaults faults(m_dir);
    CAPILog log;
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 0, 3));
    const std::string path = log.CurrentPath();
    log.Log(0, "%s", "before the disk filled");
    // Switched on only after Open and one line have succeeded, so the count below holds nothing
    // but the 50 lost lines.
    g_failWrites = true;
    for (int i = 0; i < 50; ++i) {
        log.Log(0, "lost %d", i);
    }
    // One try of each record; no header is written behind a lost record.
    EXPECT_EQ(g_failedWrites.load(), 50);
    g_failWrites = false;
    log.Log(0, "%s", "after the disk was freed");
    log.Close();

    const auto f = ParseFile(path);
    ASSERT_TRUE(f);
    ExpectWellFormed(*f);
    EXPECT_EQ(f->Texts(),
              (Strings{"VXL is opened...", "before the disk filled", "after the disk was freed", "VXL is closed!"}));

    // A new Open writes again, after the last whole record.
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 0, 3));
    log.Log(0, "%s", "after reopening");
    log.Close();
    EXPECT_EQ(ParseFile(path)->Texts(),
              (Strings{"VXL is opened...", "before the disk filled", "after the disk was freed", "VXL is closed!",
                       "VXL is opened...", "after reopening", "VXL is closed!"}));
}

TEST_F(ApiLog, LinesFromManyThreadsStayWhole)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 100;
    CAPILog log;
    ASSERT_TRUE(log.Open(m_dir.c_str(), kName, 0, 3));
    const std::string path = log.CurrentPath();
    std::atomic<bool> stop{false};
    std::thread levels([&] {
        for (int i = 0; !stop; ++i) {
            // The level changes while the writers run, but neither value may drop a level 0 line,
            // so a missing line can't be blamed on filtering.
            log.SetLevel(i % 2 == 0 ? -1 : 0);  // both let level 0 through
            EXPECT_TRUE(log.IsLevelOn(0));
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&log, t] {
            for (int n = 0; n < kLines; ++n) {
                // Thread and line number make each text unique, and the tail grows from 40 to 139
                // characters, so pieces of two mixed lines would not match an expected text. The
                // secret sits in field 7, so masking is exercised under concurrency too.
                log.Log(0, "R|%d|%d|6011|b|p|u|secret-%d|%s", t, n, n, std::string(40 + n, 'p').c_str());
            }
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    // Set only after the writers are joined, so level changes go on for as long as lines are
    // written. The log is closed once no thread uses it.
    stop = true;
    levels.join();
    log.Close();

    std::map<std::string, int> seen;
    for (const auto& line : Lines(path)) {
        ++seen[line];
    }
    // 8 * 100 = 800 different texts, each seen once, rules out lost, doubled and damaged lines
    // together.
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t) {
        for (int n = 0; n < kLines; ++n) {
            const std::string line =
                "R|" + std::to_string(t) + "|" + std::to_string(n) + "|6011|b|p|u|********|" + std::string(40 + n, 'p');
            // operator[] adds a missing line with a count of 0, so a lost line fails the
            // comparison and is named in the message.
            EXPECT_EQ(seen[line], 1) << line;
        }
    }
}

}  // namespace
}  // namespace ov
