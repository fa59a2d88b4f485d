/*
 * Makes the updater's yes-or-no decisions without touching the network or any updater state:
 * whether this copy may update itself, which of two versions is later, and whether a package is
 * signed by the expected key. Malformed input leads to a refusal or the lowest rank, not to an
 * exception. isEligible relies on the strict base64 decoder, and compareVersions on
 * isReadableVersion having excluded empty parts. The one thing kept between calls is the table of
 * crypto functions, filled on the first signature check that gets past the size test.
 */
#include "host/update/update_rules.h"

#include <QtCore/QStringList>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>

namespace lirva::host::update {

namespace {

bool isBase64Character(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
           c == QLatin1Char('/');
}

// The six bits a base64 character stands for.
int base64Value(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z') {
        return u - u'A';
    }
    if (u >= u'a' && u <= u'z') {
        return u - u'a' + 26;
    }
    if (u >= u'0' && u <= u'9') {
        return u - u'0' + 52;
    }
    // Everything that is not a letter, digit or plus counts as a slash here, so the caller must
    // have checked the character with isBase64Character.
    return u == u'+' ? 62 : 63;
}

constexpr qsizetype kMaxReadableVersionLength = 64;

bool isVersionCharacter(QChar c) {
    // Compares ASCII ranges instead of asking Qt for letters and digits, which would also let in
    // those of other scripts.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
           u == u'-' || u == u'+' || u == u'_';
}

bool isNumber(QStringView part) {
    // True for an empty part as well; compareVersions never passes one, because isReadableVersion
    // refuses it.
    return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Two parts of digits by their value, without converting (any length).
int compareNumbers(QStringView a, QStringView b) {
    const auto significant = [](QStringView digits) {
        qsizetype zeros = 0;
        // Stops one short of the end so that "000" keeps its last zero and equals "0".
        while (zeros + 1 < digits.size() && digits[zeros] == u'0') {
            ++zeros;
        }
        return digits.mid(zeros);
    };
    const QStringView x = significant(a);
    const QStringView y = significant(b);
    // Without leading zeros the longer number is the larger one: "010" becomes "10" and beats "9"
    // by length. At equal length the order of the characters is the order of the values.
    if (x.size() != y.size()) {
        return x.size() < y.size() ? -1 : 1;
    }
    const int order = x.compare(y);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int comparePart(QStringView a, QStringView b) {
    const bool aNumber = isNumber(a);
    const bool bNumber = isNumber(b);
    if (aNumber && bNumber) {
        return compareNumbers(a, b);
    }
    // Numbers form one block before all other parts. Comparing a mixed pair by characters would
    // put "1u" before "9" but after "10", while 9 is less than 10, and the order would run in a
    // circle.
    if (aNumber != bNumber) {
        return aNumber ? -1 : 1;
    }
    const int order = a.compare(b, Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

std::optional<QByteArray> decodeStrictBase64(const QString &text) {
    if (text.isEmpty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('=')) {
            ++padding;
            continue;
        }
        // Data after padding, or a character outside the alphabet.
        if (padding > 0 || !isBase64Character(c)) {
            return std::nullopt;
        }
    }
    // Counted over the whole text, so "====" gets through the loop and is stopped here. With at
    // most two signs in four or more characters, the index used below is always valid.
    if (padding > 2) {
        return std::nullopt;
    }
    // The last character before the padding carries bits past the end of
    // the data: 4 of them before "==", 2 before "=". A text with any of them
    // set is another spelling of the same bytes, and there is only one.
    if (padding > 0) {
        const int unusedBits = padding == 2 ? 4 : 2;
        // In "QR==" the last character is R, 17 or binary 010001; the mask for four bits is 15,
        // and 17 & 15 is 1, so it is refused. Q is 16, and 16 & 15 is 0.
        const int last = base64Value(text.at(text.size() - padding - 1));
        if ((last & ((1 << unusedBits) - 1)) != 0) {
            return std::nullopt;
        }
    }
    // The conversion loses nothing, as the loop has left only ASCII characters.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return decoded.decoded;
}

bool isEligible(const QVariantMap &info, bool hasStoreReceipt, const QString &expectedFeedUrl) {
    if (hasStoreReceipt || info.isEmpty()) {
        return false;
    }
    const QVariant key = info.value(QString::fromLatin1(kPublicKeyKey));
    // The type is tested because toString would also turn a number or other value into text.
    if (key.typeId() != QMetaType::QString) {
        return false;
    }
    const auto decoded = decodeStrictBase64(key.toString());
    // Text of the right form can still decode to the wrong length; 32 bytes take 44 characters,
    // the last of them "=".
    if (!decoded || decoded->size() != 32) {
        return false;
    }
    const QVariant feed = info.value(QString::fromLatin1(kFeedUrlKey));
    // An empty expected address disables updating, even when the configured one is empty too.
    return feed.typeId() == QMetaType::QString && !expectedFeedUrl.isEmpty() &&
           feed.toString() == expectedFeedUrl;
}

bool isReadableVersion(const QString &text) {
    if (text.isEmpty() || text.size() > kMaxReadableVersionLength) {
        return false;
    }
    qsizetype partLength = 0;
    for (const QChar c : text) {
        if (c == u'.') {
            // Catches a leading dot and two dots in a row; a trailing dot leaves the length at
            // zero and fails at the return.
            if (partLength == 0) {
                return false;
            }
            partLength = 0;
        } else if (isVersionCharacter(c)) {
            ++partLength;
        } else {
            return false;
        }
    }
    return partLength > 0;
}

int compareVersions(const QString &left, const QString &right) {
    const bool leftReadable = isReadableVersion(left);
    const bool rightReadable = isReadableVersion(right);
    if (!leftReadable || !rightReadable) {
        // Two unreadable versions are equal to each other, which keeps the order consistent when
        // several occur.
        return leftReadable == rightReadable ? 0 : (leftReadable ? 1 : -1);
    }
    const QList<QStringView> a = QStringView(left).split(u'.');
    const QList<QStringView> b = QStringView(right).split(u'.');
    const QStringView zero(u"0");
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QStringView x = i < a.size() ? a.at(i) : zero;
        const QStringView y = i < b.size() ? b.at(i) : zero;
        if (const int order = comparePart(x, y); order != 0) {
            return order;
        }
    }
    return 0;
}

namespace {

// The crypto library is loaded when the first package is checked, not at
// start: linked, it cost every start its relocations (a few thousand symbol
// lookups) and about 1.4 MB resident, for a check that runs only when an
// update is found. Without it every check fails, as a bad signature does.
struct CryptoLibrary {
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;

    // All or nothing: one function that cannot be found makes the whole library count as absent,
    // so verifyEd25519 needs no test before each call.
    [[nodiscard]] bool loaded() const {
        return newRawPublicKey != nullptr && freeKey != nullptr && newContext != nullptr &&
               freeContext != nullptr && verifyInit != nullptr && verify != nullptr;
    }
};

// Two steps are needed because # does not expand its argument. Used directly, it would yield the
// macro's name instead of its number.
#define LIRVA_UPDATE_STRINGIFY_(x) #x
#define LIRVA_UPDATE_STRINGIFY(x) LIRVA_UPDATE_STRINGIFY_(x)

template <typename Function>
void resolveCrypto(void *handle, const char *name, Function &target) {
    target = reinterpret_cast<Function>(dlsym(handle, name));
}

// Loaded once and kept for the life of the process; the library's own
// initialisation is thread-safe, and so is this static's.
const CryptoLibrary &cryptoLibrary() {
    static const CryptoLibrary library = [] {
        CryptoLibrary found;
        // The major version this was compiled against names the library's
        // soname ("libcrypto.so.3").
        void *handle = dlopen("libcrypto.so." LIRVA_UPDATE_STRINGIFY(OPENSSL_VERSION_MAJOR),
                              RTLD_NOW | RTLD_LOCAL);
        // The empty table is kept by the static like a full one, so a failed load is not tried
        // again in this process.
        if (handle == nullptr) {
            return found;
        }
        resolveCrypto(handle, "EVP_PKEY_new_raw_public_key", found.newRawPublicKey);
        resolveCrypto(handle, "EVP_PKEY_free", found.freeKey);
        resolveCrypto(handle, "EVP_MD_CTX_new", found.newContext);
        resolveCrypto(handle, "EVP_MD_CTX_free", found.freeContext);
        resolveCrypto(handle, "EVP_DigestVerifyInit", found.verifyInit);
        resolveCrypto(handle, "EVP_DigestVerify", found.verify);
        // The handle is deliberately left open: closing it could unload the code these pointers
        // refer to.
        return found;
    }();
    return library;
}

#undef LIRVA_UPDATE_STRINGIFY
#undef LIRVA_UPDATE_STRINGIFY_

} // namespace

bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message,
                   const QByteArray &signature) {
    if (publicKey.size() != 32 || signature.size() != 64) {
        return false;
    }
    const CryptoLibrary &crypto = cryptoLibrary();
    if (!crypto.loaded()) {
        return false;
    }
    // The resolved free functions serve as deleters. The context is declared after the key and is
    // therefore released first.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        crypto.newRawPublicKey(EVP_PKEY_ED25519, nullptr,
                               reinterpret_cast<const unsigned char *>(publicKey.constData()),
                               static_cast<size_t>(publicKey.size())),
        crypto.freeKey);
    if (!key) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(crypto.newContext(),
                                                                          crypto.freeContext);
    // The digest argument has to be null, because Ed25519 does its own hashing and OpenSSL rejects
    // a digest given here.
    if (!context || crypto.verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Only 1 means a valid signature. Zero is a mismatch and other values are errors, so a plain
    // truth test would accept some failures.
    return crypto.verify(context.get(),
                         reinterpret_cast<const unsigned char *>(signature.constData()),
                         static_cast<size_t>(signature.size()),
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         static_cast<size_t>(message.size())) == 1;
}

} // namespace lirva::host::update
