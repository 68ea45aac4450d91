// CredentialStore on the system's secret service through QtKeychain (Secret Service / KWallet on
// Linux, the Credential Manager on Windows, the Keychain on macOS). Without QtKeychain at build
// time, or when the service cannot be reached, nothing is stored: a secret then lives only in the
// memory of the running program and is never written in clear text anywhere.
#pragma once
#include <QString>
#include <optional>
#include <string>

#include "platform/CredentialStore.h"

namespace rq {

class QtCredentialStore : public CredentialStore {
public:
    // A job of the secret service that has not answered by then counts as failed.
    static constexpr int JobTimeoutMs = 10000;

    // service: the program's name, under which its secrets are filed.
    explicit QtCredentialStore(std::string service);

    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& secret) override;

private:
    QString service_;
};

}  // namespace rq
