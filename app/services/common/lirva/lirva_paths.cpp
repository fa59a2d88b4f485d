/*
 * Guards the values that go into backend paths by matching the whole text against a fixed form
 * before encoding it.
 */
#include "app/services/common/lirva/lirva_paths.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace lirva::app::services::common::lirva {

bool isLirvaPathId(const QString &id) {
    // \A and \z anchor the entire text; `$` would also accept a trailing newline. The first
    // character rules out "." and "..".
    static const QRegularExpression form(
        QStringLiteral("\\A[A-Za-z0-9][A-Za-z0-9._~:-]{0,255}\\z"));
    return form.match(id).hasMatch();
}

bool isLirvaStorefront(const QString &storefront) {
    static const QRegularExpression form(QStringLiteral("\\A[A-Za-z]{2}\\z"));
    return form.match(storefront).hasMatch();
}

QString lirvaIdSegment(const QString &id) {
    if (!isLirvaPathId(id)) {
        throw LirvaPathError("Invalid id for a backend path");
    }
    // Of the allowed characters only ":" is changed: "a:1" becomes "a%3A1".
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString lirvaStorefrontSegment(const QString &storefront) {
    if (!isLirvaStorefront(storefront)) {
        throw LirvaPathError("Invalid storefront for a backend path");
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(storefront));
}

} // namespace lirva::app::services::common::lirva
