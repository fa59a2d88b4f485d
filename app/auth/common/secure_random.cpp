#include "app/auth/common/secure_random.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace lirva::app::auth {

namespace {

constexpr char kNonceAlphabet[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-._";
constexpr int kNonceAlphabetSize = sizeof(kNonceAlphabet) - 1;
// Bytes at or above this would make the first characters likelier.
constexpr int kNonceByteLimit = 256 - (256 % kNonceAlphabetSize);

} // namespace

QString SecureRandom::nonce(int length) {
    QString text;
    text.reserve(length);
    std::array<unsigned char, 64> bytes{};
    while (text.size() < length) {
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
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
