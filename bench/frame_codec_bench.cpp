// Frame codec throughput: encoding requests and checking + decoding replies, in frames per second.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "main/FrameCodec.h"

namespace {

// Times the encoding of a frame, and the checksum test plus decoding of one that was encoded
// beforehand. Payload supplies repeatable bytes, rounded up to a multiple of three plus three
// spare (0 gives 3, 66 gives 69, 147 gives 150), so reading in groups of three stays inside.
// Buffers are set up before the loops and reused.
std::vector<std::uint8_t> Payload(std::size_t n)
{
    std::vector<std::uint8_t> p((n + 2) / 3 * 3 + 3);
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return p;
}

void BM_EncodeFrame(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const auto data = Payload(length);
    std::array<std::uint8_t, rq::FrameTxBufferSize> out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(rq::EncodeFrame('D', 0, length, data.data(), out));
        // Makes the compiler assume that memory is read here, so the stores into out cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(rq::FrameSize(length)));
}

void BM_CheckAndDecodeFrame(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const auto data = Payload(length);
    std::array<std::uint8_t, rq::FrameTxBufferSize> wire{};
    const std::size_t n = rq::EncodeFrame('D', 0, length, data.data(), wire);
    // Drops the first and last byte of the encoded frame, as the check and the decoder take the
    // text between them.
    const std::string text(wire.begin() + 1, wire.begin() + static_cast<std::ptrdiff_t>(n) - 1);
    std::array<std::uint8_t, rq::FramePayloadSize> payload{};
    for (auto _ : state) {
        if (rq::CheckFrameChecksum(text))
            benchmark::DoNotOptimize(rq::DecodeFramePayload(text, payload));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

}  // namespace

// 0: a request without payload; 66: the debug record; 147: the longest frame the reader accepts.
BENCHMARK(BM_EncodeFrame)->Arg(0)->Arg(66)->Arg(147);
BENCHMARK(BM_CheckAndDecodeFrame)->Arg(0)->Arg(66)->Arg(147);
