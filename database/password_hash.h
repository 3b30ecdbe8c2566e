#pragma once

#include <optional>
#include <string>
#include <string_view>

// Passwords are kept only as Argon2id hash strings (libsodium, interactive limits), never in
// the clear.

namespace database {

// The hash string of the password; nullopt when the hashing fails (out of memory).
std::optional<std::string> hash_password(std::string_view password);

// True when the entry is the password that `stored` is the hash string of. A stored text that
// is no hash string matches nothing, not even itself.
bool password_matches(const std::string& stored, std::string_view entry);

// True when the stored text is a hash string that a password can match.
bool is_password_hash(const std::string& stored);

// The longest hash string, terminating zero included: the size of a field that holds one.
int password_hash_size();

} // namespace database
