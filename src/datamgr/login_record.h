// CLoginRecord: what the last login was made with. It holds the login
// information (broker, product text, user, password, second password) with
// the login key built from them, and the trading account's password after
// a change. One critical section guards all of it; readers get copies.
//
// Threads: the application's threads set the record (the login request);
// the connect, trade request, query request and trade answer threads read
// it, and the trade answer thread changes the passwords.
//
// Lock order: its section is a leaf. Nothing else is locked while it is
// held; it may itself be taken under the push lock (a decoder reading the
// broker or user).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "datamgr/internal_records.h"
#include "foundation/locks.h"
#include "foundation/text_util.h"

namespace ov {

class CLoginRecord {
public:
    CLoginRecord() = default;
    CLoginRecord(const CLoginRecord&) = delete;
    CLoginRecord& operator=(const CLoginRecord&) = delete;

    // Copies the record and makes its LoginKey ("broker|product|user|password",
    // cut to 128 characters). The key in the given record is ignored.
    void Set(const SLoginInfo& info);
    [[nodiscard]] SLoginInfo Get() const;
    [[nodiscard]] std::string Key() const;

    // Password := the new password (at most 40 characters), and the key
    // rebuilt with it: the key carries the password into every later command
    // and the next query connection's login.
    void SetPassword(const char* password);

    // The trading account's password after a change (empty until one).
    void SetTradingAccountPassword(const char* password);
    [[nodiscard]] std::string TradingAccountPassword() const;

private:
    // Clears the whole field, so that nothing of an old password stays
    // behind the new one, then copies at most N - 1 characters (NULL: none).
    template <size_t N>
    static void SetCleared(char (&field)[N], const char* text)
    {
        std::memset(field, 0, N);
        SetText(field, text != nullptr ? text : "");
    }
    void SetLocked(const SLoginInfo& info);

    mutable CSectionLock m_cs;
    SLoginInfo m_info{};                     // m_cs
    char m_TradingAccountPassword[41] = {};  // m_cs
};

}  // namespace ov
