// What the library answers by itself: local rejects and the user-product
// URL record (CLocalAnswers), and the data manager's conditional-order
// status mapping.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "datamgr/local_answers.h"

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "foundation/text_util.h"

namespace ov {

using OrvantisAPI::COVUserProductUrlField;

std::string CLocalAnswers::RejectText(int code, const char* funcName)
{
    const char* format = "";
    switch (code) {
    case 2:
        format = "The request instruction of function %s over the max quantity of unhandled requests!";
        break;
    case 4:
        format = "The investor does not have permission to order!";
        break;
    case 5:
        format = "Function %s has not been realized!";
        break;
    case 6:
        format = "The input parameters of function %s is NULL!";
        break;
    case 7:
        format = "The investor does not have logined yet!";
        break;
    case 8:
        format = "Function %s has illegal price!";
        break;
    default:  // 3 and unknown codes have no text
        break;
    }
    // Put in by hand, not by printf: a function name is not a format.
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, funcName != nullptr ? funcName : "");
    }
    return text;
}

int CLocalAnswers::RejectRequest(const SOVFMsgField& msg, const char* funcName, int code, int answerQueue)
{
    auto answer = std::make_unique<SOVFMsgField>(msg);
    answer->RspInfo.ErrorID = code;
    SetText(answer->RspInfo.ErrorMsg, RejectText(code, funcName));
    std::memset(answer->Text, 0, sizeof answer->Text);
    if (m_pQueues != nullptr) {
        m_pQueues->Push(answerQueue, *answer, kShortPushWaitMs);  // lost when the queue stays full
    }
    return -code;
}

char CTraderDataMgr::MapCondOrderStatus(char c, char c2)
{
    // Signed bytes, whatever the platform's char: GBK lead bytes fall below '0'.
    auto s = static_cast<signed char>(c);
    if (s < '0' || s > 'd') {
        return '1';
    }
    switch (s) {
    case '0':
        return '0';
    case '2':
        switch (c2) {
        case '3':
            return '4';
        case '5':
            return '6';
        default:  // '0' and any other
            return '3';
        }
    case '3':
        switch (c2) {
        case '2':
            return '5';
        case '6':
            return '7';
        case '7':
            return '8';
        default:
            return '2';
        }
    case 'd':
        return '2';
    default:
        return '1';
    }
}

COVUserProductUrlField CLocalAnswers::UserProductUrl() const
{
    CSectionLockGuard guard(&m_cs);
    return m_UserProductUrl;
}

void CLocalAnswers::SetUserProductUrl(const COVUserProductUrlField& info)
{
    CSectionLockGuard guard(&m_cs);
    m_UserProductUrl = info;
}

}  // namespace ov
