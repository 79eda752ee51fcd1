#include "foundation/slist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace {

std::vector<std::string> Fields(CSList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        out.emplace_back(list.GetAt(i));
    }
    return out;
}

std::string Join(const CSList& list, bool trim)
{
    std::vector<char> buffer(1 << 20);
    list.GetBuff(buffer.data(), buffer.size(), trim);
    return buffer.data();
}

struct SParseCase {
    const char* name;
    std::string text;
    char separator;
    std::vector<std::string> fields;
};

TEST(SList, ParseSplitsAtTheSeparator)
{
    const std::string x4096(4096, 'x');
    const std::string x5000(5000, 'x');
    const std::string y20000(20000, 'y');
    const std::vector<SParseCase> cases = {
        {"empty text", "", '|', {" "}},
        {"plain", "a|b|c", '|', {"a", "b", "c"}},
        {"separator first", "|a", '|', {" ", "a"}},
        {"separator last", "a|", '|', {"a", " "}},
        {"two in a row", "a||b", '|', {"a", " ", "b"}},
        {"separator only", "|", '|', {" ", " "}},
        {"other separator", "10.0.0.1:80|x", ':', {"10.0.0.1", "80|x"}},
        {"no separator", "abc", '|', {"abc"}},
        {"4096 before a separator stays", x4096 + "|y", '|', {x4096, "y"}},
        {"5000 before a separator is cut", x5000 + "|", '|', {x4096, " "}},
        {"5000 as the last field stays", "a|" + x5000, '|', {"a", x5000}},
        {"overlong last field is bounded", y20000, '|', {std::string(CSList::kMaxLastField, 'y')}},
    };
    for (const auto& c : cases) {
        CSList list;
        ASSERT_TRUE(list.Parse(c.text.c_str(), c.separator)) << c.name;
        EXPECT_EQ(Fields(list), c.fields) << c.name;
    }
    CSList list;
    ASSERT_TRUE(list.Parse(nullptr, '|'));
    EXPECT_EQ(Fields(list), std::vector<std::string>{" "});
}

TEST(SList, ParseReplacesEarlierFields)
{
    CSList list;
    const std::string longField(300, 'L');
    ASSERT_TRUE(list.Parse(("a|" + longField + "|c").c_str(), '|'));
    ASSERT_EQ(list.GetCount(), 3);
    ASSERT_TRUE(list.Parse("z", '|'));
    EXPECT_EQ(Fields(list), std::vector<std::string>{"z"});
    EXPECT_STREQ(list.GetAt(1), " ");
}

// Fields among the first 100 that are long, fields after the 100th, and
// replacing both kinds.
TEST(SList, LongFieldsAndFieldsAfterTheHundredth)
{
    CSList list;
    std::vector<std::string> expected;
    for (int i = 0; i < 250; ++i) {
        std::string field = i == 3 ? std::string(150, 'q') : std::string("f");
        if (i != 3) {
            field += std::to_string(i);
        }
        expected.push_back(field);
        ASSERT_TRUE(list.Add(expected.back().c_str()));
    }
    ASSERT_EQ(list.GetCount(), 250);
    EXPECT_EQ(list.GetAt(3), expected[3]);
    EXPECT_STREQ(list.GetAt(99), "f99");
    EXPECT_STREQ(list.GetAt(100), "f100");
    EXPECT_STREQ(list.GetAt(249), "f249");

    std::string joined;
    for (const auto& f : expected) {
        joined += (joined.empty() ? "" : "|") + f;
    }
    EXPECT_EQ(Join(list, false), joined);

    list.SetAt(3, "z");
    EXPECT_STREQ(list.GetAt(3), "z");
    const std::string longer(400, 'w');
    list.SetAt(3, longer.c_str());
    EXPECT_EQ(list.GetAt(3), longer);
    list.SetAt(180, longer.c_str());
    EXPECT_EQ(list.GetAt(180), longer);
    list.SetAt(180, "short");
    EXPECT_STREQ(list.GetAt(180), "short");
    EXPECT_STREQ(list.GetAt(181), "f181");

    // A change made through GetAt stays in the list, in a slot and after it.
    list.GetAt(1)[0] = 'X';
    list.GetAt(200)[0] = 'Y';
    EXPECT_STREQ(list.GetAt(1), "X1");
    EXPECT_STREQ(list.GetAt(200), "Y200");
    EXPECT_EQ(list.GetCount(), 250);
}

