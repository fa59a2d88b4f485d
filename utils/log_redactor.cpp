#include "utils/log_redactor.h"

#include "utils/logger.h"

#include <QtCore/QRegularExpression>

namespace lirva::utils {

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

const std::vector<Rule> &rules() {
    static const std::vector<Rule> kRules = [] {
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        std::vector<Rule> list;
        // JSON web tokens wherever they appear (three base64url parts, the first
        // one a JSON header, so it starts with "eyJ").
        list.push_back({QRegularExpression(QStringLiteral(
                            "eyJ[A-Za-z0-9_-]{4,}\\.[A-Za-z0-9_-]{4,}\\.[A-Za-z0-9_-]*")),
                        QString::fromLatin1(LogRedactor::kMask)});
        // Authorisation schemes: "Bearer abc", "Basic abc".
        list.push_back(
            {QRegularExpression(QStringLiteral("\\b(Bearer|Basic)\\s+[A-Za-z0-9._~+/=-]+"), ci),
             QStringLiteral("\\1 ") + QString::fromLatin1(LogRedactor::kMask)});
        // Token-like keys ("token", "refresh_token", "accessToken",
        // "Music-User-Token", "subscription_token") and OAuth/secret keys, in
        // JSON ("key": "value"), headers (Key: value) and query strings (key=value).
        list.push_back(
            {QRegularExpression(
                 QStringLiteral(
                     "((?<![A-Za-z0-9_-])[\"']?(?:[A-Za-z0-9_-]*token|code|password|"
                     "passwd|secret|client_secret|api_?key)[\"']?\\s*[:=]\\s*)"
                     "(\\[REDACTED\\]|\"(?:[^\"\\\\]|\\\\.)*\"|'[^']*'|[^\\s&,;}\\]\"']+)"),
                 ci),
             QString()});
        return list;
    }();
    return kRules;
}

QString maskValue(const QString &value) {
    const QString mask = QString::fromLatin1(LogRedactor::kMask);
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))) {
        return value.front() + mask + value.front();
    }
    return mask;
}

} // namespace

QString LogRedactor::redact(const QString &text) {
    if (text.isEmpty()) {
        return text;
    }
    QString result = text;
    const auto &list = rules();
    for (std::size_t index = 0; index < list.size(); ++index) {
        const Rule &rule = list[index];
        if (!rule.replacement.isEmpty()) {
            result.replace(rule.pattern, rule.replacement);
            continue;
        }
        // Key/value rule: keep the key and its separator, mask the value with
        // its quotes preserved so that the line stays readable JSON.
        QString out;
        qsizetype last = 0;
        auto it = rule.pattern.globalMatch(result);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            out += QStringView(result).mid(last, match.capturedStart(0) - last);
            out += match.captured(1);
            const QString value = match.captured(2);
            out += value == QString::fromLatin1(kMask) ? value : maskValue(value);
            last = match.capturedEnd(0);
        }
        out += QStringView(result).mid(last);
        result = out;
    }
    return result;
}

void LogRedactor::redact(LogRecord &record) {
    record.message = redact(record.message);
    record.tag = redact(record.tag);
    record.errorText = redact(record.errorText);
    record.stackTrace = redact(record.stackTrace);
}

} // namespace lirva::utils
