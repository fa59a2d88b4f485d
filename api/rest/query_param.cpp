/*
 * Turns names and values into URL query text, encoding each part before the separators are added,
 * so a "=" or "&" inside a value can't split a parameter.
 */
#include "api/rest/query_param.h"

#include <QtCore/QByteArray>
#include <QtCore/QTimeZone>

namespace lirva::api::rest {

namespace {

QString queryParamComponent(const QString &text) {
    // Unreserved characters stay; a space becomes "+", everything else %XX.
    QByteArray encoded = QByteArray(text.toUtf8()).toPercentEncoding(QByteArray(" "));
    // A literal plus is already %2B here, so only real spaces become "+": "a b+c" ends as
    // "a+b%2Bc".
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

} // namespace

QString QueryParam::toString() const {
    return queryParamComponent(name) + QLatin1Char('=') + queryParamComponent(value);
}

QString queryString(const std::vector<QueryParam> &params) {
    if (params.empty()) {
        return {};
    }
    QString text = QStringLiteral("?");
    bool first = true;
    for (const QueryParam &param : params) {
        if (!first) {
            text += QLatin1Char('&');
        }
        first = false;
        text += param.toString();
    }
    return text;
}

// Converts to UTC before formatting, so 14:30 at offset +02:00 is written as 12:30:00.000.
QString parameterToString(const QDateTime &value) {
    return value.toTimeZone(QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

QString parameterToString(qint64 value) {
    return QString::number(value);
}

std::vector<QueryParam> partQueryParams(const QString &name, qint64 value) {
    return {QueryParam{name, parameterToString(value)}};
}

} // namespace lirva::api::rest
