/*
 * Writes the calls, answers and pushes of the trading API as single text lines. Each operation
 * passes its own name and record to Request, Answer, Push or SetupLine, or builds a short line
 * itself, and all of them go through Write. Write first asks whether anyone takes the line, builds
 * it in a CLogLine on the stack and gives it to the sink, or to g_ApiLog when no sink is set.
 * Members supplies a record's members, and the Put overload for each type decides how it looks.
 * Nothing is carried over from one line to the next.
 */
#include "protocol/call_log.h"

#include <atomic>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "foundation/api_log.h"
#include "protocol/call_log_members.h"

namespace ov {
namespace {

using namespace OrvantisAPI;
using calllog::CMasked;
using calllog::Members;

constexpr int kLevelCall = CAPILog::kLevelCall;
// Only the free-form text of Message_Log uses this level; the other operations write at the call
// level.
constexpr int kLevelMessage = CAPILog::kLevelDetail;

// Null means that lines go to the API log. A sink that is set takes the lines in its place, not in
// addition.
std::atomic<CTraderLog::Sink> g_sink{nullptr};

// One line in a stack buffer of the API log's line size: every append is cut
// at the buffer's end, so a line is never refused and never overruns.
class CLogLine {
public:
    CLogLine& Raw(std::string_view text)
    {
        // m_len never exceeds kRoom, so the subtraction cannot wrap. With 5 characters of room
        // left, an 8-character text leaves its first 5, and later appends add nothing.
        const size_t n = text.size() < kRoom - m_len ? text.size() : kRoom - m_len;
        std::memcpy(m_text + m_len, text.data(), n);
        m_len += n;
        return *this;
    }

    template <class T>
    CLogLine& Decimal(T value)
    {
        // Enough for any 64-bit integer: the longest, -9223372036854775808, takes 20 characters.
        // That is why the result of to_chars is not checked for an error. to_chars adds no NUL, so
        // the length comes from its end pointer.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
        return Raw({digits, static_cast<size_t>(end - digits)});
    }

    // "CTraderLog::<op>:$", op being the operation's own name.
    CLogLine& Head(std::string_view op) { return Raw("CTraderLog::").Raw(op).Raw(":$"); }

    // Record members, each written by its type and followed by '|'; after
    // the member given to StopAfter nothing more is written.
    template <class... T>
    CLogLine& Values(const T&... members)
    {
        (Value(members), ...);
        return *this;
    }
    // The member is recognised by its address, so it must lie in the very record that is listed,
    // not in a copy. It has to be set before Values runs.
    void StopAfter(const void* member) { m_stop = member; }

    // The printf text of a message, cut like every other append.
    void Format(const char* format, va_list args)
    {
        // vsnprintf returns the length the full text would have had, which can exceed the buffer,
        // so the length is limited to kRoom. An encoding error gives an empty line. The text
        // starts at the front of the buffer and replaces whatever was appended before.
        const int n = std::vsnprintf(m_text, sizeof(m_text), format, args);
        m_len = n < 0 ? 0 : (static_cast<size_t>(n) < kRoom ? static_cast<size_t>(n) : kRoom);
    }

    // Ends the text with a NUL for a receiver that takes a C string. m_len is at most kRoom, so
    // the NUL always has a place.
    const char* Text()
    {
        m_text[m_len] = '\0';
        return m_text;
    }
    // Carries its length and needs no NUL. It points into this object, so it must not outlive the
    // line.
    [[nodiscard]] std::string_view View() const { return {m_text, m_len}; }

private:
    // One character less than the buffer, kept free for the NUL that Text writes.
    static constexpr size_t kRoom = CAPILog::kMaxLine - 1;

    template <class T>
    void Value(const T& member)
    {
        if (m_stopped) {
            return;
        }
        Put(member);
        Raw("|");
        // Compared after writing, so the stop member itself still appears: for members a, b and c
        // with the stop at b, the line gets "a|b|". With no stop set the address is null, which no
        // member has, and all are written.
        m_stopped = Address(member) == m_stop;
    }

