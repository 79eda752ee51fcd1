// Every input that once broke a fuzz target, run again through that target.
// The inputs live in tests/fuzz/inputs/<target>/, one file each, saved as
// libFuzzer wrote them; a target aborts (or, in the sanitizer builds, the
// sanitizer stops it) where the fault would show again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace {

namespace fs = std::filesystem;

struct STarget {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

const STarget kTargets[] = {
    {"frame_stream", ov::fuzz::FrameStream},
    {"frame_bodies", ov::fuzz::FrameBodies},
    {"proxy_replies", ov::fuzz::ProxyReplies},
    {"settings", ov::fuzz::Settings},
    {"files", ov::fuzz::Files},
    {"answers", ov::fuzz::Answers},
    {"pushes", ov::fuzz::Pushes},
    {"requests", ov::fuzz::Requests},
};

std::vector<fs::path> InputsOf(const char* target)
{
    std::vector<fs::path> out;
    const fs::path dir = fs::path(OV_FUZZ_INPUTS) / target;
    if (fs::is_directory(dir)) {
        std::copy(fs::directory_iterator(dir), fs::directory_iterator(), std::back_inserter(out));
    }
    std::sort(out.begin(), out.end());
    return out;
}

class FuzzReplay : public ::testing::TestWithParam<STarget> {};

TEST_P(FuzzReplay, InputsThatOnceBrokeTheTargetPass)
{
    const STarget& target = GetParam();
    for (const fs::path& input : InputsOf(target.name)) {
        SCOPED_TRACE(input.filename().string());
        std::ifstream file(input, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<STarget>& target) {
                             return std::string(target.param.name);
                         });

TEST(FuzzReplayInputs, EveryFolderNamesATarget)
{
    for (const auto& entry : fs::directory_iterator(OV_FUZZ_INPUTS)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::any_of(std::begin(kTargets), std::end(kTargets), [&](const STarget& t) {
            return name == t.name;
        })) << name;
    }
}

}  // namespace
