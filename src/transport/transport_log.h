// The transport library's log: every line is "[OVI]" followed by the text and
// goes to the log callback of the initialisation record, when one is set and
// the line's level is at most the configured level. Any thread may log; the
// sink is replaced only while no connection is active (initialisation and
// clean-up).
#pragma once

namespace ov::transport {

using LogSink = void (*)(const char* text);

void SetLogSink(LogSink sink, int level);

// Levels used: 0 most messages, 1 connection closes and network events,
// 3 the loading of system helper libraries.
void LogPrintf(int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

}  // namespace ov::transport
