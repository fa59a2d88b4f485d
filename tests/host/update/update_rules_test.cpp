/*
 * Checks the rules that decide whether this build may update itself and what it accepts:
 * eligibility, strict base64, the order of versions and Ed25519 signatures. The table tests walk
 * their rows and print the row's name or input on a mismatch, so a new case is usually one more
 * row. The small helpers at the top build the property maps for the eligibility tests, and a key
 * pair type signs for the signature test. The tests share only constants and helpers, so they can
 * run in any order.
 */
#include "host/update/update_rules.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <optional>

namespace lirva::host::update {
namespace {

const QString kUpdateFeed = QStringLiteral("https://updates.lirva.example/appcast.xml");

// Gives the base64 text of a key of that many bytes. 31, 32 and 33 bytes all encode to 44
// characters (ending in "==", "=" and no padding), so the key31 and key33 rows can only be told
// from a good key by decoding them.
QString keyOfLength(int bytes) {
    return QString::fromLatin1(QByteArray(bytes, '\x5a').toBase64());
}

// An invalid QVariant leaves its entry out of the map altogether, which is how the rows for a
// missing key or feed differ from those with a wrong value.
QVariantMap updateInfo(QVariant key, QVariant feed) {
    QVariantMap info;
    if (key.isValid()) {
        info.insert(QStringLiteral("SUPublicEDKey"), key);
    }
    if (feed.isValid()) {
        info.insert(QStringLiteral("SUFeedURL"), feed);
    }
    return info;
}

TEST(UpdateEligibility, Table) {
    struct Case {
        const char *name;
        QVariantMap info;
        bool receipt;
        bool eligible;
    };
    // Apart from "empty", each refused row changes one thing in the "valid" row, so a failure
    // points at one rule. The feed must match to the character: a trailing slash or another letter
    // case is enough to refuse it. The raw QByteArray has the right 32 bytes but is not base64
    // text.
    const Case cases[] = {
        {"valid", updateInfo(keyOfLength(32), kUpdateFeed), false, true},
        {"storeReceipt", updateInfo(keyOfLength(32), kUpdateFeed), true, false},
        {"empty", QVariantMap(), false, false},
        {"key31", updateInfo(keyOfLength(31), kUpdateFeed), false, false},
        {"key33", updateInfo(keyOfLength(33), kUpdateFeed), false, false},
        {"keyBadBase64", updateInfo(QStringLiteral("not base64!"), kUpdateFeed), false, false},
        {"keyUnpadded", updateInfo(keyOfLength(32).remove(QLatin1Char('=')), kUpdateFeed), false,
         false},
        {"keyNotText", updateInfo(QByteArray(32, 'a'), kUpdateFeed), false, false},
        {"keyMissing", updateInfo(QVariant(), kUpdateFeed), false, false},
        {"feedTrailingSlash", updateInfo(keyOfLength(32), kUpdateFeed + QLatin1Char('/')), false,
         false},
        {"feedLetterCase", updateInfo(keyOfLength(32), kUpdateFeed.toUpper()), false, false},
        {"feedMissing", updateInfo(keyOfLength(32), QVariant()), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isEligible(c.info, c.receipt, kUpdateFeed), c.eligible) << c.name;
    }
}

// Only the one canonical spelling of some bytes is read: the bits a padded
// last group leaves unused must be zero.
TEST(UpdateBase64, ReadsOnlyTheCanonicalSpelling) {
    struct Case {
        const char *text;
        std::optional<QByteArray> bytes;
    };
    // In "QQ==" the second Q is 010000: two bits finish the byte of "A" and the last four are
    // unused and zero. R (010001) and X (010111) give the same byte but set unused bits, so they
    // are refused. In "QUI=" the I (001000) leaves two unused bits, which J and L set. "QQ-_" uses
    // the URL-safe alphabet, which is not read either.
    const Case cases[] = {
        {"QQ==", QByteArray("A")},   {"QR==", std::nullopt},     {"QX==", std::nullopt},
        {"QUI=", QByteArray("AB")},  {"QUJ=", std::nullopt},     {"QUL=", std::nullopt},
        {"QUJD", QByteArray("ABC")}, {"QQ=", std::nullopt},      {"QQ===", std::nullopt},
        {"Q===", std::nullopt},      {"QQ==QQ==", std::nullopt}, {"QQ-_", std::nullopt},
        {" QQ==", std::nullopt},     {"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(decodeStrictBase64(QString::fromLatin1(c.text)), c.bytes) << c.text;
    }
}

TEST(UpdateEligibility, AKeyInANonCanonicalSpellingIsRefused) {
    // 32 bytes end in one byte of data and "=": the character before it
    // carries two unused bits.
    const QString key = keyOfLength(32);
    ASSERT_TRUE(key.endsWith(QLatin1Char('=')));
    EXPECT_TRUE(isEligible(updateInfo(key, kUpdateFeed), false, kUpdateFeed));
    QString other = key;
    // The last character before the single "=": index 42 of 44.
    const qsizetype last = key.size() - 2;
    // The key ends in "Wlo=". Going from "o" (101000) to "p" (101001) changes only an unused bit.
    other[last] = QChar(key.at(last).unicode() + 1);
    // Qt's lenient decoder drops the unused bits and yields the same key, so the refusal below can
    // only come from the spelling.
    EXPECT_EQ(QByteArray::fromBase64(other.toLatin1()), QByteArray::fromBase64(key.toLatin1()));
    EXPECT_FALSE(isEligible(updateInfo(other, kUpdateFeed), false, kUpdateFeed));
}

TEST(UpdateVersions, CompareDottedVersions) {
    struct Case {
        const char *left;
        const char *right;
        int order;
    };
    // The order is compared with exactly -1, 0 or 1, so a result of another size fails even if its
    // sign is right. Missing parts count as zero ("1.2" equals "1.2.0") and leading zeros do not
    // matter. In "2.0-beta" the second part is "0-beta", not a number, so it beats the 0 of
    // "2.0.5" before the 5 is looked at. The long digit strings exceed 64 bits, so parts cannot be
    // compared as machine integers.
    const Case cases[] = {{"1.10.0", "1.9.9", 1},
                          {"1.2", "1.2.0", 0},
                          {"2.0", "10.0", -1},
                          {"1.2.1", "1.2", 1},
                          {"3", "3", 0},
                          {"1.0b", "1.0a", 1},
                          // A part that is not a number comes after every number.
                          {"1u", "10", 1},
                          {"1u", "9", 1},
                          {"10", "9", 1},
                          {"2.0-beta", "2.0.5", 1},
                          {"01.2", "1.2", 0},
                          {"123456789012345678901234567890", "99999999999999999999", 1},
                          // One that cannot be read comes before every readable one.
                          {"1..2", "0", -1},
                          {"", "0", -1},
                          {"1.", "1..2", 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.left), QString::fromLatin1(c.right)),
                  c.order)
            << c.left << " vs " << c.right;
    }
}

TEST(UpdateVersions, ReadableVersions) {
    struct Case {
        QString text;
        bool readable;
    };
    // The two rows of nines mark the length limit: 64 characters are read, 65 are not. Every part
    // between dots needs at least one character, and letters outside ASCII are refused.
    const Case cases[] = {
        {QStringLiteral("1.10.2"), true},       {QStringLiteral("2.0-beta+7_x"), true},
        {QStringLiteral("1u"), true},           {QString(64, QLatin1Char('9')), true},
        {QString(65, QLatin1Char('9')), false}, {QString(), false},
        {QStringLiteral("1..2"), false},        {QStringLiteral(".1"), false},
        {QStringLiteral("1."), false},          {QStringLiteral("1 2"), false},
        {QStringLiteral("1/2"), false},         {QStringLiteral("1.\u00e9"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isReadableVersion(c.text), c.readable) << c.text.toStdString();
    }
}

// Sorting and picking the greatest are only sound over a strict weak order:
// checked over every pair and triple of a mixed set.
TEST(UpdateVersions, TheOrderIsAStrictWeakOrder) {
    // Mixes numbers, text parts, equal spellings such as "1", "1.0" and "01", and unreadable
    // versions. "10", "9" and "1u" are the classic trap: comparing numbers as numbers but anything
    // else as text would give 9 < 10 < 1u < 9, a cycle.
    const QStringList versions{
        QStringLiteral("10"),
        QStringLiteral("9"),
        QStringLiteral("1u"),
        QStringLiteral("1"),
        QStringLiteral("1.0"),
        QStringLiteral("01"),
        QStringLiteral("1.0a"),
        QStringLiteral("1.0b"),
        QStringLiteral("1.0.1"),
        QStringLiteral("1.A"),
        QStringLiteral("2.0-beta"),
        QStringLiteral("2.0.5"),
        QStringLiteral("1u.0"),
        QStringLiteral("u"),
        QStringLiteral("0"),
        QStringLiteral("1..2"),
        QString(),
        QStringLiteral("99999999999999999999"),
    };
    const auto less = [](const QString &a, const QString &b) { return compareVersions(a, b) < 0; };
    for (const QString &a : versions) {
        EXPECT_FALSE(less(a, a)) << a.toStdString();
        for (const QString &b : versions) {
            // Swapping the arguments must exactly negate the result, which also makes two
            // equivalent versions equal both ways round.
            EXPECT_EQ(compareVersions(a, b), -compareVersions(b, a))
                << a.toStdString() << " vs " << b.toStdString();
            for (const QString &c : versions) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c))
                        << a.toStdString() << " < " << b.toStdString() << " < " << c.toStdString();
                }
                // Equivalence has to carry over too: from "1" ~ "1.0" and "1.0" ~ "01" it must
                // follow that "1" ~ "01".
                const bool abEquivalent = !less(a, b) && !less(b, a);
                const bool bcEquivalent = !less(b, c) && !less(c, b);
                if (abEquivalent && bcEquivalent) {
                    EXPECT_EQ(compareVersions(a, c), 0)
                        << a.toStdString() << " ~ " << b.toStdString() << " ~ " << c.toStdString();
                }
            }
        }
    }
}