    template <size_t N>
    void Put(const char (&text)[N])
    {
        // A field that fills its whole array has no NUL, so the search is bounded by N and the
        // full N characters are then taken. For "ab" in a char[4] the length is 2.
        const void* nul = std::memchr(text, '\0', N);
        Raw({text, nul == nullptr ? N : static_cast<size_t>(static_cast<const char*>(nul) - text)});
    }
    // A NUL code is an empty value, not the end of the line.
    void Put(const char& code) { Raw({&code, code == '\0' ? 0u : 1u}); }
    // These overloads take exactly their own type. For others, such as bool or float, the deleted
    // template below is the better match, so they do not slip in through a silent conversion.
    void Put(const int& number) { Decimal(number); }
    void Put(const short& number) { Decimal(number); }
    void Put(const double& number)
    {
        char digits[400];  // a double's fixed text: up to 309 digits, a sign, a point and six decimals
        // Six decimals without an exponent and independent of the locale: 1.5 becomes "1.500000".
        // Values that are no ordinary number come out as words such as "inf" or "nan".
        const auto end = std::to_chars(digits, digits + sizeof(digits), number, std::chars_format::fixed, 6).ptr;
        Raw({digits, static_cast<size_t>(end - digits)});
    }
    // The stars are the same for any content, so neither the text nor its length shows, nor
    // whether the field was empty.
    template <size_t N>
    void Put(const CMasked<N>&)
    {
        Raw("******");
    }
    // A member of any other type has no line form yet: refuse to compile.
    template <class T>
    void Put(const T&) = delete;

    template <class T>
    static const void* Address(const T& member)
    {
        return &member;
    }
    // A wrapped member is compared by the address of its field and not of the wrapper, because
    // StopAfter is given the address of a record member.
    template <size_t N>
    static const void* Address(const CMasked<N>& masked)
    {
        return &masked.field;
    }

