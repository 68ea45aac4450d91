#include "params/ParamExchange.h"

#include <algorithm>

namespace rq {

namespace {
ParamRequest Request(std::uint8_t command, const std::uint8_t* bytes, std::size_t length)
{
    ParamRequest r;
    r.command = command;
    r.length = static_cast<unsigned>(length);
    r.data.assign(bytes, bytes + length);
    // Rounds up to whole groups: 1 byte becomes 3, 83 become 84, while length keeps 1 or 83.
    r.data.resize((length + 2) / 3 * 3, 0);
    return r;
}
} // namespace

ParamRequest ReadParamSetRequest(std::uint8_t set)
{
    return Request('q', &set, 1);
}

ParamWrite WriteParamSetRequest(int set, const ParamSetRecord& record)
{
    ParamWrite w;
    if (set <= 0) {
        w.refusal = ParamMessage{
            "FEHLER", "Der Default-Parametersatz [0] kann nur gelesen und nicht geschrieben werden!", MsgIcon::Error};
        return w;
    }
    if (set > ParamSetCount)
        return w;
    // Sets 1..5 give the letters "l".."p".
    w.request = Request(static_cast<std::uint8_t>('k' + set), record.bytes.data(), ParamSetRecord::Size);
    return w;
}

ParamMessage ParamReadTimeoutMessage()
{
    return ParamMessage{"FEHLER", "Keine Daten von Gyro-Brain empfangen !\n\nNo data received from Gyro-Brain !",
                        MsgIcon::Error};
}

bool TakeParamSet(std::span<const std::uint8_t> payload, ParamSetRecord& record)
{
    if (!HoldsParamSet(payload))
        return false;
    std::copy_n(payload.begin(), ParamSetRecord::Size, record.bytes.begin());
    return true;
}

std::vector<std::int16_t> DecodeRxChannels(std::span<const std::uint8_t> payload)
{
    std::vector<std::int16_t> v;
    for (std::size_t k = 0; k < RxChannelCount && 3 + 2 * k < payload.size(); ++k) {
        const auto u = static_cast<std::uint16_t>(payload[2 + 2 * k] | (payload[3 + 2 * k] << 8));
        v.push_back(static_cast<std::int16_t>(u));
    }
    return v;
}

} // namespace rq
