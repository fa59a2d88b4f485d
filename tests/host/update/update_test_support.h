/*
 * Supplies what the updater tests need around the updater: a signer with a fresh key, a user
 * driver that records calls instead of showing dialogs, and a builder for feed XML. A test signs
 * its package bytes, puts the signature into a release, turns the releases into a feed and
 * afterwards reads the recorder's lists.
 */
#pragma once

#include "host/update/update_user_driver.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <openssl/evp.h>

#include <vector>

namespace lirva::host::update {

// A throw-away Ed25519 key pair made at test time, signing packages the way
// the release tool does.
class UpdateTestSigner {
public:
    UpdateTestSigner() {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
        size_t length = 32;
        m_publicKey.resize(32);
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(m_publicKey.data()),
                                    &length);
    }
    ~UpdateTestSigner() { EVP_PKEY_free(m_key); }
    // The signer owns its raw key pointer, so a copy would free the same key twice.
    UpdateTestSigner(const UpdateTestSigner &) = delete;
    UpdateTestSigner &operator=(const UpdateTestSigner &) = delete;

    [[nodiscard]] const QByteArray &publicKey() const { return m_publicKey; }
    [[nodiscard]] QString publicKeyBase64() const {
        return QString::fromLatin1(m_publicKey.toBase64());
    }
    [[nodiscard]] QByteArray sign(const QByteArray &message) const {
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // The null digest is required for Ed25519, which hashes internally and signs the message
        // in one call.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       static_cast<size_t>(message.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }

private:
    EVP_PKEY *m_key = nullptr;
    QByteArray m_publicKey;
};

// Remembers what the user would have seen.
class RecordingUpdateUserDriver final : public UpdateUserDriver {
public:
    void showUpdateReady(const UpdateOffer &offer, const QString &) override {
        offers.push_back(offer);
    }
    void showUpToDate(const QString &currentVersion) override {
        upToDate.push_back(currentVersion);
    }
    void showCheckFailed(const QString &message) override { failures.push_back(message); }

    // Each list grows by one per call, so tests can check how often something was shown as well as
    // what. Assigning a new recorder empties all three.
    std::vector<UpdateOffer> offers;
    std::vector<QString> upToDate;
    std::vector<QString> failures;
};

// One release in a test feed.
struct UpdateTestRelease {
    QString version;
    QString url;
    // The size the feed announces. Nothing ties it to the real package, so a test can announce a
    // wrong one.
    qint64 length;
    // The raw signature bytes; updateTestFeed encodes them as base64.
    QByteArray signature;
};

// Values go into the XML unescaped, so versions and URLs must not contain quotes, "&" or "<". With
// no releases the result is still a well-formed feed, just without items.
inline QByteArray updateTestFeed(const std::vector<UpdateTestRelease> &releases) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:lirva=\"https://lirva.app/xml-namespaces/update\">"
                     "<channel><title>Lirva</title>";
    for (const UpdateTestRelease &release : releases) {
        xml += "<item><title>Lirva " + release.version.toUtf8() + "</title><enclosure url=\"" +
               release.url.toUtf8() + "\" length=\"" + QByteArray::number(release.length) +
               "\" type=\"application/octet-stream\" lirva:version=\"" + release.version.toUtf8() +
               "\" lirva:edSignature=\"" + release.signature.toBase64() + "\"/></item>";
    }
    xml += "</channel></rss>";
    return xml;
}

} // namespace lirva::host::update
