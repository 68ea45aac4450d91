/*
 * Enciphers and deciphers 8-byte blocks in place and builds the key schedule for both. Init fills
 * P_ and S_ by running EncodeHalves on the half-finished schedule; the coding methods only read
 * them, so Init has to come first. DecodeBlocks splits longer runs between DecodeFour and Decode.
 */
#include "firmware-crypto/Blowfish.h"

#include <cstring>

#include "firmware-crypto/BlowfishTables.h"

namespace rq {

namespace {
std::uint32_t LoadBig(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
void StoreBig(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}
}  // namespace

void Blowfish::EncodeHalves(std::uint32_t& l, std::uint32_t& r) const
{
    std::uint32_t a = l, b = r;
    // Each pass does two of the 16 rounds with a and b in exchanged roles, which saves swapping
    // them after every round.
    for (int i = 0; i < 16; i += 2) {
        a ^= P_[i];
        b ^= F(a);
        b ^= P_[i + 1];
        a ^= F(b);
    }
    a ^= P_[16];
    b ^= P_[17];
    // The halves leave crossed over, which lets Decode run the same steps with P_ read backwards.
    l = b;
    r = a;
}

void Blowfish::Encode(std::uint8_t* block) const
{
    std::uint32_t l = LoadBig(block), r = LoadBig(block + 4);
    EncodeHalves(l, r);
    StoreBig(block, l);
    StoreBig(block + 4, r);
}

void Blowfish::Decode(std::uint8_t* block) const
{
    std::uint32_t a = LoadBig(block), b = LoadBig(block + 4);
    for (int i = 17; i > 1; i -= 2) {
        a ^= P_[i];
        b ^= F(a);
        b ^= P_[i - 1];
        a ^= F(b);
    }
    a ^= P_[1];
    b ^= P_[0];
    StoreBig(block, b);
    StoreBig(block + 4, a);
}

void Blowfish::DecodeFour(std::uint8_t* data) const
{
    // Four independent blocks written out one by one, so that the compiler keeps them in registers.
    std::uint32_t a0 = LoadBig(data), b0 = LoadBig(data + 4);
    std::uint32_t a1 = LoadBig(data + 8), b1 = LoadBig(data + 12);
    std::uint32_t a2 = LoadBig(data + 16), b2 = LoadBig(data + 20);
    std::uint32_t a3 = LoadBig(data + 24), b3 = LoadBig(data + 28);
    for (int i = 17; i > 1; i -= 2) {
        const std::uint32_t p = P_[i], q = P_[i - 1];
        a0 ^= p;
        a1 ^= p;
        a2 ^= p;
        a3 ^= p;
        // F and the next P_ word go in together, equal to two separate steps in Decode.
        b0 ^= F(a0) ^ q;
        b1 ^= F(a1) ^ q;
        b2 ^= F(a2) ^ q;
        b3 ^= F(a3) ^ q;
        a0 ^= F(b0);
        a1 ^= F(b1);
        a2 ^= F(b2);
        a3 ^= F(b3);
    }
    StoreBig(data, b0 ^ P_[0]);
    StoreBig(data + 4, a0 ^ P_[1]);
    StoreBig(data + 8, b1 ^ P_[0]);
    StoreBig(data + 12, a1 ^ P_[1]);
    StoreBig(data + 16, b2 ^ P_[0]);
    StoreBig(data + 20, a2 ^ P_[1]);
    StoreBig(data + 24, b3 ^ P_[0]);
    StoreBig(data + 28, a3 ^ P_[1]);
}

void Blowfish::DecodeBlocks(std::uint8_t* data, std::size_t count) const
{
    // Each block is a chain of dependent table look-ups; four at once keep the processor busy.
    for (; count >= 4; count -= 4, data += 4 * BlockSize)
        DecodeFour(data);
    // Takes the 0 to 3 blocks left over: a count of 11 makes two groups of four and three single
    // blocks.
    for (; count > 0; --count, data += BlockSize)
        Decode(data);
}

void Blowfish::Init(const std::uint8_t* key, std::size_t size)
{
    if (size > MaxKeySize)
        size = MaxKeySize;
    P_ = BlowfishInitialP;
    S_ = BlowfishInitialS;
    // An empty key keeps the start values and is never read; the test also keeps % size from
    // dividing by zero.
    if (size > 0) {
        std::size_t k = 0;
        for (auto& p : P_) {
            std::uint32_t word = 0;
            for (int j = 0; j < 4; ++j) {
                word = (word << 8) | key[k];
                // The key repeats until all 18 words are covered: a 3-byte key gives bytes 0 1 2
                // 0, then 1 2 0 1, and a 56-byte key starts over at the 15th word.
                k = (k + 1) % size;
            }
            p ^= word;
        }
    }
    // 9 encryptions for the P-array and 512 for the S-boxes, each feeding the next.
    std::uint32_t l = 0, r = 0;
    for (std::size_t i = 0; i < P_.size(); i += 2) {
        EncodeHalves(l, r);
        P_[i] = l;
        P_[i + 1] = r;
    }
    for (auto& box : S_)
        for (std::size_t i = 0; i < box.size(); i += 2) {
            EncodeHalves(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
}

void Blowfish::Wipe(std::uint8_t value)
{
    std::memset(P_.data(), value, sizeof(P_));
    std::memset(S_.data(), value, sizeof(S_));
}

}  // namespace rq
