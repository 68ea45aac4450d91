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
} // namespace

void Blowfish::EncodeHalves(std::uint32_t& l, std::uint32_t& r) const
{
    std::uint32_t a = l, b = r;
    for (int i = 0; i < 16; i += 2) {
        a ^= P_[i];
        b ^= F(a);
        b ^= P_[i + 1];
        a ^= F(b);
    }
    a ^= P_[16];
    b ^= P_[17];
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

void Blowfish::Init(const std::uint8_t* key, std::size_t size)
{
    if (size > MaxKeySize)
        size = MaxKeySize;
    P_ = BlowfishInitialP;
    S_ = BlowfishInitialS;
    if (size > 0) {
        std::size_t k = 0;
        for (auto& p : P_) {
            std::uint32_t word = 0;
            for (int j = 0; j < 4; ++j) {
                word = (word << 8) | key[k];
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

} // namespace rq
