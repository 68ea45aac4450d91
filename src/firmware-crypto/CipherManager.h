// The cipher manager: keys its Blowfish cipher from a key text and codes whole texts through Base64.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "firmware-crypto/CipherBlowfish.h"

namespace rq {

class TCipherManager {
public:
    // Bytes deciphered or enciphered per piece; the chain runs on across pieces.
    static constexpr std::size_t CodeChunkSize = 4096;

    TCipherManager();
    ~TCipherManager();

    // Replaces the whole key state; iv null: the cipher's own initial vector.
    void InitKey(std::string_view key, const std::uint8_t* iv = nullptr);
    // "MIME Base 64" text to deciphered bytes (same count, NULs included). Throws EStringFormat for text
    // outside the format and ECipherException when no key was set. An empty text gives "" without a key.
    std::string DecodeString(std::string_view text);
    // The exact inverse: enciphered bytes as standard Base64.
    std::string EncodeString(std::string_view bytes);

    TCipherMode Mode() const { return TCipherMode::cmCTS; }
    TCipher_Blowfish& Cipher();

private:
    void CodeStream(std::uint8_t* data, std::size_t size, TPAction action);

    std::unique_ptr<TCipher_Blowfish> cipher_;
};

}  // namespace rq
