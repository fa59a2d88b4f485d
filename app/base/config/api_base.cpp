/*
 * Reads and writes one endpoint's settings and decides from its host whether http is used. Two
 * host tests share the helpers: isLocalHost also takes in private networks and decides for
 * baseUrl, while the narrower isLoopbackHost, together with a property, decides for
 * pipelineUsesHttp. Both judge the host as it was written and use QUrl only to see whether the
 * text parses. toMap writes an absent optional text as null, which fromMap reads back as absent.
 */
#include "app/base/config/api_base.h"

#include "utils/base_exception.h"
#include "utils/dynamic_casts.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace lirva::app::base::config {

namespace {

using utils::DynamicCasts;
using utils::Json;

std::optional<QString> optionalText(const Json &map, std::string_view key) {
    const Json &value = DynamicCasts::field(map, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    return DynamicCasts::asrString(value);
}

Json optionalJson(const std::optional<QString> &text) {
    return text ? Json(text->toStdString()) : Json();
}

// Exactly four parts, each an integer from 0 to 255.
std::optional<QList<int>> ipv4Parts(const QString &host) {
    // Splitting keeps empty parts, so "10.0.0." also has four, and its empty last part then fails
    // toInt. "10.1" stops here with two parts.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    QList<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok);
        if (!ok || number < 0 || number > 255) {
            return std::nullopt;
        }
        numbers.push_back(number);
    }
    return numbers;
}

// The host as written in the authority. QUrl would rewrite short IPv4 forms
// ("10.1" becomes 10.0.0.1), which must not turn a public name local.
QString hostAsWritten(const QString &authorityAndRest) {
    QString authority = authorityAndRest;
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0) {
        authority.truncate(end);
    }
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        authority.remove(0, at + 1);
    }
    // An IPv6 host contains colons itself, so brackets are handled before the port is split off:
    // "[::1]:8080" gives "::1".
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        return close > 0 ? authority.mid(1, close - 1) : authority;
    }
    // Without brackets the first colon starts the port: "localhost:8080" gives "localhost".
    const qsizetype colon = authority.indexOf(QLatin1Char(':'));
    return colon >= 0 ? authority.left(colon) : authority;
}

} // namespace

ApiBase ApiBase::empty() {
    return ApiBase{QString(), QString(), QString(), QString(), {}};
}

ApiBase ApiBase::fromMap(const Json &map) {
    const Json &object = DynamicCasts::asrMap(map);
    ApiBase base;
    base.name = optionalText(object, "name");
    base.domain = DynamicCasts::asrT<QString>(DynamicCasts::field(object, "domain"), "asrString");
    base.apiPrefix = optionalText(object, "apiPrefix");
    base.version = optionalText(object, "version");
    const Json &properties = DynamicCasts::field(object, "properties");
    // A null here simply leaves the properties empty, unlike the domain, which is required.
    if (!properties.is_null()) {
        for (const auto &[key, value] : DynamicCasts::asrMap(properties).items()) {
            base.properties.insert(QString::fromStdString(key), DynamicCasts::asrString(value));
        }
    }
    return base;
}

Json ApiBase::toMap() const {
    Json properties = Json::object();
    for (auto it = this->properties.cbegin(); it != this->properties.cend(); ++it) {
        properties[it.key().toStdString()] = it.value().toStdString();
    }
    Json map = Json::object();
    map["name"] = optionalJson(name);
    map["domain"] = domain.toStdString();
    map["apiPrefix"] = optionalJson(apiPrefix);
    map["version"] = optionalJson(version);
    map["properties"] = std::move(properties);
    return map;
}

bool ApiBase::isLocalHost(const QString &domain) {
    // The scheme is put in front only so that a bare domain parses as an address; it has no part
    // in the answer.
    const QUrl parsed(QStringLiteral("http://") + domain, QUrl::StrictMode);
    // A domain that does not parse is compared whole, port included, so it matches only when the
    // text itself is a local name or address. Lower case makes "LocalHost" match.
    const QString host =
        (parsed.isValid() && !parsed.host().isEmpty() ? hostAsWritten(domain) : domain).toLower();
    if (host == QStringLiteral("localhost") || host == QStringLiteral("::1") ||
        host.endsWith(QStringLiteral(".local"))) {
        return true;
    }
    const std::optional<QList<int>> parts = ipv4Parts(host);
    if (!parts) {
        return false;
    }
    const int first = parts->at(0);
    const int second = parts->at(1);
    // For 10 and 127 the first part settles it. For 172 the second part must be 16 to 31, so
    // 172.31 is local and 172.32 is not.
    return first == 10 || first == 127 || (first == 192 && second == 168) ||
           (first == 172 && second >= 16 && second <= 31);
}

// Leaves out ".local" names and private ranges, which isLocalHost accepts, because those can be
// other machines. Widening this test would let pipelineUsesHttp send requests to them in plain
// text.
bool ApiBase::isLoopbackHost(const QString &domain) {
    const QUrl parsed(QStringLiteral("http://") + domain, QUrl::StrictMode);
    const QString host =
        (parsed.isValid() && !parsed.host().isEmpty() ? hostAsWritten(domain) : domain).toLower();
    if (host == QStringLiteral("localhost") || host == QStringLiteral("::1")) {
        return true;
    }
    const std::optional<QList<int>> parts = ipv4Parts(host);
    return parts && parts->at(0) == 127;
}

// The text must be exactly "true"; "TRUE" does not count, and a missing property means https.
bool ApiBase::pipelineUsesHttp() const {
    return properties.value(QStringLiteral("plainHttp")) == QStringLiteral("true") &&
           isLoopbackHost(domain);
}

bool ApiBase::usesHttp() const {
    return isLocalHost(domain);
}

QString ApiBase::baseUrl() const {
    return (usesHttp() ? QStringLiteral("http://") : QStringLiteral("https://")) + domain;
}

QString ApiBase::url() const {
    // An empty prefix counts as none, since it would otherwise leave two slashes at the end. The
    // version is not part of this address.
    const bool hasPrefix = apiPrefix && !apiPrefix->isEmpty();
    return baseUrl() +
           (hasPrefix ? QLatin1Char('/') + *apiPrefix + QLatin1Char('/') : QStringLiteral("/"));
}

} // namespace lirva::app::base::config
