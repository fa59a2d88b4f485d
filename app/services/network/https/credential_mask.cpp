/*
 * Replaces secret values with kMask before text is logged, judging them by key name and, for two
 * keys, by the value's type as well. isSecretKey is the shared test: maskJson applies it at each
 * level of a tree, maskUrl to each query item, and maskText chooses between JSON and form handling
 * for a body. No state is kept, and the inputs are left unchanged.
 */
#include "app/services/network/https/credential_mask.h"

#include <QtCore/QUrlQuery>

#include <array>

namespace lirva::app::services::network {

bool CredentialMask::isSecretKey(const QString &key) {
    // Entries must be lower case, because the key is lowered before the case-sensitive search.
    // "refreshToken" becomes "refreshtoken", which contains "token".
    static const std::array<QLatin1StringView, 12> kParts{
        QLatin1StringView("token"),  QLatin1StringView("code"),
        QLatin1StringView("secret"), QLatin1StringView("password"),
        QLatin1StringView("nonce"),  QLatin1StringView("authorization"),
        QLatin1StringView("cookie"), QLatin1StringView("credential"),
        QLatin1StringView("apikey"), QLatin1StringView("signature"),
        QLatin1StringView("email"),  QLatin1StringView("identifier")};
    const QString lower = key.toLower();
    for (QLatin1StringView part : kParts) {
        if (lower.contains(part)) {
            return true;
        }
    }
    return false;
}

namespace {

// Keys too common to mask by their parts that still carry secrets when their
// value is text: a web sign-in's "state", and the push token the backend
// takes as {"value": …}. Numbers under them (a rating's value) stay readable.
bool credentialMaskIsSecretText(const std::string &key, const utils::Json &entry) {
    return entry.is_string() && (key == "state" || key == "value");
}

} // namespace

utils::Json CredentialMask::maskJson(const utils::Json &value) {
    if (value.is_object()) {
        utils::Json masked = utils::Json::object();
        for (const auto &[key, entry] : value.items()) {
            // A secret key masks its whole entry, nested objects and arrays included, without
            // descending into it. Null stays null, so the log still shows that a credential was
            // absent, while an empty string is masked like a full one.
            if ((isSecretKey(QString::fromStdString(key)) && !entry.is_null()) ||
                credentialMaskIsSecretText(key, entry)) {
                masked[key] = kMask;
            } else {
                masked[key] = maskJson(entry);
            }
        }
        return masked;
    }
    if (value.is_array()) {
        utils::Json masked = utils::Json::array();
        for (const auto &entry : value) {
            masked.push_back(maskJson(entry));
        }
        return masked;
    }
    // A scalar carries no key of its own; the caller has already judged the key above it.
    return value;
}

QString CredentialMask::maskUrl(const QUrl &url) {
    if (!url.hasQuery()) {
        return url.toString(QUrl::FullyEncoded);
    }
    QUrlQuery query(url);
    QUrlQuery masked;
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        // Unlike the parts in isSecretKey, "state" must match exactly, so "estate" stays readable.
        const bool secret = isSecretKey(key) || key == QLatin1String("state");
        masked.addQueryItem(key, secret ? QString::fromLatin1(kMask) : value);
    }
    QUrl copy = url;
    copy.setQuery(masked);
    return copy.toString(QUrl::FullyEncoded);
}

QString CredentialMask::maskText(const QString &text) {
    try {
        const utils::Json value = utils::JsonSync::decode(text);
        if (value.is_object() || value.is_array()) {
            return QString::fromStdString(utils::JsonSync::encode(maskJson(value)));
        }
    } catch (const utils::Json::exception &) {
        // Not JSON: checked as form text below.
    }
    // Text that decodes to a JSON scalar also gets here, since only objects and arrays return
    // above.
    const QUrlQuery form(text);
    for (const auto &[key, value] : form.queryItems()) {
        if (isSecretKey(key) || key == QLatin1String("state")) {
            // One secret key hides the whole text, not just its pair: "a=1&code=x" becomes kMask
            // alone.
            return QString::fromLatin1(kMask);
        }
    }
    return text;
}

} // namespace lirva::app::services::network
