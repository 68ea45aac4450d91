// The simulated board's serial bootloader: AVR109 block commands, the wake-up with its tag, the
// baud-rate switch 'H', the size command 'X', the record stream 'C' and the CRC-16 behind STR91x blocks.
// It keeps flash and EEPROM images that a test compares with the file. Written from the protocol
// description, independently of the program's client.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "devsim/SimRole.h"
#include "devsim/SimScheduler.h"

namespace rq::devsim {

class SimBoard;

struct BootloaderConfig {
    std::uint8_t deviceCode = 0x74;         // 't': 0x72 MEGA32, 0x74 MEGA644, 0x76 MEGA8, 0x78 MEGA168, 0xE0 STR91x
    std::array<char, 2> version{'1', '2'};  // 'V': major and minor, as characters
    std::uint16_t bufferSize = 256;         // 'b': block size answered; 0 answers 'Y' 0 0
    bool answersBufferSize = true;          // false: 'b' is an unknown command
    std::uint32_t flashSize = 256 * 1024;
    std::uint32_t eepromSize = 4096;
    std::string tag = "RQBL";       // answer to a wake-up (ESC, 0xAA)
    int wakeupsBeforeAnswer = 0;    // wake-ups left unanswered first; negative: never answers
    int wrongTagAnswers = 0;        // the first answered wake-ups get wrongTag instead
    std::string wrongTag = "R-XX";  // begins with the tag's first character, lacks the tag
    bool supportsHighBaud = true;   // 'H' switches the line to 115200; false: unknown command
    int baud = 57600;               // the line rate after a reset into the bootloader
    std::int64_t eraseMs = 0;       // 'e' answers after this long
    bool answersPlcErase = true;    // false: 'm' (PLC program erase) gets no answer at all
    // A Voltrino: 'm' erases its PLC program memory and selects it for the 'A' address and the 'F' blocks
    // that follow, until 'e' or the next reset. The memory is addressed in bytes from plcProgramStart.
    bool plcProgram = false;
    std::uint32_t plcProgramSize = 8192;
    std::uint16_t plcProgramStart = 0;
};

// Faults a test can set at any time. Blocks count every flash block and every record of a session from 0.
struct BootloaderFaults {
    std::set<int> dropAckBlocks;                  // taken in, neither stored nor answered (as if garbled)
    std::set<int> crcErrorBlocks;                 // answered with 0x22, not stored
    std::optional<int> silentAfterBlocks;         // after this many blocks it answers nothing any more
    std::optional<std::uint32_t> flipReadBackAt;  // flash address whose byte reads back XOR flipMask
    std::uint8_t flipMask = 0xFF;
    std::optional<std::array<std::uint8_t, 2>> deviceAnswer;  // 't' answers these two bytes instead
};

class BootloaderSim : public SimRole {
public:
    BootloaderSim(SimBoard& board, BootloaderConfig config = {});

    void Receive(std::string_view bytes) override;
    void start() override;
    void stop() override;
    int lineBaud() const override { return lineBaud_; }

    bool crcTrailer() const { return config.deviceCode == 0xE0; }  // STR91x blocks carry a CRC-16

    BootloaderConfig config;
    BootloaderFaults faults;

    std::vector<std::uint8_t> flash;                 // erased to 0xFF at construction and by 'e'
    std::vector<std::uint8_t> eeprom;                // 0x00 at construction
    std::vector<std::vector<std::uint8_t>> records;  // every record of the last stream, length bytes included
    std::vector<std::uint8_t> program;               // the PLC program memory: 0x00 at construction, 0xFF after 'm'

    // What happened, for tests.
    int wakeups = 0;                             // wake-ups received
    int blocks = 0;                              // flash blocks and records received this session
    int erases = 0;                              // 'e' commands
    int plcErases = 0;                           // 'm' commands
    std::optional<std::uint32_t> announcedSize;  // last 'X'
    std::string commands;                        // every command letter in order (blocks: 'B', records: 'r')
    int sessions = 0;                            // resets into the bootloader
    // 'T' takes only the configured device code (acknowledged); any other code is answered '?'.
    std::optional<std::uint8_t> selectedDevice;  // the code of the last accepted 'T' this session
    int wrongDeviceSelections = 0;               // 'T' with another code, over all sessions
    std::function<void()> onExit;                // 'E' received, before the board returns to its firmware

private:
    enum class State {
        Idle,
        EscSeen,
        SelectDevice,
        AddressHi,
        AddressLo,
        SizeHi,
        SizeLo,
        BlockType,
        BlockData,
        BlockCrc,
        ReadHi,
        ReadLo,
        ReadType,
        EraseSize,
        RecordHi,
        RecordLo,
        RecordData
    };
    void byte(std::uint8_t b);
    void command(std::uint8_t c);
    void finishBlock();
    void finishRecord();
    void answer(std::string_view bytes);
    void answerByte(std::uint8_t b) { answer(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
    // The fault of the block now completed: true when it was handled (no normal answer).
    bool blockFault(int index);

    SimBoard& board_;
    State state_ = State::Idle;
    int lineBaud_;
    std::uint32_t flashPos_ = 0;  // byte position of the next flash block
    std::uint32_t eepromPos_ = 0;
    std::uint32_t size_ = 0;   // block or read size being collected
    std::uint8_t memory_ = 0;  // 'F' or 'E'
    std::vector<std::uint8_t> data_;
    std::uint32_t eraseSize_ = 0;
    int eraseBytes_ = 0;
    std::uint32_t recordBytes_ = 0;  // bytes of the current stream received
    int answeredWakeups_ = 0;
    int acknowledgedBlocks_ = 0;
    bool silenced_ = false;
    bool programSelected_ = false;              // 'm' seen: addresses and 'F' blocks go to the program memory
    std::optional<std::uint32_t> programPos_;   // nothing: the last address lies outside the program memory
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // scheduled answers check it
};

}  // namespace rq::devsim
