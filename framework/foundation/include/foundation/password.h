// Passwords kept by the programs (a strategy's viewing password): never in
// clear, only in a salted one-way form that names its method and carries its
// salt, "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so a stored value
// can be told from a newly typed text and checked against one.
#pragma once

#include <string>

// The protected form of `password` (a fresh random salt each call); "" for "".
std::string Password_Protect(const std::string& password);
// True when `text` has the shape of a protected form (method, a whole number
// of iterations, hex salt and hash).
bool Password_IsProtected(const std::string& text);
// True when `password` is the one `stored` was made from.
bool Password_Matches(const std::string& password, const std::string& stored);
