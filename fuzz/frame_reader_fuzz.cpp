// Arbitrary received bytes through the packet splitter into the frame reader, each row handled by the
// decoder that the monitor or the parameter window plugs into it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "main/FrameCodec.h"
#include "main/FrameReader.h"
#include "monitor/DisplayMirror.h"
#include "monitor/MonitorReplies.h"
#include "monitor/PollCycle.h"
#include "monitor/ScopeData.h"
#include "params/ParamControls.h"
#include "params/ParamExchange.h"
#include "params/ParamSetRecord.h"
#include "platform/PacketSplitter.h"

using namespace rq;

namespace {

// Aborts explicitly instead of using assert, so a broken rule also stops the fuzzer in builds with
// NDEBUG.
void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// The monitor and the parameter window as far as their decoders go, wired as the windows wire them.
struct Receivers {
    explicit Receivers(std::uint8_t deviceMode, std::uint8_t valuePage)
        : poll(deviceMode), replies(poll), scope(deviceMode), valuePage(valuePage)
    {
        scope.FirstPaintSetup();
        scope.ChartReady = true;
        scope.BStartClick();  // the chart runs, so that every 'D' adds its samples
    }

    // The handlers capture this, so the object must stay alive and at the same address for as long
    // as reader may call them.
    void attach(FrameReader& reader)
    {
        using Payload = std::span<const std::uint8_t>;
        reader.SetHandler('G', [this](std::uint8_t, Payload) { poll.ReceiveDebugAck(); });
        for (const char l : {'0', '1', '2', '3'})
            reader.SetHandler(l, [](std::uint8_t line, Payload p) {
                Require(p.size() % 3 == 0);
                if (const auto update = ReceiveDisplayLine(line, p)) {
                    Require(update->line < DisplayLineCount);
                    Require(update->text.size() == DisplayLineLength);
                }
            });
        reader.SetHandler('D', [this](std::uint8_t, Payload p) {
            // ScopeTick gets the raw payload before it is decoded. The decoded values become
            // samples further down, with their position in the result as the channel number.
            if (scope.ScopeRunning)
                scope.ScopeTick(p);
            const DebugDataResult result = replies.ReceiveDebugData(p, valuePage);
            Require(result.values.size() <= poll.ChannelCount);
            // A payload with values needs two leading bytes and two more per value, so three
            // values require at least 8 bytes. A payload too short for that must yield no values.
            Require(result.values.empty() || 2 + 2 * result.values.size() <= p.size());
            Require(result.status.has_value() == !p.empty());
            for (const ValueLabelText& label : result.labels)
                Require(label.label < ValueLabelCount);
            for (std::size_t k = 0; k < result.values.size(); ++k)
                scope.AddScopeSample(static_cast<unsigned>(k), static_cast<std::uint16_t>(result.values[k]));
        });
        reader.SetHandler('A', [this](std::uint8_t index, Payload p) {
            const ChannelNameResult result = replies.ReceiveChannelName(index, p, scope.chart().seriesCount());
            if (result.title) {
                Require(result.title->size() <= std::min(ChannelNameLength, p.size()));
                // The index comes straight from the received packet. Using it here relies on
                // ReceiveChannelName, which is given the series count, returning a title only for
                // an existing series.
                scope.chart().series(index).setTitle(*result.title);
            }
        });
        reader.SetHandler('V', [this](std::uint8_t, Payload p) {
            // The check works both ways: a long enough payload must decode, and a shorter one must
            // give nothing.
            Require(replies.ReceiveVersion(p).has_value() == (p.size() >= VersionRecordSize));
        });
        reader.SetHandler('I', [](std::uint8_t, Payload p) { MonitorReplies::ShowProgramStatus(p); });
        reader.OnLinkAlive = [this] { poll.KeepLinkAlive(); };

        reader.SetHandler(RxChannelsReply, [](std::uint8_t, Payload p) {
            const auto channels = DecodeRxChannels(p);
            Require(channels.size() <= RxChannelCount && (channels.empty() || 2 + 2 * channels.size() <= p.size()));
        });
        for (const char letter : ParamSetReplies)
            reader.SetHandler(letter, [this](std::uint8_t set, Payload p) {
                Require(set >= 1 && set <= ParamSetCount);
                // The controls are filled only from a record that TakeParamSet accepted. Both
                // record and controls persist from one reply to the next within an input.
                if (TakeParamSet(p, record))
                    RecordToControls(record, controls);
            });
    }

    // Must stay declared before replies: members are built in declaration order, and replies is
    // constructed from poll.
    PollCycle poll;
    MonitorReplies replies;
    ScopeData scope;
    std::uint8_t valuePage;
    ParamSetRecord record;
    ParamControlValues controls = ParamControlValues::FromLayout();
};

}  // namespace

// Bytes pass from splitter.receive through onPacket and ComDataPacket1Packet to the handler
// attached for the packet. Reader, splitter and receivers are built anew for each input, so none
// of their state carries over.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the block size (so that packets are split across blocks), the identity
    // and the monitor's value page.
    if (size == 0)
        return 0;
    // The remainder uses the low six bits, leaving the top two free for the choices below. For
    // example, 0xC5 gives blocks of 1 + 5 = 6 bytes, the PLC identity and value page 1.
    const std::size_t block = 1 + data[0] % 64;
    const std::uint8_t deviceMode = (data[0] & 0x40) ? DeviceModePlc : DeviceModeMulticopter;
    const std::uint8_t valuePage = (data[0] & 0x80) ? 1 : 0;

    FrameReader reader;
    PacketSplitter splitter;
    Receivers receivers(deviceMode, valuePage);
    receivers.attach(reader);
    splitter.onPacket = [&](std::string_view text) {
        Require(text.size() < PacketBufferLimit);
        Require(text.find('\r') == std::string_view::npos);
        reader.ComDataPacket1Packet(text);
    };

    const char* text = reinterpret_cast<const char*>(data + 1);
    // The first byte is not part of the stream, so size - 1 bytes are fed. With size 11 and block
    // 4 the pieces are 4, 4 and 2 bytes; with size 1 the loop does not run.
    for (std::size_t at = 0; at < size - 1; at += block)
        splitter.receive(std::string_view(text + at, std::min(block, size - 1 - at)));
    return 0;
}