TEST(SList, OutOfRangeIndexes)
{
    CSList list;
    ASSERT_TRUE(list.Parse("a|b", '|'));
    for (int index : {-1, 2, 1000}) {
        char* blank = list.GetAt(index);
        EXPECT_STREQ(blank, " ") << index;
        blank[0] = '#';  // a caller that writes into it disturbs nobody after it
        list.SetAt(index, "changed");
    }
    EXPECT_STREQ(list.GetAt(-1), " ");
    EXPECT_EQ(Fields(list), (std::vector<std::string>{"a", "b"}));

    // Each thread has its own blank text.
    char* mine = list.GetAt(-1);
    char* other = nullptr;
    std::thread([&] {
        CSList local;
        other = local.GetAt(5);
        other[0] = '!';
    }).join();
    EXPECT_NE(mine, other);
    EXPECT_STREQ(mine, " ");
}

struct SJoinCase {
    const char* name;
    std::vector<const char*> fields;
    bool trim;
    std::string joined;
};

TEST(SList, GetBuffJoins)
{
    const std::vector<SJoinCase> cases = {
        {"empty list", {}, false, ""},
        {"trim blanks", {" a ", " ", "b"}, true, "a||b"},
        {"no trim", {" a ", " ", "b"}, false, " a | |b"},
        {"trim tabs, CR and LF", {"\t a\r\n", "b"}, true, "a|b"},
        {"one field", {"x"}, false, "x"},
        {"empty field added", {"a", "", "b"}, false, "a||b"},
    };
    for (const auto& c : cases) {
        CSList list;
        for (const char* f : c.fields) {
            list.Add(f);
        }
        EXPECT_EQ(Join(list, c.trim), c.joined) << c.name;
    }
    // Trimming leaves the list as it was.
    CSList list;
    list.Add(" a ");
    Join(list, true);
    EXPECT_STREQ(list.GetAt(0), " a ");
}

TEST(SList, ParseAndJoinRoundTrip)
{
    CSList list;
    ASSERT_TRUE(list.Parse("R||1|6023|", '|'));
    EXPECT_EQ(Join(list, false), "R| |1|6023| ");
    EXPECT_EQ(Join(list, true), "R||1|6023|");
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Join(list, false), "");
    EXPECT_STREQ(list.GetAt(0), " ");
}

TEST(SList, GetBuffCutsToTheBufferSize)
{
    CSList list;
    list.Add("abc");
    list.Add("de");
    const std::vector<std::pair<size_t, std::string>> cases = {
        {1, ""}, {2, "a"}, {4, "abc"}, {5, "abc|"}, {6, "abc|d"}, {7, "abc|de"}, {64, "abc|de"},
    };
    for (const auto& [size, expected] : cases) {
        char buffer[80];
        std::memset(buffer, 0x7F, sizeof(buffer));
        list.GetBuff(buffer, size, false);
        EXPECT_EQ(std::string(buffer), expected) << size;
        for (size_t i = size; i < sizeof(buffer); ++i) {
            ASSERT_EQ(buffer[i], 0x7F) << "written past " << size;
        }
    }
    char untouched[4] = {'k', 'e', 'e', 'p'};
    list.GetBuff(untouched, 0, false);
    EXPECT_EQ(std::string(untouched, 4), "keep");
    list.GetBuff(nullptr, 100, false);  // nothing happens
}

}  // namespace
}  // namespace ov
