#include "app/share_link/relationships/relationship_invite_token.h"

#include "api/rest/operation.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace lirva::app::share_link::relationships {

namespace {

// The decoded path segments of a link; the host of an app link leads them,
// as the app's own links name their route in the host.
QStringList inviteTokenSegments(const QUrl &url) {
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    }
    QStringList segments;
    if (url.scheme().compare(QStringLiteral("lirvaapp"), Qt::CaseInsensitive) == 0 &&
        !url.host().isEmpty()) {
        segments << url.host();
    }
    if (!path.isEmpty()) {
        for (const QString &segment : path.split(QLatin1Char('/'))) {
            segments << QUrl::fromPercentEncoding(segment.toUtf8());
        }
    }
    return segments;
}

std::optional<QString> inviteTokenOfLink(const QString &text) {
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QStringList segments = inviteTokenSegments(url);
    // The last "invite" that something follows: a token that reads "invite"
    // is still a token.
    if (segments.size() < 2) {
        return std::nullopt;
    }
    const qsizetype last = segments.lastIndexOf(QStringLiteral("invite"), segments.size() - 2);
    if (last < 0 || last + 1 >= segments.size()) {
        return std::nullopt;
    }
    const QString token = segments[last + 1].trimmed();
    if (token.isEmpty()) {
        return std::nullopt;
    }
    return token;
}

} // namespace

std::optional<QString> relationshipInviteTokenFromInput(const QString &input) {
    const QString text = input.trimmed();
    if (text.isEmpty() || text.size() > kMaxInviteInputLength) {
        return std::nullopt;
    }
    std::optional<QString> token = inviteTokenOfLink(text);
    if (!token) {
        static const QRegularExpression notACode(QStringLiteral("[\\s/?#]"));
        if (text.contains(notACode)) {
            return std::nullopt;
        }
        token = text;
    }
    if (!api::rest::isInviteTokenForm(*token)) {
        return std::nullopt;
    }
    return token;
}

} // namespace lirva::app::share_link::relationships
