#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>

namespace lirva::app::services::reporting {

// What may leave the device in an analytics event or a crash report. Links
// that carry a secret (share links, invites: whoever holds the id joins) keep
// their shape but lose the id, every query value is masked, and whole server
// responses are reduced to their shape. Credentials are masked as in logs.
class ReportRedactor {
public:
    static constexpr const char *kMask = "[REDACTED]";
    static constexpr qsizetype kMaxTextChars = 2000;

    // A link given as text; text that is not a link is masked as plain text.
    [[nodiscard]] static QString redactLink(const QString &link);
    // Free text (error messages, stack traces): credentials and every link in it.
    [[nodiscard]] static QString redactText(const QString &text);
    // The keys and value kinds of a response, never its values:
    // {"meta":{"account":"<string>"},"data":"<array:0>"}.
    [[nodiscard]] static QString summarizeResponse(const toolkit::Value &response);
    // At most `maxChars` characters, with a marker when something was cut.
    [[nodiscard]] static QString capped(const QString &text, qsizetype maxChars = kMaxTextChars);
};

} // namespace lirva::app::services::reporting
