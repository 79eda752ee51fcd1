// The login record: the login information, its key and the trading
// account's password.
#include "datamgr/login_record.h"

#include "datamgr/field_text.h"
#include "foundation/text_util.h"

namespace ov {

void CLoginRecord::Set(const SLoginInfo& info)
{
    CSectionLockGuard guard(&m_cs);
    SetLocked(info);
}

void CLoginRecord::SetLocked(const SLoginInfo& info)
{
    m_info = SLoginInfo{};
    SetText(m_info.BrokerID, FieldView(info.BrokerID));
    SetText(m_info.ProductInfo, FieldView(info.ProductInfo));
    SetText(m_info.UserID, FieldView(info.UserID));
    SetText(m_info.Password, FieldView(info.Password));
    SetText(m_info.SecondPassword, FieldView(info.SecondPassword));
    safe_snprintf(m_info.LoginKey, sizeof m_info.LoginKey, "%s|%s|%s|%s", m_info.BrokerID, m_info.ProductInfo,
                  m_info.UserID, m_info.Password);
}

SLoginInfo CLoginRecord::Get() const
{
    CSectionLockGuard guard(&m_cs);
    return m_info;
}

std::string CLoginRecord::Key() const
{
    CSectionLockGuard guard(&m_cs);
    return FieldText(m_info.LoginKey);
}

void CLoginRecord::SetPassword(const char* password)
{
    CSectionLockGuard guard(&m_cs);
    SLoginInfo info = m_info;
    SetCleared(info.Password, password);
    SetLocked(info);
}

void CLoginRecord::SetTradingAccountPassword(const char* password)
{
    CSectionLockGuard guard(&m_cs);
    SetCleared(m_TradingAccountPassword, password);
}

std::string CLoginRecord::TradingAccountPassword() const
{
    CSectionLockGuard guard(&m_cs);
    return m_TradingAccountPassword;
}

}  // namespace ov
