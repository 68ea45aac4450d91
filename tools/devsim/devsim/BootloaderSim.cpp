/*
 * Plays a board's bootloader: Receive() feeds bytes one at a time into a state machine, and
 * answers leave through the board. At rest a byte is a command; the states after it collect
 * operands and data, and finishBlock() or finishRecord() stores them. Reads and writes share
 * positions that 'A' sets and each transfer moves on, so an address has to come before the data.
 * The configuration chooses how the bootloader behaves, and injected faults disturb its answers.
 * start() begins a new session but keeps the memory contents.
 */
#include "devsim/BootloaderSim.h"

#include <algorithm>

#include "devsim/SimBoard.h"

namespace rq::devsim {

namespace {

constexpr std::uint8_t Ack = 0x0D;
constexpr std::uint8_t CrcErrorAnswer = 0x22;
constexpr std::uint8_t Unknown = '?';
constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t WakeupByte = 0xAA;
constexpr int HighBaud = 115200;

// CRC-16/IBM-3740, bit by bit: polynomial 0x1021, start 0xFFFF, not reflected, no final XOR.
std::uint16_t Crc16Bitwise(const std::uint8_t* data, std::size_t size)
{
    // With no data the result is this start value.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        // The highest bit goes first, so each byte enters at the top of the register and is
        // shifted out to the left.
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

}  // namespace

// The sizes are read from config, as cfg has been moved from, so config has to be declared before
// the memories. Without a PLC program its memory is empty, and no address can fall inside it.
BootloaderSim::BootloaderSim(SimBoard& board, BootloaderConfig cfg)
    : config(std::move(cfg)), flash(config.flashSize, 0xFF), eeprom(config.eepromSize, 0x00),
      program(config.plcProgram ? config.plcProgramSize : 0, 0x00), board_(board), lineBaud_(config.baud)
{
}

void BootloaderSim::start()
{
    // A reset: the registers start over, the memories keep their contents.
    ++sessions;
    state_ = State::Idle;
    lineBaud_ = config.baud;
    announcedSize.reset();
    selectedDevice.reset();
    flashPos_ = eepromPos_ = 0;
    wakeups = answeredWakeups_ = 0;
    blocks = 0;
    silenced_ = false;
    programSelected_ = false;
    programPos_.reset();
    // resize() keeps the bytes already there. Only cells added by a larger configured size get the
    // fill value.
    flash.resize(config.flashSize, 0xFF);
    eeprom.resize(config.eepromSize, 0x00);
    program.resize(config.plcProgram ? config.plcProgramSize : 0, 0x00);
}

// Drops a half-received command; memories, positions and counters stay as they are.
void BootloaderSim::stop()
{
    state_ = State::Idle;
}

void BootloaderSim::Receive(std::string_view bytes)
{
    for (const char c : bytes)
        byte(static_cast<std::uint8_t>(c));
}

void BootloaderSim::answer(std::string_view bytes)
{
    // A silenced bootloader still carries out commands and changes its memories. Only the answers
    // are missing.
    if (!silenced_)
        board_.output(bytes);
}

// Returns true if a fault has dealt with this block; the caller then neither stores nor answers
// it. Indexes start at 0: with silentAfterBlocks = 2, blocks 0 and 1 go through, and from block 2
// on every answer is missing until the next start().
bool BootloaderSim::blockFault(int index)
{
    if (faults.silentAfterBlocks && index >= *faults.silentAfterBlocks) {
        silenced_ = true;
        return true;
    }
    if (faults.dropAckBlocks.count(index))
        return true;
    if (faults.crcErrorBlocks.count(index)) {
        answerByte(CrcErrorAnswer);
        return true;
    }
    return false;
}

void BootloaderSim::byte(std::uint8_t b)
{
    switch (state_) {
    case State::Idle:
        command(b);
        break;
    case State::EscSeen:
        state_ = State::Idle;
        // Any other byte after Esc is a command in its own right. A second Esc therefore leads
        // back to this state, and the wakeup byte may still follow.
        if (b != WakeupByte) {
            command(b);
            break;
        }
        ++wakeups;
        // With wakeupsBeforeAnswer = 2 the first two wakeups get no answer and the third does. A
        // negative value means never. Of the answered ones, the first wrongTagAnswers carry the
        // wrong tag.
        if (config.wakeupsBeforeAnswer < 0 || wakeups <= config.wakeupsBeforeAnswer)
            break;
        answer(answeredWakeups_++ < config.wrongTagAnswers ? config.wrongTag : config.tag);
        break;
    case State::SelectDevice:
        state_ = State::Idle;
        if (b == config.deviceCode) {
            selectedDevice = b;
            answerByte(Ack);
        } else {
            selectedDevice.reset();
            ++wrongDeviceSelections;
            answerByte(Unknown);
        }
        break;
    case State::AddressHi:
        // size_ only holds the high byte here until the low byte completes the address.
        size_ = std::uint32_t(b) << 8;
        state_ = State::AddressLo;
        break;
    case State::AddressLo: {
        const std::uint32_t address = size_ | b;
        // The bytes 0x01 0x00 give address 0x0100: flash position 0x200, EEPROM position 0x100.
        flashPos_ = address * 2;  // flash is addressed in 16-bit words, the EEPROM in bytes
        eepromPos_ = address;
        // The start is compared first, because the unsigned subtraction would wrap around for a
        // lower address.
        if (address >= config.plcProgramStart && address - config.plcProgramStart < program.size())
            programPos_ = address - config.plcProgramStart;
        else
            programPos_.reset();
        state_ = State::Idle;
        answerByte(Ack);
        break;
    }
    case State::SizeHi:
        size_ = std::uint32_t(b) << 8;
        state_ = State::SizeLo;
        break;
    case State::SizeLo:
        size_ |= b;
        state_ = State::BlockType;
        break;
    case State::BlockType:
        memory_ = b;
        data_.clear();
        // Refused before any data arrives. The state is Idle again, so data bytes sent regardless
        // would be taken as commands.
        if ((b != 'F' && b != 'E') || size_ > config.bufferSize) {
            state_ = State::Idle;
            answerByte(Unknown);
        } else if (size_ == 0) {
            state_ = State::Idle;
            finishBlock();
        } else {
            state_ = State::BlockData;
        }
        break;
    case State::BlockData:
        data_.push_back(b);
        if (data_.size() == size_) {
            // Only flash blocks carry the two checksum bytes; an EEPROM block is complete with its
            // last data byte.
            if (memory_ == 'F' && crcTrailer()) {
                state_ = State::BlockCrc;
            } else {
                state_ = State::Idle;
                finishBlock();
            }
        }
        break;
    case State::BlockCrc:
        data_.push_back(b);
        if (data_.size() == size_ + 2u) {
            state_ = State::Idle;
            finishBlock();
        }
        break;
    case State::ReadHi:
        size_ = std::uint32_t(b) << 8;
        state_ = State::ReadLo;
        break;
    case State::ReadLo:
        size_ |= b;
        state_ = State::ReadType;
        break;
    case State::ReadType: {
        state_ = State::Idle;
        std::vector<std::uint8_t>* memory = b == 'F' ? &flash : b == 'E' ? &eeprom : nullptr;
        if (!memory) {
            answerByte(Unknown);
            break;
        }
        // A reference, so that the read moves the real position and the next read carries on
        // behind it.
        std::uint32_t& pos = b == 'F' ? flashPos_ : eepromPos_;
        std::string out(size_, '\xFF');
        for (std::uint32_t i = 0; i < size_; ++i) {
            const std::uint32_t address = pos + i;
            // Past the end of the memory the answer is filled with 0xFF, so it always has the
            // requested length.
            std::uint8_t v = address < memory->size() ? (*memory)[address] : 0xFF;
            // Changes only the byte that is sent; the flash keeps the right value.
            if (b == 'F' && faults.flipReadBackAt && *faults.flipReadBackAt == address)
                v ^= faults.flipMask;
            out[i] = static_cast<char>(v);
        }
        pos += size_;
        answer(out);
        break;
    }
    case State::EraseSize:
        // Three bytes, highest first: 0x01 0x02 0x03 give 0x010203. Nothing is erased here; the
        // size only tells the record stream where to end.
        eraseSize_ = (eraseSize_ << 8) | b;
        if (++eraseBytes_ == 3) {
            announcedSize = eraseSize_;
            state_ = State::Idle;
            answerByte(Ack);
        }
        break;
    case State::RecordHi:
        data_.assign(1, b);
        state_ = State::RecordLo;
        break;
    case State::RecordLo:
        data_.push_back(b);
        size_ = data_[0] * 256u + b;
        if (size_ == 0)
            finishRecord();
        else
            state_ = State::RecordData;
        break;
    case State::RecordData:
        data_.push_back(b);
        // data_ also holds the two length bytes: 00 02 41 42 is a record of size 2 and complete at
        // four bytes.
        if (data_.size() == size_ + 2u)
            finishRecord();
        break;
    }
}

void BootloaderSim::command(std::uint8_t c)
{
    if (c == Esc) {
        state_ = State::EscSeen;
        return;
    }
    // Esc returns above and is not logged, while unknown commands are.
    commands += static_cast<char>(c);
    switch (c) {
    case 't': {
        const std::array<std::uint8_t, 2> a =
            faults.deviceAnswer.value_or(std::array<std::uint8_t, 2>{config.deviceCode, 0});
        answer(std::string_view(reinterpret_cast<const char*>(a.data()), a.size()));
        break;
    }
    case 'T':
        state_ = State::SelectDevice;
        break;
    case 'V':
        answer(std::string_view(config.version.data(), config.version.size()));
        break;
    case 'H':
        if (!config.supportsHighBaud) {
            answerByte(Unknown);
            break;
        }
        answerByte(Ack);  // still at the old rate
        lineBaud_ = HighBaud;
        break;
    case 'b':
        if (!config.answersBufferSize) {
            answerByte(Unknown);
            break;
        }
        // Built from a character list, so a zero byte stays in the answer: a buffer of 256 is sent
        // as 'Y', 1, 0.
        answer(
            std::string{'Y', static_cast<char>(config.bufferSize >> 8), static_cast<char>(config.bufferSize & 0xFF)});
        break;
    case 'A':
        state_ = State::AddressHi;
        break;
    case 'B':
        state_ = State::SizeHi;
        break;
    case 'g':
        state_ = State::ReadHi;
        break;
    case 'X':
        eraseSize_ = 0;
        eraseBytes_ = 0;
        state_ = State::EraseSize;
        break;
    case 'e':
        ++erases;
        // Later blocks go to the flash again, even after an earlier 'm'.
        programSelected_ = false;
        std::fill(flash.begin(), flash.end(), 0xFF);
        if (config.eraseMs > 0) {
            // The flash is already erased; only the answer waits. By then this object may be gone,
            // so alive is tested before any member is read. A restart or leaving the bootloader
            // also cancels the answer.
            std::weak_ptr<char> alive = alive_;
            const int session = sessions;
            board_.scheduler().after(config.eraseMs, [this, alive, session] {
                if (!alive.expired() && session == sessions && board_.inBootloader())
                    answerByte(Ack);
            });
        } else {
            answerByte(Ack);
        }
        break;
    case 'm':
        // The PLC program erase: answered like 'e' unless the test makes the bootloader refuse it.
        ++plcErases;
        if (!config.answersPlcErase)
            break;
        // From here on, flash blocks go to the PLC program memory until 'e' or a restart. Without
        // that memory the command is acknowledged and blocks still go to the flash.
        if (config.plcProgram) {
            std::fill(program.begin(), program.end(), 0xFF);
            programSelected_ = true;
        }
        answerByte(Ack);
        break;
    case 'C':
        // The record stream: records follow until an empty one, or until the size of the last 'X' is reached.
        records.clear();
        recordBytes_ = 0;
        state_ = State::RecordHi;
        answerByte(Ack);
        break;
    case 'E':
        answerByte(Ack);
        if (onExit)
            onExit();
        board_.leaveBootloader();
        break;
    default:
        answerByte(Unknown);
        break;
    }
}

void BootloaderSim::finishBlock()
{
    // EEPROM blocks are not counted and meet no block faults. Bytes past the end are dropped, and
    // the block is acknowledged all the same.
    if (memory_ == 'E') {
        for (std::size_t i = 0; i < data_.size() && eepromPos_ < eeprom.size(); ++i)
            eeprom[eepromPos_++] = data_[i];
        answerByte(Ack);
        return;
    }
    // The index also grows for a faulty block, so the same block sent again has the next index and
    // does not meet the same fault.
    const int index = blocks++;
    if (blockFault(index))
        return;
    if (crcTrailer()) {
        const std::uint16_t got = static_cast<std::uint16_t>(data_[size_] << 8 | data_[size_ + 1]);
        data_.resize(size_);
        if (Crc16Bitwise(data_.data(), data_.size()) != got) {
            answerByte(CrcErrorAnswer);
            return;
        }
    }
    if (programSelected_) {
        // Outside the program memory (an address below its start, or a block past its end): refused.
        if (!programPos_ || *programPos_ + data_.size() > program.size()) {
            answerByte(Unknown);
            return;
        }
        std::copy(data_.begin(), data_.end(), program.begin() + *programPos_);
        *programPos_ += static_cast<std::uint32_t>(data_.size());
        answerByte(Ack);
        return;
    }
    // A block that does not fit is refused whole; nothing is written and the position stays.
    if (flashPos_ + data_.size() > flash.size()) {
        answerByte(Unknown);  // beyond the flash: refused
        return;
    }
    std::copy(data_.begin(), data_.end(), flash.begin() + flashPos_);
    flashPos_ += static_cast<std::uint32_t>(data_.size());
    answerByte(Ack);
}

void BootloaderSim::finishRecord()
{
    commands += 'r';
    const int index = blocks++;
    const bool last = size_ == 0;
    // Set before the checks, so the stream goes on after a record that is refused or hit by a
    // fault.
    state_ = State::RecordHi;
    if (blockFault(index))
        return;
    if (flashPos_ + data_.size() > flash.size()) {
        answerByte(Unknown);
        return;
    }
    // The record is kept whole where it lands in the flash, so that a read-back returns the stream.
    std::copy(data_.begin(), data_.end(), flash.begin() + flashPos_);
    flashPos_ += static_cast<std::uint32_t>(data_.size());
    records.push_back(data_);
    recordBytes_ += static_cast<std::uint32_t>(data_.size());
    // The sum includes the length bytes. With 10 announced, two records of three data bytes count
    // 5 each and end the stream. Without an announced size only an empty record ends it.
    if (last || (announcedSize && recordBytes_ >= *announcedSize)) {
        state_ = State::Idle;
    }
    answerByte(Ack);
}

}  // namespace rq::devsim
