// For the log tests: a reader of .vxl files written from the file format
// alone (it has no code in common with the writer), and a fresh directory
// per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace logtest {

constexpr char kFixedWord[] = "OvLogMask";
constexpr size_t kHeaderSize = 560;

struct SCategory {
    uint16_t id = 0;
    std::string name;
    uint16_t enabled = 0;
    bool zero = true;  // all 25 bytes of the entry are zero
};

struct SRecord {
    uint32_t offset = 0;
    uint16_t length = 0;  // the plain length field: data length + 20
    uint16_t type = 0;
    std::string time;  // up to its NUL
    bool timeTerminated = false;
    std::string data;
};

struct SVxlFile {
    std::string key;
    uint16_t version = 0;
    uint16_t categoryCount = 0;
    std::string maker;
    std::string title;
    uint32_t headerSize = 0;
    uint32_t endOffset = 0;
    uint32_t maxOffset = 0;
    uint32_t recordCount = 0;
    uint32_t packetCount = 0;
    std::vector<SCategory> categories;  // all 20 entries
    std::vector<SRecord> records;       // those between the header and the end offset
    bool recordsTile = false;           // the records fill header..end offset exactly
    uint64_t fileSize = 0;

    [[nodiscard]] std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& r : records) {
            texts.push_back(r.data);
        }
        return texts;
    }
};

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t U32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline std::string Text(const unsigned char* p, size_t n)
{
    const auto* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, n));
}

// The plain key of a file: its key field unmasked with the fixed word.
inline std::string KeyOf(const std::vector<unsigned char>& bytes)
{
    char k[12];
    for (size_t i = 0; i < 12; ++i) {
        k[i] = static_cast<char>(bytes[28 + i] ^ kFixedWord[i % 9]);
    }
    return std::string(k, strnlen(k, 12));
}

// Writes `plain` into the header at `offset` as the writer would have
// scrambled it (not for the key field).
inline void PatchHeader(std::vector<unsigned char>& bytes, size_t offset, const void* plain, size_t n)
{
    const std::string key = KeyOf(bytes);
    const auto* p = static_cast<const unsigned char*>(plain);
    for (size_t i = 0; i < n; ++i) {
        bytes[offset + i] =
            static_cast<unsigned char>(p[i] ^ static_cast<unsigned char>(key[(offset + i) % key.size()]));
    }
}

inline std::optional<SVxlFile> Parse(const std::vector<unsigned char>& raw)
{
    if (raw.size() < kHeaderSize) {
        return std::nullopt;
    }
    SVxlFile f;
    f.fileSize = raw.size();
    f.key = KeyOf(raw);
    if (f.key.empty()) {
        return std::nullopt;
    }
    std::vector<unsigned char> h(raw.begin(), raw.begin() + kHeaderSize);
    for (size_t i = 0; i < kHeaderSize; ++i) {
        h[i] = static_cast<unsigned char>(h[i] ^ static_cast<unsigned char>(f.key[i % f.key.size()]));
    }
    f.version = U16(&h[0]);
    f.categoryCount = U16(&h[2]);
    f.maker = Text(&h[4], 12);
    f.title = Text(&h[16], 12);
    f.headerSize = U32(&h[40]);
    f.endOffset = U32(&h[44]);
    f.maxOffset = U32(&h[48]);
    f.recordCount = U32(&h[52]);
    f.packetCount = U32(&h[56]);
    for (size_t i = 0; i < 20; ++i) {
        const unsigned char* e = &h[60 + 25 * i];
        SCategory c;
        c.id = U16(e);
        c.name = Text(e + 2, 21);
        c.enabled = U16(e + 23);
        for (size_t b = 0; b < 25; ++b) {
            c.zero = c.zero && e[b] == 0;
        }
        f.categories.push_back(c);
    }
    uint64_t at = kHeaderSize;
    const uint64_t end = f.endOffset < raw.size() ? f.endOffset : raw.size();
    while (at + 22 <= end) {
        SRecord r;
        r.offset = static_cast<uint32_t>(at);
        r.length = U16(&raw[at]);
        if (r.length < 20 || at + 2 + r.length > end) {
            break;
        }
        std::vector<unsigned char> body(raw.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                        raw.begin() + static_cast<std::ptrdiff_t>(at + 2 + r.length));
        for (size_t i = 0; i < body.size(); ++i) {
            body[i] = static_cast<unsigned char>(body[i] ^ static_cast<unsigned char>(f.key[i % f.key.size()]));
        }
        r.type = U16(&body[0]);
        r.time = Text(&body[2], 18);
        r.timeTerminated = body[2 + 17] == 0;
        r.data.assign(reinterpret_cast<const char*>(&body[20]), body.size() - 20);
        f.records.push_back(r);
        at += 2u + r.length;
    }
    f.recordsTile = at == f.endOffset;
    return f;
}

inline std::optional<SVxlFile> ParseFile(const std::string& path)
{
    return Parse(ReadBytes(path));
}

// "%08d %02d:%02d:%02d": ticks, then a local hour, minute and second.
inline bool IsTimeText(const std::string& t)
{
    if (t.size() != 17 || t[8] != ' ' || t[11] != ':' || t[14] != ':') {
        return false;
    }
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 15, 16}) {
        if (t[i] < '0' || t[i] > '9') {
            return false;
        }
    }
    return std::stoi(t.substr(9, 2)) < 24 && std::stoi(t.substr(12, 2)) < 60 && std::stoi(t.substr(15, 2)) < 61;
}

// A well-formed file: the header validates and its records are whole.
inline void ExpectWellFormed(const SVxlFile& f)
{
    EXPECT_EQ(f.key.size(), 11u);
    for (char c : f.key) {
        EXPECT_GE(c, 32);
        EXPECT_LE(c, 121);
    }
    EXPECT_EQ(f.version, 100);
    EXPECT_EQ(f.maker, "Orvantis");
    EXPECT_EQ(f.title, "Log file");
    EXPECT_EQ(f.headerSize, 560u);
    EXPECT_GE(f.maxOffset, f.endOffset);
    EXPECT_LE(f.endOffset, f.fileSize);
    EXPECT_TRUE(f.recordsTile);
    EXPECT_EQ(f.recordCount, f.records.size());
    for (const auto& r : f.records) {
        EXPECT_EQ(r.type, 0) << r.data;
        EXPECT_TRUE(IsTimeText(r.time)) << r.time;
        EXPECT_TRUE(r.timeTerminated);
        EXPECT_EQ(r.length, r.data.size() + 20);
    }
}

// A fresh, empty directory for each test, removed afterwards.
class CTempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        m_dir = ::testing::TempDir() + "ovlog_" + name + "_" + std::to_string(::getpid()) + "/";
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string m_dir;
};

}  // namespace logtest