// A throw-away key pair made for the test, signing like the release tool.
struct UpdateKeyPair {
    UpdateKeyPair() {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
        // In and out: the size of the buffer going in, the bytes written coming out. A raw Ed25519
        // public key is 32 bytes.
        size_t length = 32;
        publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(publicKey.data()),
                                    &length);
    }
    ~UpdateKeyPair() { EVP_PKEY_free(key); }
    QByteArray sign(const QByteArray &message) const {
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // Ed25519 does its own hashing, so no digest is named and the whole message is signed in a
        // single call.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       static_cast<size_t>(message.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }
    // Owned, and freed by the destructor. It must start as null so that key generation allocates a
    // new key for it.
    EVP_PKEY *key = nullptr;
    QByteArray publicKey;
};

TEST(UpdateSignature, OnlyTheSignedPackageUnderTheRightKeyVerifies) {
    const UpdateKeyPair signer;
    const UpdateKeyPair stranger;
    // The length is given because the text holds a NUL: without it the array would end after the
    // 14 characters before that byte, not at 17.
    const QByteArray package("package bytes \x00\x01\x02", 17);
    const QByteArray signature = signer.sign(package);
    EXPECT_TRUE(verifyEd25519(signer.publicKey, package, signature));
    EXPECT_FALSE(verifyEd25519(stranger.publicKey, package, signature));
    QByteArray tampered = package;
    tampered[0] = 'P';
    EXPECT_FALSE(verifyEd25519(signer.publicKey, tampered, signature));
    QByteArray flipped = signature;
    // XOR with 1 is sure to change the byte, whatever the fresh key produced there; a fixed value
    // might match by chance.
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    EXPECT_FALSE(verifyEd25519(signer.publicKey, package, flipped));
    // A key or signature one byte short must be refused, not padded or read past its end.
    EXPECT_FALSE(verifyEd25519(signer.publicKey.left(31), package, signature));
    EXPECT_FALSE(verifyEd25519(signer.publicKey, package, signature.left(63)));
}

} // namespace
} // namespace lirva::host::update
