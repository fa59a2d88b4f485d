/*
 * Keeps headers as a list of pairs searched from the front, comparing names without regard to
 * case. The constructor and merge add entries through set, which keeps each name unique, so value
 * can stop at its first match. The credential test serves both the masked text here and the
 * client's cross-origin redirects.
 */
#include "app/services/network/https/http_headers.h"

#include "app/services/network/https/credential_mask.h"

#include <algorithm>

namespace lirva::app::services::network {

HttpHeaders::HttpHeaders(std::initializer_list<std::pair<QString, QString>> entries) {
    for (const auto &[name, value] : entries) {
        set(name, value);
    }
}

// A replaced entry keeps its place and its first spelling: "Accept: a" followed by set("accept",
// "b") leaves "Accept: b".
void HttpHeaders::set(const QString &name, const QString &value) {
    for (auto &entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    m_entries.emplace_back(name, value);
}

void HttpHeaders::remove(const QString &name) {
    std::erase_if(m_entries, [&name](const auto &entry) {
        return entry.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void HttpHeaders::merge(const HttpHeaders &other) {
    for (const auto &[name, value] : other.m_entries) {
        set(name, value);
    }
}

bool HttpHeaders::contains(const QString &name) const {
    return value(name).has_value();
}

// A header set to an empty string still counts as present; nullopt means the name is absent.
std::optional<QString> HttpHeaders::value(const QString &name) const {
    for (const auto &entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return entry.second;
        }
    }
    return std::nullopt;
}

// Separators are not counted: "Accept" with "a/b" gives 6 + 3 = 9.
qsizetype HttpHeaders::byteSize() const {
    qsizetype size = 0;
    for (const auto &[name, value] : m_entries) {
        size += name.toUtf8().size() + value.toUtf8().size();
    }
    return size;
}

QString HttpHeaders::toString(bool maskCredentials) const {
    QString text = QStringLiteral("{");
    bool first = true;
    for (const auto &[name, value] : m_entries) {
        if (!first) {
            text += QStringLiteral(", ");
        }
        first = false;
        text += name + QStringLiteral(": ");
        // Either test is enough to mask a value; the name stays readable.
        text += maskCredentials && (isCredentialHeader(name) || CredentialMask::isSecretKey(name))
                    ? QString::fromLatin1(CredentialMask::kMask)
                    : value;
    }
    return text + QStringLiteral("}");
}

// Matches whole names, so "X-Cookie" is not a credential header here.
bool isCredentialHeader(const QString &name) {
    static const std::array<QLatin1StringView, 5> kNames{
        QLatin1StringView("Authorization"), QLatin1StringView("Music-User-Token"),
        QLatin1StringView("Proxy-Authorization"), QLatin1StringView("Cookie"),
        QLatin1StringView("Set-Cookie")};
    return std::any_of(kNames.begin(), kNames.end(), [&name](QLatin1StringView known) {
        return name.compare(known, Qt::CaseInsensitive) == 0;
    });
}

} // namespace lirva::app::services::network
