/*
 * Turns a request's options and body into log text, decides when a credential needs renewing, and
 * keeps the extra map's keys unique. ExtraMap::toString asks each option for its own text, and
 * bodyText walks a JSON body recursively. The result is meant for reading: strings lose their
 * quotes, so it cannot be parsed back reliably.
 */
#include "app/services/network/https/request_options.h"

#include "app/services/network/https/transport_error.h"

namespace lirva::app::services::network {

namespace {

QString flagText(bool flag) {
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

QString policyName(ResponseCachePolicy policy) {
    switch (policy) {
    case ResponseCachePolicy::standard:
        return QStringLiteral("standard");
    case ResponseCachePolicy::noCache:
        return QStringLiteral("noCache");
    case ResponseCachePolicy::cacheFirst:
        return QStringLiteral("cacheFirst");
    case ResponseCachePolicy::refreshAndStore:
        return QStringLiteral("refreshAndStore");
    }
    // Reached only by a value outside the enumerators. With no default branch, a compiler can warn
    // when a new policy is not handled.
    return QStringLiteral("standard");
}

// Calls itself for nested values: {"id":7,"tags":["a","b"]} becomes {id: 7, tags: [a, b]}, and an
// empty object becomes {}.
QString jsonText(const utils::Json &value) {
    if (value.is_object()) {
        QString text = QStringLiteral("{");
        bool first = true;
        for (const auto &[key, entry] : value.items()) {
            if (!first) {
                text += QStringLiteral(", ");
            }
            first = false;
            text += QString::fromStdString(key) + QStringLiteral(": ") + jsonText(entry);
        }
        return text + QStringLiteral("}");
    }
    if (value.is_array()) {
        QString text = QStringLiteral("[");
        bool first = true;
        for (const auto &entry : value) {
            if (!first) {
                text += QStringLiteral(", ");
            }
            first = false;
            text += jsonText(entry);
        }
        return text + QStringLiteral("]");
    }
    // Strings are taken out directly because dump() would add quotes and escapes. It serves for
    // what remains, such as 7, true or null.
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

} // namespace

// The first 401 or 403 gives true. Once the request carries retried() options, a second one gives
// false, which ends the renewals.
bool BearerNeededOption::bearerRenewRequired(const TransportError &error) const {
    const int status = error.statusCode();
    return needed && !isRetried && error.kind() == TransportErrorKind::badResponse &&
           (status == 401 || status == 403);
}

QString BearerNeededOption::toString() const {
    return QStringLiteral("{BearerNeededOption needed: ") + flagText(needed) +
           QStringLiteral(", anonymous: ") + flagText(anonymous) + QStringLiteral(", isRetried: ") +
           flagText(isRetried) + QStringLiteral("}");
}

// The interval shown is the wait before the next attempt, in whole seconds. withRetries(3).next()
// has one retry done, so 5000 * 2 ms prints as 10 sec.
QString RetryOptions::toString() const {
    return QStringLiteral("{RetryOptions retries: %1, retries done count: %2, interval: %3 sec}")
        .arg(retries)
        .arg(retriesDoneCount)
        .arg(retryIntervalMs() / 1000);
}

QString ExtraDataCollectOptions::toString() const {
    return QStringLiteral("{ExtraDataCollectorOptions request duration: null}");
}

// Whole seconds, so the default 3,600,000 ms prints as 3600. The store is left out of the text.
QString CacheOptions::toString() const {
    return QStringLiteral("{CacheOptions policy: ") + policyName(policy) +
           QStringLiteral(", maxStale: %1 sec}").arg(maxStaleMs / 1000);
}

// A known key keeps its place and gets the new value, so each key occurs once and get() can stop
// at the first match. If the new value has another type, get() with the old type returns nothing.
void ExtraMap::set(const QString &key, ExtraValue value) {
    for (auto &entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(key, std::move(value));
}

QString ExtraMap::toString() const {
    QString text = QStringLiteral("{");
    bool first = true;
    for (const auto &[key, value] : m_entries) {
        if (!first) {
            text += QStringLiteral(", ");
        }
        first = false;
        // The lambda is compiled for each type in ExtraValue, so a type added there needs a
        // toString() too.
        text += key + QStringLiteral(": ") +
                std::visit([](const auto &option) { return option.toString(); }, value);
    }
    return text + QStringLiteral("}");
}

// No body and a JSON null both read "null"; a string body comes back without quotes.
QString bodyText(const RequestBody &body) {
    if (!body || body->is_null()) {
        return QStringLiteral("null");
    }
    return jsonText(*body);
}

} // namespace lirva::app::services::network
