/*
 * Masks secrets in links, free text and server responses before they go into a report. redactText
 * finds the links in a text and passes them to redactLink, which rebuilds each one from its parts
 * and leaves the path to redactPath. utils::LogRedactor then masks credentials in the joined
 * result. summarizeResponse is separate: it walks the JSON tree and writes kinds in place of
 * values.
 */
#include "app/services/reporting/report_redactor.h"

#include "utils/log_redactor.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace lirva::app::services::reporting {

namespace {

const QString &mask() {
    static const QString kText = QString::fromLatin1(ReportRedactor::kMask);
    return kText;
}

// Path segments after which the next segment is a secret id.
bool isSecretMarker(const QString &segment) {
    return segment == QLatin1String("share") || segment == QLatin1String("s") ||
           segment == QLatin1String("invite") || segment == QLatin1String("invites");
}

// Custom-scheme links put the first part of the path in the host
// ("lirvaapp://share/ID"), web links in the path; both are treated alike.
QString redactPath(const QString &path, bool previousWasMarker) {
    // "/share/abc/x" splits into "", "share", "abc" and "x", and is joined again as
    // "/share/[REDACTED]/x".
    QStringList segments = path.split(QLatin1Char('/'));
    bool afterMarker = previousWasMarker;
    for (QString &segment : segments) {
        // Leading and doubled slashes give empty segments. Skipping them keeps the marker pending,
        // so "share//abc" still masks "abc".
        if (segment.isEmpty()) {
            continue;
        }
        if (afterMarker) {
            segment = mask();
            afterMarker = false;
            continue;
        }
        afterMarker = isSecretMarker(segment);
    }
    return segments.join(QLatin1Char('/'));
}

QString summarize(const toolkit::Value &value, int depth) {
    switch (value.type()) {
    case toolkit::Value::value_t::object: {
        // The root has depth 0, so an object four levels below it is shown as a kind only. This
        // bounds both the recursion and the length, since arrays are never entered.
        if (depth >= 4) {
            return QStringLiteral("\"<object>\"");
        }
        QStringList parts;
        for (const auto &[key, item] : value.items()) {
            const QString name = utils::LogRedactor::redact(QString::fromStdString(key));
            parts << QLatin1Char('"') + name + QStringLiteral("\":") + summarize(item, depth + 1);
        }
        return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    case toolkit::Value::value_t::array:
        return QStringLiteral("\"<array:%1>\"").arg(value.size());
    case toolkit::Value::value_t::string:
        return QStringLiteral("\"<string>\"");
    case toolkit::Value::value_t::boolean:
        return QStringLiteral("\"<bool>\"");
    case toolkit::Value::value_t::null:
        return QStringLiteral("null");
    case toolkit::Value::value_t::binary:
        return QStringLiteral("\"<binary>\"");
    default:
        return QStringLiteral("\"<number>\"");
    }
}

} // namespace

QString ReportRedactor::redactLink(const QString &link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        // A bare path ("share/ID?x=1"): same rules, without a parser's help.
        const qsizetype queryStart = link.indexOf(QLatin1Char('?'));
        const QString path = queryStart < 0 ? link : link.left(queryStart);
        // The whole query becomes one mask here, keys included: "share/abc?x=1" turns into
        // "share/[REDACTED]?[REDACTED]".
        const QString rest = queryStart < 0 ? QString() : QLatin1Char('?') + mask();
        return utils::LogRedactor::redact(redactPath(path, false) + rest);
    }
    // Starts from an empty URL, so only the parts copied below can reach the result.
    QUrl out;
    out.setScheme(url.scheme());
    const bool customScheme =
        url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http");
    if (!url.host().isEmpty()) {
        // User info (a password in the link) is dropped altogether.
        out.setHost(url.host());
        if (url.port() != -1) {
            out.setPort(url.port());
        }
    }
    const bool hostIsMarker = customScheme && isSecretMarker(url.host());
    out.setPath(redactPath(url.path(), hostIsMarker));
    if (url.hasQuery()) {
        QUrlQuery query(url);
        QUrlQuery masked;
        for (const auto &[key, value] : query.queryItems()) {
            Q_UNUSED(value);
            // Keys stay readable, and a repeated key stays repeated because items are appended.
            masked.addQueryItem(key, mask());
        }
        out.setQuery(masked);
    }
    // A fragment can carry tokens too (implicit grant flows).
    if (url.hasFragment()) {
        out.setFragment(mask());
    }
    return out.toString(QUrl::FullyDecoded);
}

QString ReportRedactor::redactText(const QString &text) {
    if (text.isEmpty()) {
        return text;
    }
    // A link runs up to white space, a quote or an angle bracket, so a full stop right after it
    // counts as part of it.
    static const QRegularExpression kLink(
        QStringLiteral("\\b[A-Za-z][A-Za-z0-9+.-]*://[^\\s\"'<>]+"));
    QString out;
    qsizetype last = 0;
    auto it = kLink.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart(0) - last);
        const QUrl url(match.captured(0), QUrl::StrictMode);
        // A match the strict parser rejects is masked whole; redactLink would treat it as a bare
        // path and keep most of it.
        out += url.isValid() ? redactLink(match.captured(0)) : mask();
        last = match.capturedEnd(0);
    }
    out += QStringView(text).mid(last);
    return utils::LogRedactor::redact(out);
}

QString ReportRedactor::summarizeResponse(const toolkit::Value &response) {
    return capped(summarize(response, 0));
}

QString ReportRedactor::capped(const QString &text, qsizetype maxChars) {
    if (text.size() <= maxChars) {
        return text;
    }
    // The marker comes on top of the limit: 2100 characters capped at 2000 give 2000 plus "…[cut
    // 100 chars]".
    return text.left(maxChars) + QStringLiteral("…[cut %1 chars]").arg(text.size() - maxChars);
}

} // namespace lirva::app::services::reporting
