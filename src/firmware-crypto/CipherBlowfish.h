// Blowfish with the program's cmCTS chaining, key set-up from a key text, and the coding run around it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "firmware-crypto/Blowfish.h"

namespace rq {

enum class TCipherMode { cmCTS = 0 };
enum class TPAction { paEncode, paDecode, paScramble, paCalc, paWipe };

class TCipher_Blowfish {
public:
    using Block = std::array<std::uint8_t, Blowfish::BlockSize>;
    static constexpr std::string_view ClassName = "TCipher_Blowfish";
    static constexpr std::size_t KeySize() { return Blowfish::MaxKeySize; }
    static constexpr std::size_t BufSize() { return Blowfish::BlockSize; }

    TCipher_Blowfish();
    ~TCipher_Blowfish();
    TCipher_Blowfish(const TCipher_Blowfish&) = delete;
    TCipher_Blowfish& operator=(const TCipher_Blowfish&) = delete;

    // Key from the RIPEMD-256 digest of the key text's bytes; iv null: the encryption of eight 0xFF bytes.
    void InitKey(std::string_view key, const std::uint8_t* iv);
    // Key set-up from raw key bytes (length limited to 0..KeySize).
    void Init(const std::uint8_t* key, long long size, const std::uint8_t* iv);
    // Puts the chain back to the initial vector.
    void Done();
    // Wipes vector, feedback, scratch block and key schedule and clears the flags.
    void Protect();

    // One block without chaining.
    void Encode(std::uint8_t* block) const { bf_.Encode(block); }
    void Decode(std::uint8_t* block) const { bf_.Decode(block); }
    // cmCTS over a buffer in place; the feedback carries on to the next call.
    void EncodeBuffer(std::uint8_t* data, std::size_t size);
    void DecodeBuffer(std::uint8_t* data, std::size_t size);

    // The coding run: CodeInit checks the key and restarts the chain, CodeBuf codes one piece, CodeDone
    // restarts the chain again.
    void CodeInit(TPAction action);
    void CodeBuf(std::uint8_t* data, std::size_t size, TPAction action);
    void CodeDone(TPAction action);

    bool Initialized() const { return (flags_ & FlagInitialized) != 0; }
    bool KeySet() const { return (flags_ & FlagKeySet) != 0; }
    TCipherMode Mode() const { return mode_; }
    const Block& Vector() const { return vector_; }
    const Block& Feedback() const { return feedback_; }

private:
    static constexpr unsigned FlagKeySet = 1, FlagInitialized = 2;
    void InitEnd(const std::uint8_t* iv);

    TCipherMode mode_ = TCipherMode::cmCTS;
    Blowfish bf_;
    Block buffer_{};
    Block vector_{};
    Block feedback_{};
    unsigned flags_ = 0;
};

}  // namespace rq
