// zelto.pkg_erro.mensagem_erro: turns the raw text of a database error into
// the message the user reads.
#include "Routines.h"

#include <cctype>
#include <map>
#include <optional>

namespace zelto::server {

namespace {

const std::map<int, const char*>& knownErrors() {
    // server/sql/mensagens_erro.txt, made into initializers at build time.
    static const std::map<int, const char*> messages = {
#include "MensagensErro.inc"
    };
    return messages;
}

struct OraError {
    int code;
    size_t textBegin; // after "ORA-nnnnn:"
};

// Every "ORA-nnnnn" in the text, in order.
std::vector<OraError> oraErrors(const std::string& raw) {
    std::vector<OraError> found;
    for (size_t at = raw.find("ORA-"); at != std::string::npos; at = raw.find("ORA-", at + 4)) {
        const size_t digits = at + 4;
        if (digits + 5 > raw.size())
            break;
        bool ok = true;
        int code = 0;
        for (size_t i = digits; i < digits + 5; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(raw[i]))) {
                ok = false;
                break;
            }
            code = code * 10 + (raw[i] - '0');
        }
        if (!ok)
            continue;
        size_t text = digits + 5;
        if (text < raw.size() && raw[text] == ':')
            ++text;
        found.push_back({code, text});
    }
    return found;
}

std::string trimmed(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

} // namespace

std::string mensagemErro(const std::string& raw) {
    const auto errors = oraErrors(raw);
    // The suite's own errors say what is wrong in their own words.
    for (const OraError& e : errors) {
        if (e.code < 20000 || e.code > 20999)
            continue;
        size_t end = raw.find('\n', e.textBegin);
        const size_t next = raw.find("ORA-", e.textBegin);
        if (next != std::string::npos && (end == std::string::npos || next < end))
            end = next;
        const std::string text = trimmed(raw.substr(
            e.textBegin, end == std::string::npos ? std::string::npos : end - e.textBegin));
        return text.empty() ? raw : text;
    }
    for (const OraError& e : errors) {
        const auto known = knownErrors().find(e.code);
        if (known != knownErrors().end())
            return known->second;
    }
    return raw;
}

} // namespace zelto::server
