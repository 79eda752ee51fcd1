// CSList: a list of text fields, to split a separated text ('|' in command,
// answer and push lines; ':', '/', '@', ',' and others elsewhere) into fields
// and to join fields back into one '|'-separated text.
//
// Built for lines of a few dozen fields, as a short-lived local on the
// caller's stack: the first 100 fields of fewer than 100 characters live in
// fixed slots and cost no allocation, and any field is reached by index.
// Only a field of 100 or more characters among the first 100, and every
// field after the 100th, allocate.
//
// Ownership: the list owns every field text; a pointer from GetAt stays valid
// until that field is replaced (SetAt), the list is cleared or destroyed.
// Threads: one object belongs to one thread; objects are independent, and the
// one-blank text that an out-of-range GetAt returns is per thread.
//
// Texts are single-byte (GBK) and NUL-terminated.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class CSList {
public:
    static constexpr int kSlotCount = 100;
    // A field shorter than this lives in its fixed slot.
    static constexpr int kSlotTextSize = 100;
    // Parse cuts a field that a separator ends to this many characters.
    static constexpr int kMaxField = 4096;
    // Parse keeps the field after the last separator whole up to this many
    // characters and cuts it there. Every line the library parses is shorter
    // than 10,240 characters, so this bound only stops a corrupt or hostile
    // text from growing one field without limit.
    static constexpr int kMaxLastField = 16384;

    CSList();
    virtual ~CSList();
    CSList(const CSList&) = delete;
    CSList& operator=(const CSList&) = delete;

    // Clears the list, then splits `text` at `separator`. An empty field
    // becomes one blank, a separator at the end adds a final one-blank field
    // and an empty (or NULL) text gives one field of one blank. false only
    // when memory ran out (the fields added so far stay).
    bool Parse(const char* text, char separator);

    [[nodiscard]] int GetCount() const { return m_count; }

    // The field's own text, writable in place (within its length). An index
    // outside 0..count-1 gives a one-blank text of the calling thread, set to
    // " " again on every such call.
    char* GetAt(int index);

    // Appends one field (NULL counts as the empty text); false only when
    // memory ran out.
    bool Add(const char* text);

    // Replaces a field; an index outside 0..count-1 changes nothing.
    void SetAt(int index, const char* text);

    // Joins all fields with '|' into `buffer` of `size` bytes, cut to fit
    // (at most size - 1 characters and a NUL). With `trim`, each field is
    // joined without its leading and trailing blanks, tabs, CR and LF (the
    // list itself is not changed). An empty list gives the empty text. A
    // NULL buffer or a size below 1 writes nothing.
    void GetBuff(char* buffer, size_t size, bool trim) const;

    void Clear();

    // What GetBuff leaves in the buffer when joining fails unexpectedly: an
    // answer line with the failure flag "N", so that a caller that forwards
    // the buffer as an answer reports a failure.
    static const char* JoinFailureText();

private:
    // Stores `text` (of `length` characters) as field `index` < kSlotCount.
    void StoreInSlot(int index, const char* text, size_t length);
    [[nodiscard]] const char* FieldText(int index) const;
    bool AddText(const char* text, size_t length);

    char m_slots[kSlotCount][kSlotTextSize];
    std::unique_ptr<char[]> m_copies[kSlotCount];  // long fields among the first 100
    // Fields 100 and later, each text in a block of its own so that it stays
    // in place as the list grows; empty (and unallocated) for short lines.
    std::vector<std::unique_ptr<std::string>> m_overflow;
    int m_count = 0;
};

}  // namespace ov
