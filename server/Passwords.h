#pragma once
// Stored secrets: libsodium crypto_pwhash_str hashes, and the setting that
// gives the demo databases their passwords. No password is built in.
#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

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

// Overwrites the characters of a secret and empties the string. A buffer
// still shared with another string is left to that string: wiping it here
// would change the other holder's value under its feet.
void wipeSecret(QString& secret);
void wipeSecret(QByteArray& secret);

// Wipes the secrets it watches when it goes out of scope, on every path out.
class WipeOnExit {
public:
    WipeOnExit(std::initializer_list<QString*> secrets) : secrets_(secrets) {}
    ~WipeOnExit() {
        for (QString* s : secrets_)
            wipeSecret(*s);
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::vector<QString*> secrets_;
};

// The passwords of the demo databases' users and of the application role,
// wiped when the last copy goes.
struct DemoPasswords {
    QString user;
    QString role;
    ~DemoPasswords() {
        wipeSecret(user);
        wipeSecret(role);
    }
};

// Where the demo passwords come from, first found wins:
//  1. the environment variables ZELTO_DEMO_PASSWORD and ZELTO_DEMO_ROLE_PASSWORD
//     (the role password defaults to the user password when only that is set);
//  2. the file named by ZELTO_DEMO_PASSWORD_FILE, or else
//     $XDG_CONFIG_HOME/zelto/demo-passwords (~/.config/zelto/demo-passwords),
//     with the lines "user=..." and "role=...". The file must belong to the
//     current user and be readable by its owner only, in a folder that no
//     other user can change (owned by the user or root, writable by others
//     only with the sticky bit, as /tmp).
// With neither, and when createIfMissing is true, the file is made (mode
// 0600) with fresh random passwords; the folders that have to be made for it
// are made 0700, and a folder that already exists is left as it is (an unsafe
// one is refused). Throws std::runtime_error with a message that never
// contains a password.
DemoPasswords demoPasswords(bool createIfMissing, QString* source = nullptr);

// The default file of the demo passwords.
QString defaultDemoPasswordFile();

} // namespace zelto::server
