// Parking a thread on a 32-bit word with the system's own primitive (a futex
// on Linux, WaitOnAddress on Windows). There is no mutex to take again on
// waking, so a hand-off costs one system call on each side.
//
// The word is the caller's; any thread may wait on it or wake it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ovplat {

// Sleeps while `word` holds `expected`, at most `timeoutMs` (negative: no
// limit). It may also return for no reason, so the caller looks again at
// what it waits for; false only when the time ran out.
bool WaitOnWord(std::atomic<uint32_t>& word, uint32_t expected, int timeoutMs);
// As WaitOnWord, for at most `timeout`, as finely as the system allows (to
// the microsecond on Linux; Windows rounds up to whole milliseconds).
bool WaitOnWordFor(std::atomic<uint32_t>& word, uint32_t expected, std::chrono::microseconds timeout);
// Wakes one thread, or every thread, sleeping on `word`.
void WakeOneOnWord(std::atomic<uint32_t>& word);
void WakeAllOnWord(std::atomic<uint32_t>& word);

// Asks the system to end the calling thread's timed waits when they are
// due, rather than to gather them with others a little later (Linux lets a
// timer run up to 50 microseconds late by default): a thread that parks
// until an answer is due must be awake when it comes. Nothing on Windows,
// whose waits are counted in milliseconds anyway.
void UsePreciseTimers();

}  // namespace ovplat
