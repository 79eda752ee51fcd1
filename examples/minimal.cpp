// ovtrade_minimal: the smallest application, the one the README builds. It
// connects to the front, logs in, prints the answer and ends. ErrorMsg is
// GBK text, as every text of the library is.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>

#include "OVTradeAPI.h"
using namespace OrvantisAPI;

class CSpi final : public CQarelFtdcTraderSpi {  // callbacks run on the library's threads
public:
    CQarelFtdcTraderApi* api = nullptr;
    std::promise<int> login;  // the first login's ErrorID
    std::atomic<bool> answered{false};

    void OnFrontConnected() override
    {
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, "9999");
        std::strcpy(req.UserID, "10001");
        std::strcpy(req.Password, "123456");
        api->ReqUserLogin(&req, 1);  // 0: queued; the answer comes below
    }
    void OnRspUserLogin(CQarelFtdcRspUserLoginField*, CQarelFtdcRspInfoField* info, int, bool) override
    {
        const int code = info != nullptr ? info->ErrorID : -1;
        std::printf("login: %d %s\n", code, info != nullptr ? info->ErrorMsg : "");
        std::fflush(stdout);
        if (!answered.exchange(true)) {
            login.set_value(code);
        }
    }
};

int main()
{
    CSpi spi;
    spi.api = CQarelFtdcTraderApi::CreateFtdcTraderApi("./");  // logs and OVFlow/ go here
    if (spi.api == nullptr) {
        std::puts("the library did not start");
        return 1;
    }
    char front[] = "tcp://127.0.0.1:17001";
    std::future<int> login = spi.login.get_future();
    spi.api->RegisterSpi(&spi);
    spi.api->RegisterFront(front);
    spi.api->SubscribePrivateTopic(0);
    spi.api->SubscribePublicTopic(0);
    spi.api->Init();  // connects in the background, then OnFrontConnected
    int code = -1;
    if (login.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
        code = login.get();  // an application trades from here on
    } else {
        std::printf("no answer within 30 s: nothing answers at %s\n", front);
    }
    spi.api->Release();
    return code == 0 ? 0 : 1;
}
