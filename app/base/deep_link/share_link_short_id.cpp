/*
 * Takes a share link's short id out of text that was pasted or carried by a link. A bare code is
 * accepted at once; other text must parse as a URL and goes by its scheme to the app-link or the
 * web-link check. Both end in idAfterRoute, the one place that fixes the path form and checks the
 * decoded id. The paste entry point tries the whole text first and then only its last word.
 */
#include "app/base/deep_link/share_link_short_id.h"

#include "api/rest/operation.h"

#include <QtCore/QUrl>

namespace lirva::app::base::deep_link {

namespace {

bool isShareRoute(const QString &segment) {
    return segment == QStringLiteral("share") || segment == QStringLiteral("s");
}

// "<route>/<id>" or "<route>/<id>/" from an encoded path without its
// leading "/".
std::optional<QString> idAfterRoute(QString path) {
    // Only one slash is dropped: "share/abc//" becomes "share/abc/", splits into three segments
    // and is refused.
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.size() != 2 || !isShareRoute(segments[0])) {
        return std::nullopt;
    }
    // Decoding comes after the split, so an encoded slash cannot add a segment: "share/a%2Fb"
    // still has two, and the decoded "a/b" then fails the id check.
    const QString id = QUrl::fromPercentEncoding(segments[1].toUtf8());
    if (!isShareLinkShortId(id)) {
        return std::nullopt;
    }
    return id;
}

std::optional<QString> idOfAppLink(const QUrl &url) {
    if (!url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    path.remove(0, 1);
    if (host.isEmpty() || host == QStringLiteral("open")) {
        return idAfterRoute(path);
    }
    if (!isShareRoute(host)) {
        return std::nullopt;
    }
    return idAfterRoute(host + QLatin1Char('/') + path);
}

std::optional<QString> idOfWebLink(const QUrl &url, const QStringList &webHosts) {
    if (url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    // An empty list means no restriction on the host, not that every host is refused.
    if (!webHosts.isEmpty()) {
        bool known = false;
        for (const QString &host : webHosts) {
            known = known || url.host().compare(host.trimmed(), Qt::CaseInsensitive) == 0;
        }
        if (!known) {
            return std::nullopt;
        }
    }
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    return idAfterRoute(path.mid(1));
}

// A link or code, or a web link written without its scheme.
std::optional<QString> idOfLinkOrCode(const QString &text) {
    if (std::optional<QString> id = shareLinkShortId(text)) {
        return id;
    }
    // Only text shaped like "lirva.app/share/abc" goes on to get a scheme. One with "://" has
    // already been tried as it stands, and a leading slash would leave the host empty.
    if (text.contains(QStringLiteral("://")) || !text.contains(QLatin1Char('/')) ||
        text.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    return shareLinkShortId(QStringLiteral("https://") + text);
}

} // namespace

bool isShareLinkShortId(const QString &text) {
    // The same form the REST client requires of a short id before it sends one.
    return api::rest::isShortIdForm(text);
}

std::optional<QString> shareLinkShortId(const QString &input, const QStringList &webHosts) {
    const QString text = input.trimmed();
    if (isShareLinkShortId(text)) {
        return text;
    }
    // Links are short; anything far longer than one is not one.
    if (text.isEmpty() || text.size() > 2048 || !text.contains(QLatin1Char(':'))) {
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("lirvaapp")) {
        return idOfAppLink(url);
    }
    if (scheme == QStringLiteral("https") || scheme == QStringLiteral("http")) {
        return idOfWebLink(url, webHosts);
    }
    return std::nullopt;
}

std::optional<QString> pastedShareLinkShortId(const QString &input) {
    const QString text = input.trimmed();
    // A pasted invitation is one short sentence; a page of text is not one.
    if (text.isEmpty() || text.size() > 4096) {
        return std::nullopt;
    }
    if (std::optional<QString> id = idOfLinkOrCode(text)) {
        return id;
    }
    qsizetype start = text.size();
    while (start > 0 && !text.at(start - 1).isSpace()) {
        --start;
    }
    const QString lastWord = text.mid(start);
    // A single word was already tried above as the whole text. The slash keeps the end of a
    // sentence from passing as a code: "later" in "see you later" has the form of an id.
    if (start == 0 || !lastWord.contains(QLatin1Char('/'))) {
        return std::nullopt;
    }
    return idOfLinkOrCode(lastWord);
}

} // namespace lirva::app::base::deep_link
