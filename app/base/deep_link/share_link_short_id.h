#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace lirva::app::base::deep_link {

// The longest short id taken; the backend issues far shorter ones.
inline constexpr qsizetype kMaxShareLinkShortIdLength = 128;

// Whether `text` is a short id as the backend issues them: 1 to 128 ASCII
// letters, digits, '-' or '_'. So "", "." and ".." never are, and an id
// always stays one path segment of a request.
[[nodiscard]] bool isShareLinkShortId(const QString &text);

// The short id in what a person pasted or a link carried, trimmed: a bare
// code, "lirvaapp://share/<id>" (also "s/<id>", "lirvaapp:///share/<id>" and
// "lirvaapp://open/share/<id>"), or a web link "https://<host>/share/<id>"
// or "…/s/<id>" (one trailing "/" allowed; query and fragment ignored).
// With `webHosts` given, a web link must be on one of them (compared
// without case); without, any host is taken. None for anything else,
// including an id that is not of the short-id form after decoding.
[[nodiscard]] std::optional<QString> shareLinkShortId(const QString &input,
                                                      const QStringList &webHosts = {});

} // namespace lirva::app::base::deep_link
