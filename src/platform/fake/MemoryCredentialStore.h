// A CredentialStore held in memory, for tests; it can play an unreachable store.
#pragma once
#include <map>
#include <string>

#include "platform/CredentialStore.h"

namespace rq {

class MemoryCredentialStore : public CredentialStore {
public:
    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& secret) override;

    std::map<std::string, std::string> secrets;
    bool reachable = true;
    int reads = 0;
    int writes = 0;
};

}  // namespace rq
