// Name servers through the public interface: with the portal library beside
// the program (here a stand-in that answers as each case scripts it), the
// gateway the portal names is the one dialled and the registered fronts are
// left alone; when the portal names none, or there is no portal library, the
// registered fronts are tried. Two simulated exchanges on loopback tell the
// two roads apart.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include <unistd.h>

#include "datamgr/fixtures/portal_stand_in.h"
#include "datamgr/portal_library.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/road_support.h"

namespace {

using namespace ovroad;
namespace fs = std::filesystem;

constexpr char kUser[] = "10001";
constexpr int kNameServerPort = 17001;

enum class EPortal : uint8_t {
    NamesAGateway,  // the switch list holds the other exchange
    NamesNone,      // the switch list comes back empty
    Absent,         // no portal library to load
};

struct SNameServerCase {
    EPortal portal;
    bool portalGatewayDialled;  // else the registered front is
    const char* name;
};

// The stand-in, installed under the portal library's name beside the test
// program, where the library looks for it; the handle is the one the
// library gets when it loads the same path. The file stays there, as the
// settings file does: scenarios running beside this one may be loading it.
class CInstalledPortal {
public:
    CInstalledPortal()
    {
        const std::string target = ovplat::ExecutableDirectory() + "libovPortalAPI.so";
        const std::string scratch = target + "." + std::to_string(::getpid());
        fs::copy_file(OV_TEST_PORTAL_LIBRARY, scratch, fs::copy_options::overwrite_existing);
        fs::rename(scratch, target);  // whole, for test programs running beside this one
        m_handle = ::dlopen(target.c_str(), RTLD_NOW);
        if (m_handle != nullptr) {
            m_script = reinterpret_cast<ovtest::PortalScriptFn>(::dlsym(m_handle, "PortalStandIn_Script"));
            m_record = reinterpret_cast<ovtest::PortalRecordFn>(::dlsym(m_handle, "PortalStandIn_Record"));
        }
    }
    ~CInstalledPortal()
    {
        if (m_handle != nullptr) {
            ::dlclose(m_handle);
        }
    }
    CInstalledPortal(const CInstalledPortal&) = delete;
    CInstalledPortal& operator=(const CInstalledPortal&) = delete;

