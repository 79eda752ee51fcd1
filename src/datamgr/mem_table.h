// CMemTableByIndex<T, Key>: the one design of the data manager's twelve
// tables. Records are owned copies kept in the order in which their keys
// were first seen; an ordered index maps each record's key to it. Adding a
// record whose key is present overwrites the stored copy in place, so a
// table holds the latest state of each keyed object and keeps its first
// position. A table class says only how a record's key is made (MakeKey).
//
// Threads: any thread may call any operation. One readers/writer lock per
// table: look-ups and walks share it, Add, Update and Clear take it alone.
// Look-ups hand out copies, never pointers, because another thread may
// overwrite or clear a record right after the lock is released. The walks
// run their callback under the read lock: a callback must not add to the
// same table, and should not take other locks (tables are not nested).
//
// A table that answers a search other than by its key keeps what the search
// needs in step with its records through the hooks Index, Unindex and
// ClearIndexes, which run under the write lock, and reads it under the read
// lock (Read), so that the search is a look-up and not a walk.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/locks.h"

namespace ov {

namespace table_detail {

class CReadGuard {
public:
    explicit CReadGuard(CRWLock& lock) : m_lock(lock) { m_lock.ReadLock(); }
    ~CReadGuard() { m_lock.ReadUnlock(); }
    CReadGuard(const CReadGuard&) = delete;
    CReadGuard& operator=(const CReadGuard&) = delete;

private:
    CRWLock& m_lock;
};

class CWriteGuard {
public:
    explicit CWriteGuard(CRWLock& lock) : m_lock(lock) { m_lock.WriteLock(); }
    ~CWriteGuard() { m_lock.WriteUnlock(); }
    CWriteGuard(const CWriteGuard&) = delete;
    CWriteGuard& operator=(const CWriteGuard&) = delete;

private:
    CRWLock& m_lock;
};

}  // namespace table_detail

template <class T, class Key = std::string>
class CMemTableByIndex {
public:
    using Record = T;
    using KeyType = Key;

    // reservation: the initial capacity, not a limit.
    explicit CMemTableByIndex(int reservation)
    {
        m_records.reserve(reservation > 0 ? static_cast<size_t>(reservation) : 0);
    }
    virtual ~CMemTableByIndex() = default;
    CMemTableByIndex(const CMemTableByIndex&) = delete;
    CMemTableByIndex& operator=(const CMemTableByIndex&) = delete;

    // The record's key. Only the key fields of the record are read.
    [[nodiscard]] virtual Key MakeKey(const T& record) const = 0;

    // Stores a copy, or overwrites the stored record of the same key.
    void Add(const T& record)
    {
        table_detail::CWriteGuard guard(m_lock);
        Key key = MakeKey(record);
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            Unindex(it->first, *it->second);
            *it->second = record;
            Index(it->first, *it->second);
            return;
        }
        auto copy = std::make_unique<T>(record);
        const T& stored = *copy;
        it = m_index.emplace(std::move(key), copy.get()).first;
        m_records.push_back(std::move(copy));
        Index(it->first, stored);
    }

