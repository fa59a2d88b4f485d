#pragma once

#include <QtCore/QString>

namespace lirva::utils {

struct LogRecord;

// Masks credentials before a log line reaches any output: bearer and basic
// authorisation values, authorisation headers, the music service's user-token
// header, JSON web tokens, the host lease id, and the values of token-like and
// "code" fields in JSON, query strings and key=value text.
//
// One left-to-right pass, linear in the text: no pattern can make it slow or
// give up half-way. A value never runs past the end of its line, so an empty
// value cannot swallow the next line's key; a quote still open at the end of
// its line fails closed (the rest of the text is masked). Whatever cannot be
// redacted is masked whole, never passed on as it is. Redacting a redacted
// text changes nothing.
class LogRedactor {
public:
    static constexpr const char *kMask = "[REDACTED]";
    // Longer texts (in UTF-16 units) are masked whole rather than scanned: a
    // log line is never that long unless something dumped a payload into it.
    static constexpr qsizetype kMaxLength = 1'048'576;

    [[nodiscard]] static QString redact(const QString &text);
    // Redacts every text field; when one of them cannot be redacted, all of
    // them are masked.
    static void redact(LogRecord &record);
};

} // namespace lirva::utils
