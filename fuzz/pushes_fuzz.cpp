// The push dispatch of the data manager: a fuzzed record of the return
// queue, of any push code and source, applied to the tables and delivered
// to the callbacks, as the return thread applies it. The instance's tables
// keep what earlier inputs left, so that a fill can meet its order.
//
// Input: a byte that picks the push code (beyond the list: the code is read
// from field 3 of the line, as the receive thread reads it), a byte for the
// source and the numbered-flow flag, then the push line.
#include "fuzz/fuzz_host.h"
#include "fuzz/targets.h"
#include "protocol/func_no.h"
#include "protocol/row_reader.h"

namespace {

using namespace ov;

constexpr int kCodes[] = {Push::Order,     Push::CondOrderNotice, Push::OrderAction, Push::Trade,
                          Push::Notice,    Push::Disconnected,    Push::CombOrder,   Push::CombOrderAction,
                          Push::ExecOrder, Push::ExecOrderAction, Push::Quote,       Push::QuoteAction,
                          Push::MatchOrder};
constexpr int kSources[] = {Source::Replay, Source::Library, Source::Gateway};

struct SWorld {
    CTraderQueues queues;
    fuzz::CFuzzInstance instance{queues};
};

}  // namespace

int ov::fuzz::Pushes(const uint8_t* data, size_t size)
{
    static SWorld world;
    static unsigned runs = 0;
    // The tables keep what earlier inputs left, but not without bound.
    if (++runs % 4096 == 0) {
        world.instance.DataMgr().ResetForLogin();
    }
    fuzz::CBytes in(data, size);
    const uint8_t pick = in.Byte();
    const uint8_t flags = in.Byte();
    const std::string_view line = in.Rest();

    SOVFMsgField msg = fuzz::MakeMessage(world.instance.Info().InstanceNo, 0, kSources[(flags & 3) % 3], line);
    msg.FuncNo = pick < std::size(kCodes) ? kCodes[pick] : CRow(msg.Text).Int(3);
    world.instance.Info().Pa5457 = (flags & 4) != 0 ? 1 : 0;
    world.instance.Info().State = State::LoggedIn;
    world.instance.DataMgr().DispatchRtn(msg);
    world.instance.Drain();
    return 0;
}

OV_FUZZ_ENTRY(ov::fuzz::Pushes)
