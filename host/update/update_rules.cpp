#include "host/update/update_rules.h"

#include <QtCore/QStringList>

#include <openssl/evp.h>

#include <memory>

namespace lirva::host::update {

namespace {

bool isBase64Character(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
           c == QLatin1Char('/');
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
    if (padding > 2) {
        return std::nullopt;
    }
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
    if (key.typeId() != QMetaType::QString) {
        return false;
    }
    const auto decoded = decodeStrictBase64(key.toString());
    if (!decoded || decoded->size() != 32) {
        return false;
    }
    const QVariant feed = info.value(QString::fromLatin1(kFeedUrlKey));
    return feed.typeId() == QMetaType::QString && !expectedFeedUrl.isEmpty() &&
           feed.toString() == expectedFeedUrl;
}

int compareVersions(const QString &left, const QString &right) {
    const QStringList a = left.trimmed().split(QLatin1Char('.'));
    const QStringList b = right.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a.at(i) : QStringLiteral("0");
        const QString y = i < b.size() ? b.at(i) : QStringLiteral("0");
        bool xNumber = false;
        bool yNumber = false;
        const qulonglong xValue = x.toULongLong(&xNumber);
        const qulonglong yValue = y.toULongLong(&yNumber);
        if (xNumber && yNumber) {
            if (xValue != yValue) {
                return xValue < yValue ? -1 : 1;
            }
            continue;
        }
        if (const int text = QString::compare(x, y); text != 0) {
            return text < 0 ? -1 : 1;
        }
    }
    return 0;
}

bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message,
                   const QByteArray &signature) {
    if (publicKey.size() != 32 || signature.size() != 64) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    static_cast<size_t>(publicKey.size())),
        &EVP_PKEY_free);
    if (!key) {
        return false;
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char *>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            static_cast<size_t>(message.size())) == 1;
}

} // namespace lirva::host::update
