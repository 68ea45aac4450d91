/*
 * Chains Blowfish blocks through an 8-byte feedback value, so that each block's result depends on
 * those before it. InitKey hashes a key text and passes the digest to Init, which sets the
 * schedule and the initial vector. CodeInit and CodeDone put the feedback back to that vector,
 * while EncodeBuffer and DecodeBuffer move it on, so pieces of one text must be coded in order.
 */
#include "firmware-crypto/CipherBlowfish.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "firmware-crypto/ECipherException.h"
#include "firmware-crypto/RipeMD256.h"

namespace rq {

TCipher_Blowfish::TCipher_Blowfish()
{
    Protect();
}

TCipher_Blowfish::~TCipher_Blowfish()
{
    Protect();
}

void TCipher_Blowfish::Protect()
{
    // The order of the values matters: the last pass leaves vector_ at 0xFF, which InitEnd
    // enciphers when no vector is given.
    for (std::uint8_t v : {std::uint8_t(0xAA), std::uint8_t(0x55), std::uint8_t(0xFF)}) {
        vector_.fill(v);
        feedback_.fill(v);
    }
    for (std::uint8_t v : {std::uint8_t(0xAA), std::uint8_t(0x55), std::uint8_t(0x00)}) {
        buffer_.fill(v);
        bf_.Wipe(v);
    }
    flags_ &= ~(FlagKeySet | FlagInitialized);
}

void TCipher_Blowfish::InitEnd(const std::uint8_t* iv)
{
    if (iv)
        std::copy(iv, iv + vector_.size(), vector_.begin());
    else
        bf_.Encode(vector_.data()); // Protect left eight 0xFF bytes here
    feedback_ = vector_;
    flags_ |= FlagInitialized;
}

void TCipher_Blowfish::Init(const std::uint8_t* key, long long size, const std::uint8_t* iv)
{
    flags_ &= ~FlagInitialized;
    // Has to come before the key set-up, since it wipes the schedule as well as the old vector.
    Protect();
    if (size < 0)
        size = 0;
    if (size > static_cast<long long>(KeySize()))
        size = static_cast<long long>(KeySize());
    bf_.Init(key, static_cast<std::size_t>(size));
    InitEnd(iv);
}

void TCipher_Blowfish::InitKey(std::string_view key, const std::uint8_t* iv)
{
    THash_RipeMD256 hash;
    hash.Calc(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    hash.Done();
    auto& digest = hash.DigestKey();
    Init(digest.data(), static_cast<long long>(THash_RipeMD256::DigestKeySize()), iv);
    // The digest is enciphered in place so that the key bytes do not stay behind in the hash object.
    EncodeBuffer(digest.data(), digest.size());
    // Enciphering the digest moved the feedback on; this brings it back to the initial vector.
    Done();
    // Set last, because Protect inside Init clears it.
    flags_ |= FlagKeySet;
}

void TCipher_Blowfish::Done()
{
    if (feedback_ != vector_) {
        buffer_ = feedback_;
        feedback_ = vector_;
    }
}

void TCipher_Blowfish::EncodeBuffer(std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint8_t* x = data + i;
        // For input P and feedback F the output is C = E(P xor F), and the next feedback is F xor
        // C.
        for (int k = 0; k < 8; ++k)
            x[k] ^= feedback_[k];
        bf_.Encode(x);
        for (int k = 0; k < 8; ++k)
            feedback_[k] ^= x[k];
    }
    // A tail of 1 to 7 bytes is XORed with the enciphered feedback, so the size stays the same. 20
    // bytes make two blocks and a tail of 4. A piece that is not the last must be a multiple of 8
    // long, or its tail is coded differently than in one call.
    if (i < size) {
        Block s = feedback_;
        bf_.Encode(s.data());
        for (std::size_t k = 0; i + k < size; ++k)
            data[i + k] ^= s[k];
        for (int k = 0; k < 8; ++k)
            feedback_[k] ^= s[k];
    }
}

void TCipher_Blowfish::DecodeBuffer(std::uint8_t* data, std::size_t size)
{
    // Whole blocks: output := D(X) xor F, then F := X xor F. D(X) does not depend on F, so a batch of
    // blocks is deciphered first and chained afterwards from a copy of its input.
    constexpr std::size_t batchBlocks = 64;
    std::uint8_t input[batchBlocks * 8];
    std::size_t i = 0;
    while (i + 8 <= size) {
        // 1300 bytes run as batches of 64, 64 and 34 blocks, which leaves a tail of 4 bytes.
        const std::size_t blocks = std::min(batchBlocks, (size - i) / 8);
        std::uint8_t* x = data + i;
        std::memcpy(input, x, blocks * 8);
        bf_.DecodeBlocks(x, blocks);
        std::uint64_t f, in, out;
        std::memcpy(&f, feedback_.data(), 8);
        for (std::size_t j = 0; j < blocks * 8; j += 8) {
            std::memcpy(&out, x + j, 8);
            std::memcpy(&in, input + j, 8);
            out ^= f;
            f ^= in;
            std::memcpy(x + j, &out, 8);
        }
        std::memcpy(feedback_.data(), &f, 8);
        i += blocks * 8;
    }
    if (i < size) {
        Block s = feedback_;
        // Encode is right here too: XOR with the same key bytes undoes itself, and they depend on
        // the feedback alone.
        bf_.Encode(s.data());
        for (std::size_t k = 0; i + k < size; ++k)
            data[i + k] ^= s[k];
        for (int k = 0; k < 8; ++k)
            feedback_[k] ^= s[k];
    }
}

void TCipher_Blowfish::CodeInit(TPAction action)
{
    if (!Initialized())
        throw ECipherException(ECipherException::ErrNotInitialized,
                               std::string(ClassName) + " is not initialized call Init() or InitKey() before.");
    Done();
}

void TCipher_Blowfish::CodeBuf(std::uint8_t* data, std::size_t size, TPAction action)
{
    // Other actions leave the data as it is.
    if (action == TPAction::paDecode)
        DecodeBuffer(data, size);
    else if (action == TPAction::paEncode)
        EncodeBuffer(data, size);
}

void TCipher_Blowfish::CodeDone(TPAction action)
{
    Done();
}

}  // namespace rq
