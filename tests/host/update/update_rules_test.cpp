#include "host/update/update_rules.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace lirva::host::update {
namespace {

const QString kUpdateFeed = QStringLiteral("https://updates.lirva.example/appcast.xml");

QString keyOfLength(int bytes) {
    return QString::fromLatin1(QByteArray(bytes, '\x5a').toBase64());
}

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

TEST(UpdateVersions, CompareDottedVersions) {
    struct Case {
        const char *left;
        const char *right;
        int order;
    };
    const Case cases[] = {{"1.10.0", "1.9.9", 1}, {"1.2", "1.2.0", 0}, {"2.0", "10.0", -1},
                          {"1.2.1", "1.2", 1},    {"3", "3", 0},       {"1.0b", "1.0a", 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.left), QString::fromLatin1(c.right)),
                  c.order)
            << c.left << " vs " << c.right;
    }
}

// A throw-away key pair made for the test, signing like the release tool.
struct UpdateKeyPair {
    UpdateKeyPair() {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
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
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       static_cast<size_t>(message.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }
    EVP_PKEY *key = nullptr;
    QByteArray publicKey;
};

TEST(UpdateSignature, OnlyTheSignedPackageUnderTheRightKeyVerifies) {
    const UpdateKeyPair signer;
    const UpdateKeyPair stranger;
    const QByteArray package("package bytes \x00\x01\x02", 17);
    const QByteArray signature = signer.sign(package);
    EXPECT_TRUE(verifyEd25519(signer.publicKey, package, signature));
    EXPECT_FALSE(verifyEd25519(stranger.publicKey, package, signature));
    QByteArray tampered = package;
    tampered[0] = 'P';
    EXPECT_FALSE(verifyEd25519(signer.publicKey, tampered, signature));
    QByteArray flipped = signature;
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    EXPECT_FALSE(verifyEd25519(signer.publicKey, package, flipped));
    EXPECT_FALSE(verifyEd25519(signer.publicKey.left(31), package, signature));
    EXPECT_FALSE(verifyEd25519(signer.publicKey, package, signature.left(63)));
}

} // namespace
} // namespace lirva::host::update
