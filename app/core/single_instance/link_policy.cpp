/*
 * Turns outside text into URLs that the rest of the program may act on. `linksFromArguments` hands
 * the command line to `accept`, which checks the raw text before parsing it and stops at the first
 * failed rule.
 */
#include "app/core/single_instance/link_policy.h"

namespace lirva::app::core::single_instance {

LinkPolicy::LinkPolicy() : m_schemes{QStringLiteral("lirvaapp"), QStringLiteral("https")} {}

std::optional<QUrl> LinkPolicy::accept(const QString &text, QString *reason) const {
    const auto reject = [reason](const char *why) -> std::optional<QUrl> {
        if (reason != nullptr) {
            *reason = QString::fromLatin1(why);
        }
        return std::nullopt;
    };
    if (text.isEmpty()) {
        return reject("empty");
    }
    // The limit counts UTF-8 bytes, not QString's UTF-16 units: 1000 euro signs are 1000 units but
    // 3000 bytes, so they are rejected.
    if (text.toUtf8().size() > kMaxLinkBytes) {
        return reject("too long");
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.isSpace()) {
            return reject("control or space character");
        }
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return reject("not an absolute URL");
    }
    if (!m_schemes.contains(url.scheme(), Qt::CaseInsensitive)) {
        return reject("scheme not allowed");
    }
    if (!url.userInfo().isEmpty()) {
        return reject("user information not allowed");
    }
    // Only https needs a host; a link of another allowed scheme may come without one.
    if (url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 &&
        url.host().isEmpty()) {
        return reject("web link without host");
    }
    return url;
}

QList<QUrl> LinkPolicy::linksFromArguments(const QStringList &arguments) const {
    QList<QUrl> links;
    // The cap counts accepted links, so rejected arguments use up no place.
    for (qsizetype i = 1; i < arguments.size() && links.size() < kMaxLinksPerMessage; ++i) {
        if (const std::optional<QUrl> link = accept(arguments[i])) {
            links << *link;
        }
    }
    return links;
}

} // namespace lirva::app::core::single_instance
