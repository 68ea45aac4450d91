// RIPEMD-256 hash: turns a key text into the 32 bytes of a cipher key.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rq {

class THash_RipeMD256 {
public:
    using Digest = std::array<std::uint8_t, 32>;
    static constexpr std::size_t DigestKeySize() { return 32; }

    THash_RipeMD256() { Init(); }
    ~THash_RipeMD256();
    void Init();
    void Calc(const std::uint8_t* data, std::size_t size);
    // Pads the message (0x80, zeros, bit count as 64-bit little endian) and fixes the digest.
    void Done();
    // The digest of the last Done, words little endian as the algorithm defines it.
    Digest& DigestKey() { return digest_; }

    static Digest Of(std::string_view bytes);

private:
    void Transform(const std::uint8_t* block);

    std::array<std::uint32_t, 8> h_{};
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
    Digest digest_{};
};

}  // namespace rq
