/*
 * Codes whole texts with one Blowfish cipher, created on first use and kept for later keys.
 * Decoding undoes Base64 before deciphering, encoding enciphers first, and both go through
 * CodeStream, which restarts the chain for each text.
 */
#include "firmware-crypto/CipherManager.h"

#include <algorithm>

#include "firmware-crypto/EStringFormat.h"
#include "firmware-crypto/StringFormatMime64.h"

namespace rq {

TCipherManager::TCipherManager() = default;
TCipherManager::~TCipherManager() = default;

TCipher_Blowfish& TCipherManager::Cipher()
{
    if (!cipher_)
        cipher_ = std::make_unique<TCipher_Blowfish>();
    return *cipher_;
}

void TCipherManager::InitKey(std::string_view key, const std::uint8_t* iv)
{
    Cipher().InitKey(key, iv);
}

void TCipherManager::CodeStream(std::uint8_t* data, std::size_t size, TPAction action)
{
    auto& cipher = Cipher();
    cipher.CodeInit(action);
    // 10001 bytes go as 4096, 4096 and 1809. The chunk size is a multiple of 8, so only the last
    // piece can have a tail and the result equals that of a single call.
    for (std::size_t done = 0; done < size; done += CodeChunkSize)
        cipher.CodeBuf(data + done, std::min(CodeChunkSize, size - done), action);
    cipher.CodeDone(action);
}

std::string TCipherManager::DecodeString(std::string_view text)
{
    if (text.empty())
        return {};
    std::string bytes = TStringFormat_MIME64::ToStr(text);
    CodeStream(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), TPAction::paDecode);
    return bytes;
}

std::string TCipherManager::EncodeString(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    std::string work(bytes);
    CodeStream(reinterpret_cast<std::uint8_t*>(work.data()), work.size(), TPAction::paEncode);
    return TStringFormat_MIME64::StrTo(work);
}

}  // namespace rq
