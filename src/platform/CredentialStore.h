// The platform's protected store for secrets (the version window's HTTP password).
#pragma once
#include <optional>
#include <string>

namespace rq {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The secret stored under key (UTF-8); nothing when there is none or the store cannot be reached.
    virtual std::optional<std::string> read(const std::string& key) = 0;
    // False when the secret could not be stored; it is then not kept anywhere else either.
    virtual bool write(const std::string& key, const std::string& secret) = 0;
};

}  // namespace rq