    // Stores a copy when the record's key is absent; else f(T&) on the
    // stored record, under the same write lock (f must leave the key fields
    // alone).
    template <class F>
    void AddOrUpdate(const T& record, F&& f)
    {
        table_detail::CWriteGuard guard(m_lock);
        Key key = MakeKey(record);
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            Unindex(it->first, *it->second);
            std::forward<F>(f)(*it->second);
            Index(it->first, *it->second);
            return;
        }
        auto copy = std::make_unique<T>(record);
        const T& stored = *copy;
        it = m_index.emplace(std::move(key), copy.get()).first;
        m_records.push_back(std::move(copy));
        Index(it->first, stored);
    }

    // The stored record of the probe's key (only its key fields are read).
    [[nodiscard]] std::optional<T> Find(const T& probe) const
    {
        table_detail::CReadGuard guard(m_lock);
        auto it = m_index.find(MakeKey(probe));
        if (it == m_index.end()) {
            return std::nullopt;
        }
        return *it->second;
    }

    // f(T&) on the stored record of the probe's key, under the write lock;
    // f must leave the key fields alone. false when the key is absent.
    template <class F>
    bool Update(const T& probe, F&& f)
    {
        table_detail::CWriteGuard guard(m_lock);
        auto it = m_index.find(MakeKey(probe));
        if (it == m_index.end()) {
            return false;
        }
        Unindex(it->first, *it->second);
        std::forward<F>(f)(*it->second);
        Index(it->first, *it->second);
        return true;
    }

    void Clear()
    {
        table_detail::CWriteGuard guard(m_lock);
        ClearIndexes();
        m_index.clear();
        m_records.clear();
    }

    [[nodiscard]] size_t Size() const
    {
        table_detail::CReadGuard guard(m_lock);
        return m_records.size();
    }

    // A copy of the record at `position` in first-seen order; none past the
    // end.
    [[nodiscard]] std::optional<T> At(size_t position) const
    {
        table_detail::CReadGuard guard(m_lock);
        if (position >= m_records.size()) {
            return std::nullopt;
        }
        return *m_records[position];
    }

    // f(const T&) for every record in first-seen order, under the read lock.
    template <class F>
    void ForEach(F&& f) const
    {
        table_detail::CReadGuard guard(m_lock);
        for (const auto& record : m_records) {
            f(static_cast<const T&>(*record));
        }
    }

    // The first record in key order for which match(const T&) holds.
    template <class P>
    [[nodiscard]] std::optional<T> FindFirstInKeyOrder(P&& match) const
    {
        table_detail::CReadGuard guard(m_lock);
        for (const auto& entry : m_index) {
            if (match(static_cast<const T&>(*entry.second))) {
                return *entry.second;
            }
        }
        return std::nullopt;
    }

    // All records in first-seen order.
    [[nodiscard]] std::vector<T> Snapshot() const
    {
        table_detail::CReadGuard guard(m_lock);
        std::vector<T> out;
        out.reserve(m_records.size());
        for (const auto& record : m_records) {
            out.push_back(*record);
        }
        return out;
    }

protected:
    // Under the write lock: `record`, stored under `key` (both stay where
    // they are until the record is unindexed), enters the table or has just
    // changed; or it is about to change.
    virtual void Index(const Key& /*key*/, const T& /*record*/) {}
    virtual void Unindex(const Key& /*key*/, const T& /*record*/) {}
    // Under the write lock, before every record leaves.
    virtual void ClearIndexes() {}

    // f() under the read lock, for a search over what the hooks keep.
    template <class F>
    auto Read(F&& f) const
    {
        table_detail::CReadGuard guard(m_lock);
        return std::forward<F>(f)();
    }

private:
    mutable CRWLock m_lock;
    std::vector<std::unique_ptr<T>> m_records;  // first-seen order; storage never moves
    std::map<Key, T*> m_index;
};

// A search by a second key, for a table's hooks: for each second key, the
// records that have it, ordered by their table key, so that the first in
// key order is one look-up. It points at the table's stored records and is
// guarded by the table's lock.
template <class T, class Key = std::string>
class CSecondIndex {
public:
    void Add(std::string second, const Key& key, const T& record) { m_index[std::move(second)].emplace(key, &record); }
    void Remove(const std::string& second, const Key& key)
    {
        const auto it = m_index.find(second);
        if (it == m_index.end()) {
            return;
        }
        it->second.erase(key);
        if (it->second.empty()) {
            m_index.erase(it);
        }
    }
    void Clear() { m_index.clear(); }

    [[nodiscard]] std::optional<T> First(const std::string& second) const
    {
        const auto it = m_index.find(second);
        if (it == m_index.end() || it->second.empty()) {
            return std::nullopt;
        }
        return *it->second.begin()->second;
    }

private:
    std::map<std::string, std::map<Key, const T*>> m_index;
};

}  // namespace ov
