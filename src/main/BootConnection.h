// Bootloader connection state shared by the frame writer and the bootloader client.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/ComPort.h"

namespace rq {

// Controller found by the bootloader's answer to 't' (values are stored, so they are fixed).
enum ControllerType : std::uint8_t {
    ctNone = 0,
    ctMega32 = 1,
    ctMega644 = 2,
    ctStr91x = 3,
    ctMega168 = 4,
    ctMega8 = 5,
};

inline constexpr std::size_t BootRxCapacity = 2000;  // received bytes kept; one zero byte follows

struct BootConnectionState {
    // Raw bytes from the bootloader from index 0, always followed by a zero byte.
    std::array<std::uint8_t, BootRxCapacity + 1> BootRxBuffer{};
    std::uint32_t BootRxCount = 0;
    std::uint8_t BootTxByte = 0;  // send buffer of every single-byte command
    ControllerType DetectedController = ctNone;
    std::uint32_t TransferBlockSize = 0;  // from the 'b' answer; 0 when it was missing
    int SavedBaudRate = BaudCode57600;    // the rate to return to after a connection

    // Empties the buffer so that the next answer lands at its start.
    void ClearRx();
    // Stores as many bytes as fit below index 2,000, drops the rest, keeps the zero byte behind them.
    void AppendRx(const std::uint8_t* data, std::size_t size);
};

}  // namespace rq
