/*
 * Wraps libsodium's password-hash string functions with the interactive limits, after a single
 * library initialisation. Hashing, verifying and the validity check all fail when that
 * initialisation failed.
 */
#include "database/password_hash.h"

#include <sodium.h>

namespace database {
namespace {

bool sodium_ready() {
    // A function-local static, so sodium_init runs once; a failed start is remembered and never
    // retried.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

std::optional<std::string> hash_password(std::string_view password) {
    char hash[crypto_pwhash_STRBYTES];
    if (!sodium_ready() || crypto_pwhash_str(hash, password.data(), password.size(),
                                             crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    // crypto_pwhash_str writes a zero-terminated string into the buffer, so this copy stops at
    // that zero.
    return std::string(hash);
}

bool password_matches(const std::string& stored, std::string_view entry) {
    // The library reads the stored text as a C string: one with a zero in it is no hash.
    if (!sodium_ready() || stored.find('\0') != std::string::npos)
        return false;
    return crypto_pwhash_str_verify(stored.c_str(), entry.data(), entry.size()) == 0;
}

bool is_password_hash(const std::string& stored) {
    // needs_rehash answers -1 only for a text that is no valid hash string; 0 and 1 are both
    // hashes a password can match.
    return sodium_ready() && stored.find('\0') == std::string::npos &&
           crypto_pwhash_str_needs_rehash(stored.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

int password_hash_size() {
    return crypto_pwhash_STRBYTES;
}

} // namespace database
