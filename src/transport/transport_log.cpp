#include "transport/transport_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ov::transport {
namespace {

std::atomic<LogSink> g_sink{nullptr};
std::atomic<int> g_level{0};
constexpr size_t kLineSize = 10240;

}  // namespace

void SetLogSink(LogSink sink, int level)
{
    g_level.store(level < 0 ? 0 : level);
    g_sink.store(sink);
}

void LogPrintf(int level, const char* format, ...)
{
    LogSink sink = g_sink.load();
    if (sink == nullptr || format == nullptr || level > g_level.load()) {
        return;
    }
    char line[kLineSize];
    std::memcpy(line, "[OVI]", 5);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + 5, kLineSize - 5, format, args);  // a longer text is cut
    va_end(args);
    line[kLineSize - 1] = '\0';
    sink(line);
}

}  // namespace ov::transport
