#include "foundation/slist.h"

#include <cstring>
#include <new>

#include "foundation/gbk.h"
#include "foundation/text_util.h"

namespace ov {
namespace {

// What a trimmed join removes at both ends of each field.
constexpr std::string_view kJoinBlanks = " \t\r\n";

// Appends text[0..length) to out[pos..), keeping room for the NUL; returns
// false when the buffer became full.
bool Append(char* out, size_t size, size_t& pos, const char* text, size_t length)
{
    const size_t room = size - 1 - pos;
    const size_t n = length < room ? length : room;
    std::memcpy(out + pos, text, n);
    pos += n;
    return n == length;
}

}  // namespace

// The slots are not cleared: a field's slot is written, with its NUL, when
// the field is added, and nothing reads a slot at or beyond the count.
CSList::CSList() = default;

CSList::~CSList()
{
    Clear();
}

const char* CSList::JoinFailureText()
{
    return OV_GBK("R|||N|CSList 类GetBuff 系统异常");
}

void CSList::Clear()
{
    for (int i = 0; i < kSlotCount && i < m_count; ++i) {
        m_copies[i].reset();
        m_slots[i][0] = '\0';
    }
    m_overflow.clear();
    m_count = 0;
}

bool CSList::Parse(const char* text, char separator)
{
    Clear();
    if (text == nullptr) {
        text = "";
    }
    const size_t length = std::strlen(text);
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != separator) {
            continue;
        }
        size_t n = i - start;
        bool ok = n == 0 ? AddText(" ", 1) : AddText(text + start, n < kMaxField ? n : kMaxField);
        if (!ok) {
            return false;
        }
        start = i + 1;
    }
    if (start < length) {
        const size_t n = length - start;
        return AddText(text + start, n < kMaxLastField ? n : kMaxLastField);
    }
    // The text was empty or ended with the separator.
    return AddText(" ", 1);
}

bool CSList::Add(const char* text)
{
    return AddText(text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

bool CSList::AddText(const char* text, size_t length)
{
    try {
        if (m_count < kSlotCount) {
            StoreInSlot(m_count, text, length);
        } else {
            m_overflow.push_back(std::make_unique<std::string>(text, length));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++m_count;
    return true;
}

void CSList::StoreInSlot(int index, const char* text, size_t length)
{
    m_copies[index].reset();
    if (length >= static_cast<size_t>(kSlotTextSize)) {
        auto copy = std::make_unique<char[]>(length + 1);  // throws before the slot changes
        std::memcpy(copy.get(), text, length);
        copy[length] = '\0';
        m_copies[index] = std::move(copy);
        m_slots[index][0] = '\0';
        return;
    }
    std::memcpy(m_slots[index], text, length);
    m_slots[index][length] = '\0';
}

void CSList::SetAt(int index, const char* text)
{
    if (index < 0 || index >= m_count) {
        return;
    }
    if (text == nullptr) {
        text = "";
    }
    try {
        if (index < kSlotCount) {
            StoreInSlot(index, text, std::strlen(text));
        } else {
            m_overflow[static_cast<size_t>(index - kSlotCount)]->assign(text);
        }
    } catch (const std::bad_alloc&) {
        // The field keeps its old text (a slot field was already emptied).
    }
}

const char* CSList::FieldText(int index) const
{
    if (index < kSlotCount) {
        return m_copies[index] ? m_copies[index].get() : m_slots[index];
    }
    return m_overflow[static_cast<size_t>(index - kSlotCount)]->c_str();
}

char* CSList::GetAt(int index)
{
    if (index < 0 || index >= m_count) {
        // Per thread, and a plain array: many threads hand it out at once
        // without a race, and nothing runs at thread exit.
        thread_local char blank[2];
        blank[0] = ' ';
        blank[1] = '\0';
        return blank;
    }
    if (index < kSlotCount) {
        return m_copies[index] ? m_copies[index].get() : m_slots[index];
    }
    return m_overflow[static_cast<size_t>(index - kSlotCount)]->data();
}

void CSList::GetBuff(char* buffer, size_t size, bool trim) const
{
    if (buffer == nullptr || size < 1) {
        return;
    }
    buffer[0] = '\0';
    size_t pos = 0;
    // Joining writes only into the caller's buffer and allocates nothing;
    // the guard keeps any fault of a later change from escaping into callers
    // that forward the buffer as an answer line.
    try {
        for (int i = 0; i < m_count; ++i) {
            std::string_view text = FieldText(i);
            if (trim) {
                text = TrimmedView(text, kJoinBlanks);
            }
            if ((i > 0 && !Append(buffer, size, pos, "|", 1)) || !Append(buffer, size, pos, text.data(), text.size())) {
                break;
            }
        }
        buffer[pos] = '\0';
    } catch (...) {
        const char* failure = JoinFailureText();
        pos = 0;
        Append(buffer, size, pos, failure, std::strlen(failure));
        buffer[pos] = '\0';
    }
}

}  // namespace ov
