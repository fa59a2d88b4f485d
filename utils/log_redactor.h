#pragma once

#include <QtCore/QString>

namespace lirva::utils {

struct LogRecord;

// Masks credentials before a log line reaches any output: bearer and basic
// authorisation values, the music service's user-token header, JSON web
// tokens, and the values of token-like and "code" fields in JSON, query
// strings and key=value text.
class LogRedactor {
public:
    static constexpr const char *kMask = "[REDACTED]";

    [[nodiscard]] static QString redact(const QString &text);
    static void redact(LogRecord &record);
};

} // namespace lirva::utils