    [[nodiscard]] bool Ready() const { return m_script != nullptr && m_record != nullptr; }
    void Script(const ovtest::SPortalScript& script) const { m_script(&script); }
    [[nodiscard]] ovtest::SPortalRecord Record() const
    {
        ovtest::SPortalRecord record;
        m_record(&record);
        return record;
    }

private:
    void* m_handle = nullptr;
    ovtest::PortalScriptFn m_script = nullptr;
    ovtest::PortalRecordFn m_record = nullptr;
};

class NameServerRoad : public ::testing::TestWithParam<SNameServerCase> {
protected:
    static void SetUpTestSuite() { WriteGatewaySettings(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_ns_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_namedExchange = std::make_unique<ovsim::CSimExchange>(m_named);
        m_registeredExchange = std::make_unique<ovsim::CSimExchange>(m_registered);
        ASSERT_TRUE(m_named.Start());
        ASSERT_TRUE(m_registered.Start());
        if (GetParam().portal == EPortal::Absent) {
            // The library looks beside the program; here it looks where
            // there is none.
            ov::SetPortalLibraryPath((m_dir / "libovPortalAPI.so").string());
            return;
        }
        m_portal = std::make_unique<CInstalledPortal>();
        ASSERT_TRUE(m_portal->Ready()) << ::dlerror();
        ovtest::SPortalScript script;
        if (GetParam().portal == EPortal::NamesAGateway) {
            script.list.Count = 1;
            std::strcpy(script.list.Entry[0].Host, "127.0.0.1");
            script.list.Entry[0].Port = m_named.Port();
        }
        m_portal->Script(script);
    }

    void TearDown() override
    {
        ov::SetPortalLibraryPath("");
        m_named.Stop();
        m_registered.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    ovsim::CSimGateway m_named;  // the gateway behind the name server
    ovsim::CSimGateway m_registered;
    std::unique_ptr<ovsim::CSimExchange> m_namedExchange;
    std::unique_ptr<ovsim::CSimExchange> m_registeredExchange;
    std::unique_ptr<CInstalledPortal> m_portal;
    fs::path m_dir;
};

TEST_P(NameServerRoad, TheGatewayThatThePortalNamesIsDialledElseTheRegisteredFront)
{
    const SNameServerCase& c = GetParam();
    CRoadRecorder spi;
    CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi((m_dir.string() + "/").c_str());
    ASSERT_NE(api, nullptr);
    {
        SReleaser release(api);
        api->RegisterSpi(&spi);
        char nameServer[64];
        std::snprintf(nameServer, sizeof nameServer, "tcp://127.0.0.1:%d", kNameServerPort);
        api->RegisterNameServer(nameServer);
        char front[64];
        std::snprintf(front, sizeof front, "tcp://127.0.0.1:%u", m_registered.Port());
        api->RegisterFront(front);
        COVPortalUserInfoField who{};
        std::strcpy(who.BrokerID, "9999");
        std::strcpy(who.UserID, kUser);
        who.LoginMode = '2';
        api->RegisterPortalUserInfo(&who);
        api->SubscribePrivateTopic(0);
        api->SubscribePublicTopic(0);
        api->Init();
        ASSERT_TRUE(spi.WaitFor([&] { return spi.m_connected > 0; })) << "front connected";
        ASSERT_EQ(LogIn(api, spi, kUser, 1), 0);

        ovsim::CSimGateway& dialled = c.portalGatewayDialled ? m_named : m_registered;
        ovsim::CSimGateway& other = c.portalGatewayDialled ? m_registered : m_named;
        EXPECT_TRUE(dialled.FindConnection(kUser).has_value()) << "logged in where it should be";
        if (c.portalGatewayDialled) {
            EXPECT_EQ(other.EventCount(), 0u) << "the registered front is not even tested";
        } else {
            EXPECT_FALSE(other.FindConnection(kUser).has_value());
        }

        // It trades there.
        const double ask = m_namedExchange->Instruments().front().ask;
        CQarelFtdcInputOrderField order = LimitOrder(kUser, "1", "cu2601", ask);
        ASSERT_EQ(api->ReqOrderInsert(&order, 2), 0);
        ASSERT_TRUE(spi.WaitFor([&] { return !spi.m_trades.empty(); }));
        ovsim::CSimExchange& where = c.portalGatewayDialled ? *m_namedExchange : *m_registeredExchange;
        ovsim::CSimExchange& elsewhere = c.portalGatewayDialled ? *m_registeredExchange : *m_namedExchange;
        EXPECT_EQ(where.Trades(kUser).size(), 1u);
        EXPECT_TRUE(elsewhere.Orders(kUser).empty());
    }
    if (!m_portal) {
        return;
    }
    // What the portal library was given: the name server and the login
    // mode at Init, the user at every switch-list request, and its exit at
    // Release.
    const ovtest::SPortalRecord record = m_portal->Record();
    EXPECT_EQ(record.initCalls, 1);
    EXPECT_EQ(record.initList.Count, 1);
    EXPECT_STREQ(record.initList.Entry[0].Host, "127.0.0.1");
    EXPECT_EQ(record.initList.Entry[0].Port, kNameServerPort);
    EXPECT_EQ(record.initProxy.Type, 0);
    EXPECT_EQ(record.initLoginMode, '2');
    EXPECT_EQ(record.initLast, 1);
    EXPECT_GE(record.switchCalls, 1);
    EXPECT_STREQ(record.switchUser, kUser);
    EXPECT_EQ(record.switchArgs[0], 8);
    EXPECT_EQ(record.switchArgs[1], 3000);
    EXPECT_EQ(record.switchArgs[2], 1);
    EXPECT_EQ(record.describeCalls, c.portalGatewayDialled ? 0 : record.switchCalls);
    EXPECT_EQ(record.exitCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Portals, NameServerRoad,
                         ::testing::Values(SNameServerCase{EPortal::NamesAGateway, true, "PortalNamesAGateway"},
                                           SNameServerCase{EPortal::NamesNone, false, "PortalNamesNone"},
                                           SNameServerCase{EPortal::Absent, false, "NoPortalLibrary"}),
                         [](const ::testing::TestParamInfo<SNameServerCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
