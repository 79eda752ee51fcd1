// The files that a later process reads back: the flow files (an index and
// a data file, read from the start, then cut back and appended to as the
// flow thread appends) and the header of a binary log file that a writer
// finds under its current name and adopts.
//
// Input: a byte that picks the file (bit 0: the log; for the log, bit 1:
// the harness scrambles the first 560 bytes as the writer does, so that
// plain fields reach the header checks). Flow: two bytes of index length,
// the index file, then the data file. Log: the file.
#include <cstdlib>
#include <fstream>
#include <vector>

#include "foundation/binary_log.h"
#include "foundation/index_file_queue.h"
#include "fuzz/targets.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void FlowFiles(ov::fuzz::CBytes& in)
{
    static const fs::path dir = ov::fuzz::ScratchDir("files");
    const std::string_view index = in.Take(in.Word());
    const std::string_view bodies = in.Rest();
    fs::create_directories(dir / "OVFlow");
    WriteFile(dir / "OVFlow" / "f_1_0.idx", index);
    WriteFile(dir / "OVFlow" / "f_1_0.dat", bodies);
    std::vector<uint8_t> buffer(ov::CIndexFileQueue::kMaxBody);

    ov::CIndexFileQueue queue;
    queue.SetPath(dir.string().c_str());
    uint64_t records = 0;
    if (queue.Open(ov::CIndexFileQueue::kModeRead, 1, "f_", 8, false)) {
        uint64_t seq = 0;
        uint64_t key = 0;
        uint32_t length = 0;
        int r = 1;
        while (records < 4096 && (r > 0 || r == ov::CIndexFileQueue::kBufferTooSmall)) {
            r = queue.Get(records++, &seq, &key, buffer.data(), 64, &length);
        }
        queue.Close();
    }
    // Writing cuts the pair back to its last whole record and appends after
    // it: the appended record must then read back as the flow's last one.
    if (!queue.Open(ov::CIndexFileQueue::kModeWrite, 1, "f_", 8, false)) {
        return;
    }
    const char kRecord[] = "appended record";
    if (queue.Append(77, 88, kRecord, sizeof kRecord) != 1 || queue.Close() != 0) {
        return;  // a write the system refused is no fault of the reader
    }
    if (!queue.Open(ov::CIndexFileQueue::kModeRead, 1, "f_", 8, false)) {
        std::abort();
    }
    uint64_t last = 0;
    uint64_t seq = 0;
    uint64_t key = 0;
    uint32_t length = 0;
    while (last < 8192 &&
           queue.Get(last, &seq, &key, buffer.data(), static_cast<uint32_t>(buffer.size()), &length) > 0) {
        ++last;
    }
    if (last == 0 ||
        queue.Get(last - 1, &seq, &key, buffer.data(), static_cast<uint32_t>(buffer.size()), &length) !=
            static_cast<int>(sizeof kRecord) ||
        seq != 88 || key != 77 || std::memcmp(buffer.data(), kRecord, sizeof kRecord) != 0) {
        std::abort();  // the appended record is lost or misplaced
    }
    queue.Close();
}

int FixedDate()
{
    return 20240612;
}

void LogHeader(ov::fuzz::CBytes& in, bool scramble)
{
    static const fs::path dir = ov::fuzz::ScratchDir("log");
    std::string file(in.Rest());
    if (scramble && file.size() >= ov::COVLog::kHeaderSize) {
        constexpr size_t kKeyField = 28;
        char key[12];
        std::memcpy(key, file.data() + kKeyField, sizeof key);
        const size_t keyLength = strnlen(key, sizeof key);
        for (size_t i = 0; keyLength > 0 && i < ov::COVLog::kHeaderSize; ++i) {
            file[i] = static_cast<char>(file[i] ^ key[i % keyLength]);
        }
        const size_t wordLength = sizeof ov::COVLog::kFixedWord - 1;
        for (size_t i = 0; i < sizeof key; ++i) {
            file[kKeyField + i] = static_cast<char>(key[i] ^ ov::COVLog::kFixedWord[i % wordLength]);
        }
    }
    WriteFile(dir / "t20240612_0.vxl", file);
    ov::COVLog log;
    log.SetDateSource(FixedDate);
    if (!log.SetFileName(dir.string().c_str(), "t", ".vxl") || !log.Open(nullptr)) {
        return;
    }
    (void)log.AddCategory(3, "fuzz");
    (void)log.WriteText("a line of %d", 1);
    (void)log.Flush();
    (void)log.Close();
}

}  // namespace

int ov::fuzz::Files(const uint8_t* data, size_t size)
{
    ov::fuzz::CBytes in(data, size);
    const uint8_t pick = in.Byte();
    if ((pick & 1) != 0) {
        LogHeader(in, (pick & 2) != 0);
    } else {
        FlowFiles(in);
    }
    return 0;
}

OV_FUZZ_ENTRY(ov::fuzz::Files)
