#include "app/auth/common/secure_random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <stdexcept>

namespace lirva::app::auth {

namespace {

constexpr char kNonceAlphabet[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-._";
constexpr int kNonceAlphabetSize = sizeof(kNonceAlphabet) - 1;
// Bytes at or above this would make the first characters likelier.
constexpr int kNonceByteLimit = 256 - (256 % kNonceAlphabetSize);

// Fills `bytes` from the kernel's random source, which is what a TLS library
// seeds its own from; asking it directly keeps the library out of the start.
bool fillRandom(std::array<unsigned char, 64> &bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

QString SecureRandom::nonce(int length) {
    QString text;
    text.reserve(length);
    std::array<unsigned char, 64> bytes{};
    while (text.size() < length) {
        if (!fillRandom(bytes)) {
            throw std::runtime_error("the secure random source failed");
        }
        for (const unsigned char byte : bytes) {
            if (byte < kNonceByteLimit && text.size() < length) {
                text.append(QLatin1Char(kNonceAlphabet[byte % kNonceAlphabetSize]));
            }
        }
    }
    return text;
}

} // namespace lirva::app::auth
