/*
 * Gives the text forms of a route state and splits its path into decoded segments.
 */
#include "router/route_state.h"

namespace lirva::router {

QString RouteState::location() const {
    return uri ? uri->toString() : QString();
}

QString RouteState::toString() const {
    const QString stateText = state.is_null()
                                  ? QStringLiteral("null")
                                  : QString::fromStdString(utils::JsonSync::encode(state));
    return QStringLiteral("RouteState(uri: ") + (uri ? uri->toString() : QStringLiteral("null")) +
           QStringLiteral(" state: ") + stateText + QLatin1Char(')');
}

QStringList RouteState::segments() const {
    return uri ? segmentsOf(*uri) : QStringList();
}

QStringList RouteState::segmentsOf(const QUrl &uri) {
    QString path = uri.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    }
    if (path.isEmpty()) {
        return {};
    }
    // Split before decoding, so an encoded slash stays inside its segment: "/a%2Fb/c" gives "a/b"
    // and "c". Only one leading slash was removed and empty parts are kept, so "/a/" gives "a" and
    // "".
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString &segment : segments) {
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    }
    return segments;
}

} // namespace lirva::router
