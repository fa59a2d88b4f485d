#pragma once

#include <QtCore/QString>

namespace lirva::app::auth {

// Texts that nobody can guess, from the operating system's secure random
// source (never a seeded generator).
class SecureRandom {
public:
    // `length` characters of letters, digits, "-", "." and "_", each equally
    // likely. Throws std::runtime_error when the random source fails.
    [[nodiscard]] static QString nonce(int length = 32);
};

} // namespace lirva::app::auth
