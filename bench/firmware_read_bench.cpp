// Reading a HEX file that fills the whole firmware image, and the same file as .hcx (both layers).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "firmware-crypto/HcxFile.h"
#include "main/FirmwareFile.h"
#include "platform/fake/RecordingTerminal.h"

namespace {
// 16-byte data records over all 563,200 bytes, a segment record before every 64 KB: about 1.5 MB of text.
std::string FullImageHex()
{
    std::string text;
    // The 35,200 data records take 45 characters each and the 9 segment records 17. With the
    // 13-character end record that makes 1,584,166, so the string never reallocates while it
    // grows.
    text.reserve(1600000);
    char line[64];
    for (std::size_t at = 0; at < rq::FirmwareImageState::FirmwareImageSize; at += 16) {
        if (at % 0x10000 == 0) {
            // A segment record holds the base address divided by 16. At 0x10000 the segment is
            // 0x1000, the sum 2 + 2 + 0x10 + 0 = 0x14 and the checksum 0xEC, giving
            // ":020000021000EC".
            const unsigned segment = unsigned(at >> 4);
            const unsigned sum = 2 + 2 + (segment >> 8) + (segment & 0xFF);
            // The outer mask matters when the low byte of the sum is 0: 0x100 - 0 would print as
            // three digits instead of "00".
            std::snprintf(line, sizeof line, ":02000002%04X%02X\r\n", segment, (0x100 - (sum & 0xFF)) & 0xFF);
            text += line;
        }
        const unsigned address = unsigned(at & 0xFFFF);
        int n = std::snprintf(line, sizeof line, ":10%04X00", address);
        unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
        for (int k = 0; k < 16; ++k) {
            // Multiplying by 7 alone would repeat every 256 bytes. Adding at >> 8 shifts the
            // pattern, so the block at 0x100 starts with 01 where the first one starts with 00.
            const unsigned b = unsigned((at + k) * 7 + (at >> 8)) & 0xFF;
            n += std::snprintf(line + n, sizeof line - n, "%02X", b);
            sum += b;
        }
        std::snprintf(line + n, sizeof line - n, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    text += ":00000001FF\r\n";
    return text;
}

void ReadHex(benchmark::State& s, const char* path, const std::string& text)
{
    auto image = std::make_unique<rq::FirmwareImageState>();
    const rq::HcxKeys keys;
    for (auto _ : s) {
        rq::RecordingTerminal terminal;
        if (!rq::ReadFirmwareText(path, text, *image, terminal, true, keys) ||
            image->ProgramSize != rq::FirmwareImageState::FirmwareImageSize)
            s.SkipWithError("read failed");
        benchmark::DoNotOptimize(image->FirmwareImage.data());
    }
    // Throughput counts characters of the file text, not the 563,200 image bytes decoded from it.
    s.SetBytesProcessed(std::int64_t(s.iterations()) * std::int64_t(text.size()));
    s.counters["file_bytes"] = double(text.size());
}

void BM_ReadFullImageHex(benchmark::State& s)
{
    // The library may call this function several times while it settles the iteration count; the
    // static text is built only once.
    static const std::string text = FullImageHex();
    ReadHex(s, "fw.hex", text);
}
BENCHMARK(BM_ReadFullImageHex)->Unit(benchmark::kMillisecond);

// The same through the file: time stamp, loading, reading.
void BM_ReadFullImageHexFile(benchmark::State& s)
{
    const auto path = std::filesystem::temp_directory_path() / "rq_firmware_read_bench.hex";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first read.
    std::ofstream(path, std::ios::binary) << FullImageHex();
    auto image = std::make_unique<rq::FirmwareImageState>();
    const rq::HcxKeys keys;
    for (auto _ : s) {
        rq::RecordingTerminal terminal;
        if (!rq::ReadFirmwareFile(path.string(), *image, terminal, true, keys))
            s.SkipWithError("read failed");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadFullImageHexFile)->Unit(benchmark::kMillisecond);

void BM_ReadFullImageHcx(benchmark::State& s)
{
    // ReadHex decodes with a default HcxKeys too, so the text has to be encoded with the same one.
    static const std::string text = rq::EncodeHcxText(FullImageHex(), rq::HcxKeys{});
    ReadHex(s, "fw.hcx", text);
}
BENCHMARK(BM_ReadFullImageHcx)->Unit(benchmark::kMillisecond);
}  // namespace
