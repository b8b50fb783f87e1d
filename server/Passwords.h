#pragma once
// Stored secrets: libsodium crypto_pwhash_str hashes, and the setting that
// gives the demo databases their passwords. No password is built in.
#include <QString>

#include <optional>
#include <string>

namespace zelto::server {

enum class HashStrength {
    Interactive, // what a login should cost (libsodium's interactive limits)
    Minimal      // the library's minimum, for fixtures that hash many times
};

// A crypto_pwhash_str hash of the password. Throws std::runtime_error when
// libsodium cannot hash (out of memory).
std::string hashPassword(const QString& password,
                         HashStrength strength = HashStrength::Interactive);

// True when the password matches the stored hash; false for an empty or
// malformed hash.
bool verifyPassword(const std::string& hash, const QString& password);

// The passwords of the demo databases' users and of the application role.
struct DemoPasswords {
    QString user;
    QString role;
};

// Where the demo passwords come from, first found wins:
//  1. the environment variables ZELTO_DEMO_PASSWORD and ZELTO_DEMO_ROLE_PASSWORD
//     (the role password defaults to the user password when only that is set);
//  2. the file named by ZELTO_DEMO_PASSWORD_FILE, or else
//     $XDG_CONFIG_HOME/zelto/demo-passwords (~/.config/zelto/demo-passwords),
//     with the lines "user=..." and "role=...". The file must belong to the
//     current user and be readable by its owner only.
// With neither, and when createIfMissing is true, the default file is made
// (mode 0600) with fresh random passwords. Throws std::runtime_error with a
// message that never contains a password.
DemoPasswords demoPasswords(bool createIfMissing, QString* source = nullptr);

// The default file of the demo passwords.
QString defaultDemoPasswordFile();

} // namespace zelto::server