    // Left uninitialised to save clearing it for each line; only the first m_len characters mean
    // anything.
    char m_text[CAPILog::kMaxLine];
    size_t m_len = 0;
    const void* m_stop = nullptr;
    // Stays set for the rest of the line and silences further Values calls. Raw does not look at
    // it, so a closing blank can still be added after the stop.
    bool m_stopped = false;
};

// A sink gets lines of every level; level and open state matter only for the API log. The acquire
// load pairs with the release store in SetSink, so whatever was prepared before the sink was set
// is visible when it is called.
bool IsOn(int level)
{
    return g_sink.load(std::memory_order_acquire) != nullptr || (g_ApiLog.IsOpen() && g_ApiLog.IsLevelOn(level));
}

// Builds one line with `build` and hands it over, when anyone takes it.
template <class F>
void Write(int level, F&& build)
{
    // Tested before anything is built, so that a log that is off costs no formatting.
    if (!IsOn(level)) {
        return;
    }
    CLogLine line;
    build(line);
    // Loaded again into a local, so the pointer tested is the pointer called even if SetSink
    // changes it meanwhile.
    if (const CTraderLog::Sink sink = g_sink.load(std::memory_order_acquire)) {
        // The text lives in this stack frame: a sink that needs it after returning must copy it.
        sink(level, line.Text());
    } else {
        g_ApiLog.LogText(level, line.View());
    }
}

// The call's name: the operation's name without "_Log".
std::string_view CallName(std::string_view op)
{
    // Cuts the last four characters without looking at them, so each op handed in must end in
    // "_Log": "ReqOrderInsert_Log" gives "ReqOrderInsert".
    return op.substr(0, op.size() - std::string_view("_Log").size());
}

std::string_view TextOrNull(const char* text)
{
    // A string_view must not be made from a null pointer, since it would read through it for the
    // length.
    return text == nullptr ? std::string_view("NULL") : std::string_view(text);
}

// What a line lists of its record: all members; all members up to one (a
// member pointer); or a list of its own (a callable taking the line and the
// record).
template <class R>
void PutRecord(CLogLine& line, const R& r)
{
    // Members passes the record's members to the lambda as one pack, and Values writes them in the
    // order of that pack.
    Members(r, [&line](const auto&... members) { line.Values(members...); });
}

template <class R, class M>
void PutRecord(CLogLine& line, const R& r, M R::*last)
{
    // Turns the member pointer into an address inside this record, which Value compares with each
    // member it writes. A member that Members does not pass on would never match, and the whole
    // record would be written.
    line.StopAfter(&(r.*last));
    PutRecord(line, r);
}

// The constraint admits only what can be called with a line and a record. A member pointer cannot,
// so it is left to the overload above.
template <class R, class F>
requires std::is_invocable_v<const F&, CLogLine&, const R&>
void PutRecord(CLogLine& line, const R& r, const F& list)
{
    list(line, r);
}

// Answers and pushes given no record write an all-zero one, as the decoders
// pass to the callbacks.
template <class R>
const R& OrZero(const R* p)
{
    // One constant per record type, made at its first use and then shared by all threads. Its text
    // members print as nothing and its numbers as zero, so the line keeps its usual number of
    // fields.
    static const R kZero{};
    return p != nullptr ? *p : kZero;
}

// Bare also drops "_Log", because it writes the result of CallName.
enum class EHead { Class, Bare };  // "CTraderLog::<op>:$" or "<call>$"
// For id 7 and a last answer, BlankAfterLast gives "7|true |" in front of the record, while
// BlankAtEnd puts one blank after the record's final '|'.
enum class ETail { None, BlankAtEnd, BlankAfterLast };

// Writes one line for a request, for example "CTraderLog::ReqQryOrder_Log:$7|" followed by the
// members for id 7. The list argument is passed on to PutRecord, whose overloads take one at most;
// without it the whole record is written.
template <EHead Head = EHead::Class, class R, class... List>
void Request(std::string_view op, const R* p, int id, const List&... list)
{
    // Capturing by reference is sound because Write runs the lambda before it returns and does not
    // keep it.
    Write(kLevelCall, [&](CLogLine& line) {
        // A request without a record is reported in words and without its id. Answers and pushes
        // differ here: they write a zero record instead.
        if (p == nullptr) {
            line.Raw("The input parameters of function ").Raw(CallName(op)).Raw(" is NULL!");
            return;
        }
        if constexpr (Head == EHead::Bare) {
            line.Raw(CallName(op)).Raw("$");
        } else {
            line.Head(op);
        }
        line.Decimal(id).Raw("|");
        PutRecord(line, *p, list...);
    });
}

// Writes one line for an answer, in one of two forms. An error puts the error record in place of
// the answer's own; otherwise the head, the id, the last flag and the record follow, with the
// blanks that Tail asks for.
template <ETail Tail = ETail::None, class R, class... List>
void Answer(std::string_view op, const R* p, const CQarelFtdcRspInfoField* info, int id, bool last, const List&... list)
{
    Write(kLevelCall, [&](CLogLine& line) {
        const std::string_view flag = last ? "true" : "false";
        // A missing info record counts as success, just like an ErrorID of 0. An error line starts
        // like "ErrorOnRspOrderInsert$7|true|". It does not read p and ignores both Tail and the
        // list argument.
        if (info != nullptr && info->ErrorID != 0) {
            line.Raw("Error").Raw(CallName(op)).Raw("$").Decimal(id).Raw("|").Raw(flag).Raw("|");
            PutRecord(line, *info);
            return;
        }
        line.Head(op).Decimal(id).Raw("|").Raw(flag).Raw(Tail == ETail::BlankAfterLast ? " |" : "|");
        // A successful answer may come without a record, for instance when a query finds nothing;
        // it then shows empty fields.
        PutRecord(line, OrZero(p), list...);
        if (Tail == ETail::BlankAtEnd) {
            line.Raw(" ");
        }
    });
}

// A push answers no request, so its line has neither an id nor a last flag, and the record follows
// the head directly.
template <class R, class... List>
void Push(std::string_view op, const R* p, const List&... list)
{
    Write(kLevelCall, [&](CLogLine& line) {
        line.Head(op);
        PutRecord(line, OrZero(p), list...);
    });
}

// "CTraderLog::<op>:$<value>|": the set-up lines that carry one value.
void SetupLine(std::string_view op, std::string_view text)
{
    // A text longer than the line is cut by Raw, and the closing '|' is then lost with it.
    Write(kLevelCall, [&](CLogLine& line) { line.Head(op).Raw(text).Raw("|"); });
}

void SetupLine(std::string_view op, int number)
{
    // Separate from the text form so that numbers need no conversion at the call: 2 is written as
    // "2|" after the head.
    Write(kLevelCall, [&](CLogLine& line) { line.Head(op).Decimal(number).Raw("|"); });
}

// A generic lambda, so it suits any record that has both members. It serves the answers about bank
// transfers and bank balance, whose lines show these two members alone.
const auto kBankAndAccount = [](CLogLine& line, const auto& r) { line.Values(r.BankID, r.AccountID); };

}  // namespace

// May be called while other threads are writing. A thread that has already loaded the former sink
// can still call it after this returns, so that function must stay callable. Null gives the lines
// back to the API log.
void CTraderLog::SetSink(Sink sink)
{
    g_sink.store(sink, std::memory_order_release);
}

// Each operation hands over its own name (__func__, "ReqOrderInsert_Log"),
// from which the head and the call's name are made, so no head is typed.

// Set-up and connection.

void CTraderLog::OnFrontConnected_Log()
{
    // A fixed word without head, '$' or '|', unlike the set-up lines that carry a value.
    Write(kLevelCall, [](CLogLine& line) { line.Raw("OnFrontConnected"); });
}

void CTraderLog::OnFrontDisconnected_Log(int nReason)
{
    // The array starts with "0x" and the digits go in behind it. The cast to unsigned makes a
    // negative reason readable: -1 becomes "0xffffffff", and 4097 becomes "0x1001". Ten characters
    // are the most that is needed.
    char text[16] = "0x";
    const auto end = std::to_chars(text + 2, text + sizeof(text), static_cast<unsigned>(nReason), 16).ptr;
    SetupLine(__func__, {text, static_cast<size_t>(end - text)});
}

void CTraderLog::Release_Log()
{
    Write(kLevelCall, [](CLogLine& line) { line.Raw("Release"); });
}

void CTraderLog::Init_Log()
{
    Write(kLevelCall, [](CLogLine& line) { line.Raw("Init"); });
}

void CTraderLog::GetTradingDay_Log(const char* pszTradingDay)
{
    // A null day is written as "NULL", so it can be told from an empty one, which leaves nothing
    // between '$' and '|'.
    SetupLine(__func__, TextOrNull(pszTradingDay));
}

// Returns a copy of the address with the password replaced by six stars; an address in which no
// password is found comes back unchanged. The register operations below pass their addresses
// through it before logging.
std::string MaskAddressPassword(std::string_view address)
{
    // The parser splits the text at ':'; with five fields the fourth one is
    // "password@proxyhost", the password all of it up to '@'. A password
    // holding a ':' makes more fields: it is then masked up to the '@' too.
    size_t start = 0;
    // Moves start behind the third ':', to the beginning of the fourth field. In
    // "a:b:c:pw@host:80" that is position 6. An address with fewer than three colons has no such
    // field.
    for (int colon = 0; colon < 3; ++colon) {
        start = address.find(':', start);
        if (start == std::string_view::npos) {
            return std::string(address);
        }
        ++start;
    }
    // A further ':' shows that there is a fifth field. Without one, as in "a:b:c:80", the fourth
    // field is a port and stays readable.
    const size_t next = address.find(':', start);
    if (next == std::string_view::npos) {
        return std::string(address);  // ".../proxyhost:proxyport": no password
    }
    const size_t at = address.find('@', start);
    // Masks up to the '@', or the whole fourth field if there is none. "a:b:c:pw@host:80" and
    // "a:b:c:p:w@host:80" both become "a:b:c:******@host:80", and "a:b:c:pw:80" becomes
    // "a:b:c:******:80".
    const size_t end = at == std::string_view::npos ? next : at;
    std::string masked(address.substr(0, start));
    masked += "******";
    masked += address.substr(end);
    return masked;
}

void CTraderLog::RegisterFront_Log(const char* pszFrontAddress)
{
    // Both branches become one temporary string, which lives until SetupLine has returned, so the
    // view passed to it stays valid. The null test comes first because MaskAddressPassword takes a
    // view, which cannot be made from null.
    SetupLine(__func__, pszFrontAddress == nullptr ? "NULL" : MaskAddressPassword(pszFrontAddress));
}

void CTraderLog::RegisterNameServer_Log(const char* pszNsAddress)
{
    // Masked in the same way as a front address, since it may carry a proxy password too.
    SetupLine(__func__, pszNsAddress == nullptr ? "NULL" : MaskAddressPassword(pszNsAddress));
}

void CTraderLog::RegisterSpi_Log(const CQarelFtdcTraderSpi* pSpi)
{
    // Taken outside the lambda: inside it, __func__ would name the lambda's own call operator and
    // not this operation.
    const std::string_view op = __func__;
    Write(kLevelCall,
          [&](CLogLine& line) { line.Raw("CTraderLog::").Raw(op).Raw(pSpi == nullptr ? " is NULL!" : ""); });
}

void CTraderLog::SubscribePrivateTopic_Log(int nResumeType)
{
    // The number selects the int form of SetupLine and is written in decimal, without a name for
    // the resume type.
    SetupLine(__func__, nResumeType);
}

void CTraderLog::SubscribePublicTopic_Log(int nResumeType)
{
    SetupLine(__func__, nResumeType);
}

void CTraderLog::LoadExtApi_Log(const void* pSpi)
{
    // Only whether the pointer is null reaches the log, never its value.
    Write(kLevelCall, [&](CLogLine& line) { line.Raw(pSpi == nullptr ? "LoadExtApi is NULL!" : "LoadExtApi"); });
}

void CTraderLog::Message_Log(const char* format, ...)
{
    // A null format writes no line at all, not even an empty one.
    if (format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    // Write runs the lambda once at most, so the argument list is read no more than once, and it
    // has finished before va_end. When nobody takes the detail level, the arguments are not read
    // at all.
    Write(kLevelMessage, [&](CLogLine& line) { line.Format(format, args); });
    va_end(args);
}

// Requests.

void CTraderLog::ReqUserLogin_Log(const CQarelFtdcReqUserLoginField* p, int nRequestID)
{
    // With no list argument, everything that Members gives for this record is written. Whether a
    // field such as a password shows as stars is decided there, by wrapping it in CMasked, and not
    // in this call.
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqUserLogout_Log(const CQarelFtdcUserLogoutField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqUserPasswordUpdate_Log(const CQarelFtdcUserPasswordUpdateField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqTradingAccountPasswordUpdate_Log(const CQarelFtdcTradingAccountPasswordUpdateField* p,
                                                     int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqOrderInsert_Log(const CQarelFtdcInputOrderField* p, int nRequestID)
{
    // The line ends with ExtraNumber1; what the member list holds after it is left out. The answer
    // to this request uses the same record type but has a shorter list of its own.
    Request(__func__, p, nRequestID, &CQarelFtdcInputOrderField::ExtraNumber1);
}

void CTraderLog::ReqOrderAction_Log(const CQarelFtdcInputOrderActionField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQueryMaxOrderVolume_Log(const CQarelFtdcQueryMaxOrderVolumeField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqSettlementInfoConfirm_Log(const CQarelFtdcSettlementInfoConfirmField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryOrder_Log(const CQarelFtdcQryOrderField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryTrade_Log(const CQarelFtdcQryTradeField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryInvestorPosition_Log(const CQarelFtdcQryInvestorPositionField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryTradingAccount_Log(const CQarelFtdcQryTradingAccountField* p, int nRequestID)
{
    // Ends after InvestorID, so members later in the list do not reach the log.
    Request(__func__, p, nRequestID, &CQarelFtdcQryTradingAccountField::InvestorID);
}

void CTraderLog::ReqQryInvestor_Log(const CQarelFtdcQryInvestorField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryTradingCode_Log(const CQarelFtdcQryTradingCodeField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryInstrumentMarginRate_Log(const CQarelFtdcQryInstrumentMarginRateField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryInstrumentCommissionRate_Log(const CQarelFtdcQryInstrumentCommissionRateField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryExchange_Log(const CQarelFtdcQryExchangeField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryInstrument_Log(const CQarelFtdcQryInstrumentField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryProduct_Log(const CQarelFtdcQryProductField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryDepthMarketData_Log(const CQarelFtdcQryDepthMarketDataField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQrySettlementInfo_Log(const CQarelFtdcQrySettlementInfoField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryInvestorPositionDetail_Log(const CQarelFtdcQryInvestorPositionDetailField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryNotice_Log(const CQarelFtdcQryNoticeField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQrySettlementInfoConfirm_Log(const CQarelFtdcQrySettlementInfoConfirmField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryInvestorPositionCombineDetail_Log(const CQarelFtdcQryInvestorPositionCombineDetailField* p,
                                                         int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryCFMMCTradingAccountKey_Log(const CQarelFtdcQryCFMMCTradingAccountKeyField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryEWarrantOffset_Log(const CQarelFtdcQryEWarrantOffsetField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryTransferSerial_Log(const CQarelFtdcQryTransferSerialField* p, int nRequestID)
{
    // Stops at BankID, as the account register query below does for its own record.
    Request(__func__, p, nRequestID, &CQarelFtdcQryTransferSerialField::BankID);
}

void CTraderLog::ReqQryAccountregister_Log(const CQarelFtdcQryAccountregisterField* p, int nRequestID)
{
    Request(__func__, p, nRequestID, &CQarelFtdcQryAccountregisterField::BankID);
}

void CTraderLog::ReqQryContractBank_Log(const CQarelFtdcQryContractBankField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryTradingNotice_Log(const CQarelFtdcQryTradingNoticeField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryBrokerTradingParams_Log(const CQarelFtdcQryBrokerTradingParamsField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryBrokerTradingAlgos_Log(const CQarelFtdcQryBrokerTradingAlgosField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqFromBankToFutureByFuture_Log(const CQarelFtdcReqTransferField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqFromFutureToBankByFuture_Log(const CQarelFtdcReqTransferField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQueryBankAccountMoneyByFuture_Log(const CQarelFtdcReqQueryAccountField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqExecOrderInsert_Log(const CQarelFtdcInputExecOrderField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqExecOrderAction_Log(const CQarelFtdcInputExecOrderActionField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryExchangeMarginRate_Log(const CQarelFtdcQryExchangeMarginRateField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqForQuoteInsert_Log(const CQarelFtdcInputForQuoteField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQuoteInsert_Log(const CQarelFtdcInputQuoteField* p, int nRequestID)
{
    // The same last member as in OnRspQuoteInsert_Log, so a request and its answer show the same
    // fields and can be compared one by one.
    Request(__func__, p, nRequestID, &CQarelFtdcInputQuoteField::BidHedgeFlag);
}

void CTraderLog::ReqQuoteAction_Log(const CQarelFtdcInputQuoteActionField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryQuote_Log(const CQarelFtdcQryQuoteField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryOptionInstrCommRate_Log(const CQarelFtdcQryOptionInstrCommRateField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryExecOrder_Log(const CQarelFtdcQryExecOrderField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQueryInvestorOpenPosition_Log(const COVQryInvestorOpenPositionField* p, int nRequestID)
{
    // Bare gives "ReqQueryInvestorOpenPosition$7|" for id 7, without the class name and "_Log".
    // Anything that searches the log by the usual head will not find this line.
    Request<EHead::Bare>(__func__, p, nRequestID);
}

void CTraderLog::ReqQueryInvestorOpenCombinePosition_Log(const COVQryInvestorOpenCombinePositionField* p,
                                                         int nRequestID)
{
    Request<EHead::Bare>(__func__, p, nRequestID);
}

void CTraderLog::ReqQryCloseStrategy_Log(const COVQryCloseStrategyField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryCombStrategy_Log(const COVQryCombStrategyField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqQryOptionCombStrategy_Log(const COVQryOptionCombStrategyField* p, int nRequestID)
{
    Request(__func__, p, nRequestID);
}

void CTraderLog::ReqBulkCancelOrder_Log(const COVBulkCancelOrderField* p, int nRequestID)
{
    // The count comes from the caller and is checked against the size of Keys before it is used as
    // a loop bound; a larger one would read past the array. A null record passes on to Request,
    // which reports it.
    if (p != nullptr && p->nCount > static_cast<int>(std::size(p->Keys))) {
        Write(kLevelCall, [&](CLogLine& line) {
            // Replaces both the record line and the key lines. Values writes the count with its
            // closing '|'.
            line.Raw("pBulkCancelOrder->nCount is large:$").Decimal(nRequestID).Raw("|").Values(p->nCount);
        });
        return;
    }
    Request(__func__, p, nRequestID);
    // Adds one line for each key in use, after the record's own line. A count of zero or less adds
    // none, and neither does a null record. Each key line repeats the request id, which ties it to
    // its request when other threads write lines in between.
    for (int i = 0; p != nullptr && i < p->nCount; ++i) {
        Write(kLevelCall, [&](CLogLine& line) {
            line.Raw("ReqBulkCancelOrder_Key$").Decimal(nRequestID).Raw("|");
            PutRecord(line, p->Keys[i]);
        });
    }
}

// Answers.

void CTraderLog::OnRspUserLogin_Log(const CQarelFtdcRspUserLoginField* p, const CQarelFtdcRspInfoField* pInfo,
                                    int nRequestID, bool bIsLast)
{
    // Stops after CFFEXTime. This shortens only the success line; an error answer lists the whole
    // info record.
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcRspUserLoginField::CFFEXTime);
}

void CTraderLog::OnRspUserLogout_Log(const CQarelFtdcUserLogoutField* p, const CQarelFtdcRspInfoField* pInfo,
                                     int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspUserPasswordUpdate_Log(const CQarelFtdcUserPasswordUpdateField* p,
                                             const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspTradingAccountPasswordUpdate_Log(const CQarelFtdcTradingAccountPasswordUpdateField* p,
                                                       const CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                       bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspOrderInsert_Log(const CQarelFtdcInputOrderField* p, const CQarelFtdcRspInfoField* pInfo,
                                      int nRequestID, bool bIsLast)
{
    // Lists its fields by hand, in this order, whatever Members would give. Fields named here go
    // straight to Put without being wrapped in CMasked, so one that must stay hidden does not
    // belong in such a list.
    Answer(__func__, p, pInfo, nRequestID, bIsLast, [](CLogLine& line, const CQarelFtdcInputOrderField& r) {
        line.Values(r.BrokerID, r.InvestorID, r.InstrumentID, r.OrderRef, r.UserID, r.PriceType, r.Direction,
                    r.OffsetFlags, r.HedgeFlags, r.LimitPrice, r.OrderVolume, r.ValidityType, r.StopPrice);
    });
}

void CTraderLog::OnRspOrderAction_Log(const CQarelFtdcInputOrderActionField* p, const CQarelFtdcRspInfoField* pInfo,
                                      int nRequestID, bool bIsLast)
{
    // Another list of its own: the request with this record type writes everything Members gives,
    // the answer just these fields. Changing the order here changes the line for whoever reads it
    // by position.
    Answer(__func__, p, pInfo, nRequestID, bIsLast, [](CLogLine& line, const CQarelFtdcInputOrderActionField& r) {
        line.Values(r.BrokerID, r.InvestorID, r.OrderRef, r.FrontID, r.SessionID, r.ExchangeID, r.InstrumentID,
                    r.UserID, r.ExchangeOrderID, r.LimitPrice, r.ActionFlag);
    });
}

void CTraderLog::OnRspQueryMaxOrderVolume_Log(const CQarelFtdcQueryMaxOrderVolumeField* p,
                                              const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspSettlementInfoConfirm_Log(const CQarelFtdcSettlementInfoConfirmField* p,
                                                const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryOrder_Log(const CQarelFtdcOrderField* p, const CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                   bool bIsLast)
{
    // The same stop as in OnRtnOrder_Log, so a queried order and a pushed one show the same
    // fields.
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcOrderField::RelatedExchangeOrderID);
}

void CTraderLog::OnRspQryTrade_Log(const CQarelFtdcTradeField* p, const CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                   bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryInvestorPosition_Log(const CQarelFtdcInvestorPositionField* p,
                                              const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    // The stop is a pointer to a member of this very record type; a member of an unrelated record
    // would not compile.
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcInvestorPositionField::MarginRateByVolume);
}

void CTraderLog::OnRspQryTradingAccount_Log(const CQarelFtdcTradingAccountField* p, const CQarelFtdcRspInfoField* pInfo,
                                            int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcTradingAccountField::ExchangeDeliveryMargin);
}

void CTraderLog::OnRspQryInvestor_Log(const CQarelFtdcInvestorField* p, const CQarelFtdcRspInfoField* pInfo,
                                      int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcInvestorField::CommissionModelID);
}

void CTraderLog::OnRspQryTradingCode_Log(const CQarelFtdcTradingCodeField* p, const CQarelFtdcRspInfoField* pInfo,
                                         int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryInstrumentMarginRate_Log(const CQarelFtdcInstrumentMarginRateField* p,
                                                  const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryInstrumentCommissionRate_Log(const CQarelFtdcInstrumentCommissionRateField* p,
                                                      const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryExchange_Log(const CQarelFtdcExchangeField* p, const CQarelFtdcRspInfoField* pInfo,
                                      int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryInstrument_Log(const CQarelFtdcInstrumentField* p, const CQarelFtdcRspInfoField* pInfo,
                                        int nRequestID, bool bIsLast)
{
    // Fields that come after ShortMarginRatio in the member list are received but not logged.
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcInstrumentField::ShortMarginRatio);
}

void CTraderLog::OnRspQryProduct_Log(const CQarelFtdcProductField* p, const CQarelFtdcRspInfoField* pInfo,
                                     int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryDepthMarketData_Log(const CQarelFtdcDepthMarketDataField* p,
                                             const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcDepthMarketDataField::AveragePrice);
}

void CTraderLog::OnRspQrySettlementInfo_Log(const CQarelFtdcSettlementInfoField* p, const CQarelFtdcRspInfoField* pInfo,
                                            int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryInvestorPositionDetail_Log(const CQarelFtdcInvestorPositionDetailField* p,
                                                    const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    // Ends in "| " with a blank on success. OnRspQryInvestorOpenPosition_Log writes the same
    // record in the same form, so the two lines differ only in the operation's name.
    Answer<ETail::BlankAtEnd>(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryNotice_Log(const CQarelFtdcNoticeField* p, const CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                    bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQrySettlementInfoConfirm_Log(const CQarelFtdcSettlementInfoConfirmField* p,
                                                   const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryInvestorPositionCombineDetail_Log(const CQarelFtdcInvestorPositionCombineDetailField* p,
                                                           const CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                           bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcInvestorPositionCombineDetailField::CombInstrumentID);
}

void CTraderLog::OnRspQryCFMMCTradingAccountKey_Log(const CQarelFtdcCFMMCTradingAccountKeyField* p,
                                                    const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryEWarrantOffset_Log(const CQarelFtdcEWarrantOffsetField* p, const CQarelFtdcRspInfoField* pInfo,
                                            int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryTransferSerial_Log(const CQarelFtdcTransferSerialField* p, const CQarelFtdcRspInfoField* pInfo,
                                            int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryAccountregister_Log(const CQarelFtdcAccountregisterField* p,
                                             const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    // The one answer with the blank between the last flag and its '|', as in "7|true |". A reader
    // that compares the flag has to allow for it.
    Answer<ETail::BlankAfterLast>(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryContractBank_Log(const CQarelFtdcContractBankField* p, const CQarelFtdcRspInfoField* pInfo,
                                          int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryTradingNotice_Log(const CQarelFtdcTradingNoticeField* p, const CQarelFtdcRspInfoField* pInfo,
                                           int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryBrokerTradingParams_Log(const CQarelFtdcBrokerTradingParamsField* p,
                                                 const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcBrokerTradingParamsField::AvailableWithCloseProfit);
}

void CTraderLog::OnRspQryBrokerTradingAlgos_Log(const CQarelFtdcBrokerTradingAlgosField* p,
                                                const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspFromBankToFutureByFuture_Log(const CQarelFtdcReqTransferField* p,
                                                   const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    // Shows bank and account only, while the matching request writes its full member list from the
    // same record type. The blank after the final '|' is part of the line.
    Answer<ETail::BlankAtEnd>(__func__, p, pInfo, nRequestID, bIsLast, kBankAndAccount);
}

void CTraderLog::OnRspFromFutureToBankByFuture_Log(const CQarelFtdcReqTransferField* p,
                                                   const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer<ETail::BlankAtEnd>(__func__, p, pInfo, nRequestID, bIsLast, kBankAndAccount);
}

void CTraderLog::OnRspQueryBankAccountMoneyByFuture_Log(const CQarelFtdcReqQueryAccountField* p,
                                                        const CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                        bool bIsLast)
{
    Answer<ETail::BlankAtEnd>(__func__, p, pInfo, nRequestID, bIsLast, kBankAndAccount);
}

void CTraderLog::OnRspExecOrderInsert_Log(const CQarelFtdcInputExecOrderField* p, const CQarelFtdcRspInfoField* pInfo,
                                          int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspExecOrderAction_Log(const CQarelFtdcInputExecOrderActionField* p,
                                          const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspForQuoteInsert_Log(const CQarelFtdcInputForQuoteField* p, const CQarelFtdcRspInfoField* pInfo,
                                         int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQuoteInsert_Log(const CQarelFtdcInputQuoteField* p, const CQarelFtdcRspInfoField* pInfo,
                                      int nRequestID, bool bIsLast)
{
    // Cut at BidHedgeFlag like the request, so later members of the quote are missing from both
    // lines.
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcInputQuoteField::BidHedgeFlag);
}

void CTraderLog::OnRspQuoteAction_Log(const CQarelFtdcInputQuoteActionField* p, const CQarelFtdcRspInfoField* pInfo,
                                      int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryExecOrder_Log(const CQarelFtdcExecOrderField* p, const CQarelFtdcRspInfoField* pInfo,
                                       int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryQuote_Log(const CQarelFtdcQuoteField* p, const CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                   bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &CQarelFtdcQuoteField::BrokerQuoteSeqNo);
}

void CTraderLog::OnRspOVExecOrderInsert_Log(const CQarelFtdcInputExecOrderField* p, const CQarelFtdcRspInfoField* pInfo,
                                            int nRequestID, bool bIsLast)
{
    // The same record type and layout as in OnRspExecOrderInsert_Log; the name in the head tells
    // the two apart.
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryExecOrderVolume_Log(const COVExecOrderVolumeField* p, const CQarelFtdcRspInfoField* pInfo,
                                             int nRequestID, bool bIsLast)
{
    // Nine fields chosen by hand; any others in the record are not written.
    Answer(__func__, p, pInfo, nRequestID, bIsLast, [](CLogLine& line, const COVExecOrderVolumeField& r) {
        line.Values(r.BrokerID, r.InvestorID, r.InstrumentID, r.HedgeFlag, r.Volume1, r.Volume2, r.Volume3, r.Volume4,
                    r.Code1);
    });
}

void CTraderLog::OnRspQryInvestorOpenPosition_Log(const CQarelFtdcInvestorPositionDetailField* p,
                                                  const CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast)
{
    Answer<ETail::BlankAtEnd>(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryInvestorOpenCombinePosition_Log(const COVInvestorOpenCombinePositionField* p,
                                                         const CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                         bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryCloseStrategy_Log(const COVCloseStrategyField* p, const CQarelFtdcRspInfoField* pInfo,
                                           int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryCombStrategy_Log(const COVCombStrategyField* p, const CQarelFtdcRspInfoField* pInfo,
                                          int nRequestID, bool bIsLast)
{
    // Ends at LegCount, so whatever the member list holds after the count is not shown.
    Answer(__func__, p, pInfo, nRequestID, bIsLast, &COVCombStrategyField::LegCount);
}

void CTraderLog::OnRspQryUserProductUrl_Log(const COVUserProductUrlField* p, const CQarelFtdcRspInfoField* pInfo,
                                            int nRequestID, bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

void CTraderLog::OnRspQryCrossRate_Log(const COVCrossRateField* p, const CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                       bool bIsLast)
{
    Answer(__func__, p, pInfo, nRequestID, bIsLast);
}

// Pushes.

void CTraderLog::OnRtnOrder_Log(const CQarelFtdcOrderField* p)
{
    // A push without an order still writes a line, made from the zero record.
    Push(__func__, p, &CQarelFtdcOrderField::RelatedExchangeOrderID);
}

void CTraderLog::OnRtnTrade_Log(const CQarelFtdcTradeField* p)
{
    // Writes the full member list, as the trade query's answer does, so both show a trade with the
    // same fields.
    Push(__func__, p);
}

}  // namespace ov
