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

// The short id in what a person pasted into a join field: everything
// `shareLinkShortId` takes, a web link without its scheme
// ("lirva.app/share/<id>", the form the join field shows as its example),
// and the sentence the app itself copies when it shares an invitation
// ("Listen to music with me! https://…/share/<id>": in every language the
// link is its last word). Any web host is taken. None for anything else;
// the last word of a sentence counts only when it is a link, never as a
// bare code, so "see you later" joins nothing.
[[nodiscard]] std::optional<QString> pastedShareLinkShortId(const QString &input);

} // namespace lirva::app::base::deep_link
