/*
 * Computes a RIPEMD-256 digest from bytes that may arrive in pieces. Calc passes full 64-byte
 * blocks to Transform, which updates the eight words of h_, and keeps the rest in buffer_. Done
 * pads that rest, writes the digest and calls Init, so the object can take another message while
 * the digest stays readable.
 */
#include "firmware-crypto/RipeMD256.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace rq {

namespace {
constexpr std::uint32_t Rol(std::uint32_t x, unsigned s)
{
    // s must be 1 to 31, since a shift by 32 is undefined; the rotation tables hold 5 to 15.
    return (x << s) | (x >> (32 - s));
}

// Message word order and rotation amounts of the left and the right line, 4 rounds of 16 steps each.
constexpr std::uint8_t RL[64] = {0,  1,  2,  3,  4, 5, 6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 7,  4, 13, 1, 10, 6,
                                 15, 3,  12, 0,  9, 5, 2,  14, 11, 8, 3,  10, 14, 4,  9,  15, 8,  1, 2,  7, 0,  6,
                                 13, 11, 5,  12, 1, 9, 11, 10, 0,  8, 12, 4,  13, 3,  7,  15, 14, 5, 6,  2};
constexpr std::uint8_t RR[64] = {5,  14, 7,  0,  9, 2,  11, 4, 13, 6,  15, 8, 1, 10, 3, 12, 6, 11, 3,  7, 0,  13,
                                 5,  10, 14, 15, 8, 12, 4,  9, 1,  2,  15, 5, 1, 3,  7, 14, 6, 9,  11, 8, 12, 2,
                                 10, 0,  4,  13, 8, 6,  4,  1, 3,  11, 15, 0, 5, 12, 2, 13, 9, 7,  10, 14};
constexpr std::uint8_t SL[64] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6, 7,  9,  8, 7,  6,  8,  13, 11, 9,
                                 7,  15, 7,  12, 15, 9,  11, 7,  13, 12, 11, 13, 6, 7,  14, 9, 13, 15, 14, 8,  13, 6,
                                 5,  12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9, 14, 5,  6, 8,  6,  5,  12};
constexpr std::uint8_t SR[64] = {8,  9,  9, 11, 13, 15, 15, 5,  7,  7,  8, 11, 14, 14, 12, 6, 9,  13, 15, 7,  12, 8,
                                 9,  11, 7, 7,  12, 7,  6,  15, 13, 11, 9, 7,  15, 11, 8,  6, 6,  14, 12, 13, 5,  14,
                                 13, 13, 7, 5,  15, 5,  8,  11, 14, 14, 6, 14, 6,  9,  12, 9, 12, 5,  15, 8};
// One constant per round; the left line adds zero in its first round, the right line in its last.
constexpr std::uint32_t KL[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
constexpr std::uint32_t KR[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};

constexpr std::uint32_t Fn(int round, std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    switch (round) {
    case 0:
        return x ^ y ^ z;
    case 1:
        // A bitwise choice: where x has a 1 the bit comes from y, otherwise from z. In the last
        // case z chooses between x and y.
        return (x & y) | (~x & z);
    case 2:
        return (x | ~y) ^ z;
    default:
        return (x & z) | (y & ~z);
    }
}
}  // namespace

THash_RipeMD256::~THash_RipeMD256()
{
    digest_.fill(0);
    buffer_.fill(0);
    h_.fill(0);
}

void THash_RipeMD256::Init()
{
    h_ = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567};
    buffered_ = 0;
    length_ = 0;
}

void THash_RipeMD256::Transform(const std::uint8_t* block)
{
    std::uint32_t x[16];
    // Words are read with the lowest byte first, whatever the machine's own byte order.
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(block[4 * i]) | (std::uint32_t(block[4 * i + 1]) << 8) |
               (std::uint32_t(block[4 * i + 2]) << 16) | (std::uint32_t(block[4 * i + 3]) << 24);
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3];
    std::uint32_t a2 = h_[4], b2 = h_[5], c2 = h_[6], d2 = h_[7];
    for (int round = 0; round < 4; ++round) {
        for (int j = round * 16; j < round * 16 + 16; ++j) {
            std::uint32_t t = Rol(a + Fn(round, b, c, d) + x[RL[j]] + KL[round], SL[j]);
            a = d;
            d = c;
            c = b;
            b = t;
            // The right line uses the four functions in reverse order, so round 0 takes Fn(3)
            // while the left line takes Fn(0).
            t = Rol(a2 + Fn(3 - round, b2, c2, d2) + x[RR[j]] + KR[round], SR[j]);
            a2 = d2;
            d2 = c2;
            c2 = b2;
            b2 = t;
        }
        // After each round the two lines exchange one register: A, then B, then C, then D.
        switch (round) {
        case 0:
            std::swap(a, a2);
            break;
        case 1:
            std::swap(b, b2);
            break;
        case 2:
            std::swap(c, c2);
            break;
        default:
            std::swap(d, d2);
            break;
        }
    }
    // Each line is added to its own half of the state. The halves are not mixed here, only by the
    // register exchanges above.
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += a2;
    h_[5] += b2;
    h_[6] += c2;
    h_[7] += d2;
}

void THash_RipeMD256::Calc(const std::uint8_t* data, std::size_t size)
{
    length_ += size;
    // Earlier bytes go first. With 10 buffered and 100 arriving, 54 complete the block and 46 are
    // left to be buffered.
    if (buffered_ > 0) {
        std::size_t take = std::min(size, buffer_.size() - buffered_);
        std::memcpy(buffer_.data() + buffered_, data, take);
        buffered_ += take;
        data += take;
        size -= take;
        if (buffered_ < buffer_.size())
            return;
        Transform(buffer_.data());
        buffered_ = 0;
    }
    // Full blocks are hashed straight from the caller's memory, without a copy.
    for (; size >= 64; data += 64, size -= 64)
        Transform(data);
    if (size > 0) {
        std::memcpy(buffer_.data(), data, size);
        // Stays below 64 between calls, so Done has room for its marker byte.
        buffered_ = size;
    }
}

void THash_RipeMD256::Done()
{
    const std::uint64_t bits = length_ * 8;
    buffer_[buffered_++] = 0x80;
    // The last 8 bytes of the final block belong to the length. A rest of 55 bytes plus the marker
    // just fits; a rest of 56 needs a second block.
    if (buffered_ > 56) {
        std::memset(buffer_.data() + buffered_, 0, 64 - buffered_);
        Transform(buffer_.data());
        buffered_ = 0;
    }
    std::memset(buffer_.data() + buffered_, 0, 56 - buffered_);
    // The length in bits, lowest byte first: 55 bytes are 440 bits, stored as B8 01 and six zeros.
    for (int i = 0; i < 8; ++i)
        buffer_[56 + i] = std::uint8_t(bits >> (8 * i));
    Transform(buffer_.data());
    // The digest uses the same byte order, so a word 0x67452301 comes out as 01 23 45 67.
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k)
            digest_[4 * i + k] = std::uint8_t(h_[i] >> (8 * k));
    Init();
}

THash_RipeMD256::Digest THash_RipeMD256::Of(std::string_view bytes)
{
    THash_RipeMD256 hash;
    hash.Calc(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    hash.Done();
    return hash.DigestKey();
}

}  // namespace rq
