/*
 * Keeps secrets in a map and counts calls, including those that fail because the store is set
 * unreachable.
 */
#include "platform/fake/MemoryCredentialStore.h"

namespace rq {

std::optional<std::string> MemoryCredentialStore::read(const std::string& key)
{
    ++reads;
    if (!reachable)
        return std::nullopt;
    // Looked up with find(), so reading a missing key adds no entry.
    const auto it = secrets.find(key);
    if (it == secrets.end())
        return std::nullopt;
    return it->second;
}

bool MemoryCredentialStore::write(const std::string& key, const std::string& secret)
{
    ++writes;
    if (!reachable)
        return false;
    secrets[key] = secret;
    return true;
}

}  // namespace rq
