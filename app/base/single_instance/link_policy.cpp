/*
 * Decides which links from outside the process may be acted on. Text goes through accept(), which
 * applies cheap checks, parses strictly and then calls allows(); links that are already parsed
 * enter at allows() directly. The rules on scheme, host, port and size therefore live in allows(),
 * so that both ways in are held to them.
 */
#include "app/base/single_instance/link_policy.h"

namespace lirva::app::base::single_instance {

namespace {

const QString kAppScheme = QStringLiteral("lirvaapp");
const QString kWebScheme = QStringLiteral("https");
constexpr int kWebPort = 443;

// Returns false in every case, so allows() can refuse in one statement; a null `reason` is fine.
bool refuse(QString *reason, const char *why) {
    if (reason != nullptr) {
        *reason = QString::fromLatin1(why);
    }
    return false;
}

} // namespace

LinkPolicy::LinkPolicy(const QStringList &webHosts) {
    for (const QString &host : webHosts) {
        const QString normalised = host.trimmed().toLower();
        // Entries that differ only in case or surrounding spaces collapse into one.
        if (!normalised.isEmpty() && !m_webHosts.contains(normalised)) {
            m_webHosts << normalised;
        }
    }
}

std::optional<QUrl> LinkPolicy::accept(const QString &text, QString *reason) const {
    if (text.isEmpty()) {
        refuse(reason, "empty");
        return std::nullopt;
    }
    // Only a guard against parsing huge input: three characters of text (a
    // percent escape) are at least one of the wire form, so longer text can
    // never fit. The bound itself is checked on the wire form below.
    if (text.size() > 3 * kMaxLinkBytes) {
        refuse(reason, "too long");
        return std::nullopt;
    }
    // This also keeps newlines out, which separate links in a forwarded message.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.isSpace()) {
            refuse(reason, "control or space character");
            return std::nullopt;
        }
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!allows(url, reason)) {
        return std::nullopt;
    }
    return url;
}

bool LinkPolicy::allows(const QUrl &url, QString *reason) const {
    if (!url.isValid() || url.isRelative()) {
        return refuse(reason, "not an absolute URL");
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != kAppScheme && scheme != kWebScheme) {
        return refuse(reason, "scheme not allowed");
    }
    // "https://@host" has an empty user name but is user-information syntax
    // all the same.
    if (!url.userInfo().isEmpty() || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'))) {
        return refuse(reason, "user information not allowed");
    }
    if (scheme == kWebScheme) {
        // The encoded form gives international names as "xn--" text, so the configured host has to
        // be written that way to match.
        const QString host = url.host(QUrl::FullyEncoded);
        if (host.isEmpty()) {
            return refuse(reason, "web link without host");
        }
        if (!m_webHosts.contains(host, Qt::CaseInsensitive)) {
            return refuse(reason, "web host not allowed");
        }
        // A missing port counts as 443, so it passes just like an explicit 443.
        if (url.port(kWebPort) != kWebPort) {
            return refuse(reason, "port not allowed");
        }
    }
    // Encoding can lengthen a link: an "é" takes six bytes ("%C3%A9"), so 400 of them need 2400
    // and exceed the bound of 2048.
    if (wireForm(url).size() > kMaxLinkBytes) {
        return refuse(reason, "too long");
    }
    return true;
}

QList<QUrl> LinkPolicy::linksFromArguments(const QStringList &arguments,
                                           QList<LinkRefusal> *refusals) const {
    QList<QUrl> links;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        QString reason;
        std::optional<QUrl> link = accept(argument, &reason);
        // The loop goes on after the sixteenth link, so that each further one is reported as a
        // refusal.
        if (link && links.size() >= kMaxLinksPerMessage) {
            link.reset();
            reason = QStringLiteral("too many links");
        }
        if (link) {
            links << *link;
        } else if (refusals != nullptr && argument.contains(QLatin1Char(':'))) {
            *refusals << LinkRefusal{argument, reason};
        }
    }
    return links;
}

} // namespace lirva::app::base::single_instance
