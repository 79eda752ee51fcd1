// Bounded copies, formatting, trimming and removal of old files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/file_util.h"
#include "foundation/text_util.h"
#include "foundation/time_util.h"
#include "platform/file.h"

namespace ov {
namespace {

TEST(TextUtil, SafeStrncpyCutsAndTerminates)
{
    char dst[8];
    std::memset(dst, 'x', sizeof(dst));
    EXPECT_EQ(safe_strncpy(dst, "abcdef", 3), dst);
    EXPECT_STREQ(dst, "abc");
    EXPECT_EQ(dst[4], 'x') << "only n + 1 bytes are written";
    safe_strncpy(dst, "", 3);
    EXPECT_STREQ(dst, "");
    std::strcpy(dst, "zz");
    safe_strncpy(dst, nullptr, 3);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(safe_strncpy(nullptr, "a", 3), nullptr);
}

TEST(TextUtil, SafeSnprintfReportsACut)
{
    char buf[8];
    EXPECT_EQ(safe_snprintf(buf, sizeof(buf), "%s", "01234567890123456789"), -1);
    EXPECT_STREQ(buf, "0123456");
    EXPECT_EQ(safe_snprintf(buf, sizeof(buf), "%d|%s", 42, "ab"), 5);
    EXPECT_STREQ(buf, "42|ab");
}

TEST(TextUtil, StrncpyTermFillsAndTerminates)
{
    char dst[6];
    std::memset(dst, 'x', sizeof(dst));
    strncpy_term(dst, "abcdef", 4);
    EXPECT_STREQ(dst, "abc");
    EXPECT_EQ(dst[4], 'x');
    strncpy_term(dst, "a", 4);
    EXPECT_EQ(std::memcmp(dst, "a\0\0\0", 4), 0);
}

TEST(TextUtil, TrimSpacesRemovesBlanksOnly)
{
    struct SCase {
        const char* in;
        const char* out;
    } cases[] = {{"  ab\t ", "ab\t"}, {"", ""}, {"   ", ""}, {"a b", "a b"}, {" x", "x"}};
    for (const auto& c : cases) {
        char buf[16];
        std::strcpy(buf, c.in);
        EXPECT_STREQ(trim_spaces(buf), c.out) << '"' << c.in << '"';
    }
}

// Each caller names its own blanks: only those go, and only at the ends.
TEST(TextUtil, TrimmedViewRemovesTheNamedBlanksAtBothEnds)
{
    struct SCase {
        std::string_view in;
        std::string_view blanks;
        std::string_view out;
    } cases[] = {
        {"  ab\t ", " ", "ab\t"},
        {" \tab \t", " \t", "ab"},
        {"\r\n a b\n", " \t\r\n", "a b"},
        {"", " ", ""},
        {" \t \t", " \t", ""},
        {"ab", " ", "ab"},
        {"\tab", " ", "\tab"},
        {"x ", " \t", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimmedView(c.in, c.blanks), c.out) << '"' << c.in << '"';
    }
}

TEST(TextUtil, SetTextCutsToTheField)
{
    char field[4];
    SetText(field, "abcdef");
    EXPECT_STREQ(field, "abc");
    SetText(field, "");
    EXPECT_STREQ(field, "");
}

TEST(TimeUtil, MicroTicksAdvance)
{
    const uint32_t a = micro_ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint32_t b = micro_ticks();
    EXPECT_GE(static_cast<uint32_t>(b - a), 4000u);
}

TEST(FileUtil, DeleteOldFilesKeepsRecentOnesAndRefusesWildPatterns)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "ov_delete_old";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto make = [&](const char* name, int ageSeconds) {
        const fs::path p = dir / name;
        ovplat::CFile f;
        ASSERT_TRUE(f.Open(p.string(), ovplat::EOpen::CreateTruncate));
        f.Close();
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    };
    make("old.vxl", 5 * 86400);
    make("new.vxl", 60);
    make("old.txt", 5 * 86400);
    const std::string prefix = dir.string() + "/";
    EXPECT_EQ(delete_old_files(prefix.c_str(), "", 86400), 0);
    EXPECT_EQ(delete_old_files(prefix.c_str(), ".*", 86400), 0);
    EXPECT_EQ(delete_old_files(prefix.c_str(), ".vxl", 0), 0);
    EXPECT_TRUE(fs::exists(dir / "old.vxl"));
    delete_old_files_days(prefix.c_str(), ".vxl", 3);
    EXPECT_FALSE(fs::exists(dir / "old.vxl"));
    EXPECT_TRUE(fs::exists(dir / "new.vxl"));
    EXPECT_TRUE(fs::exists(dir / "old.txt"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ov
