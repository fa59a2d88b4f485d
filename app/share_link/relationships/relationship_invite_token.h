#pragma once

#include <QtCore/QString>

#include <optional>

namespace lirva::app::share_link::relationships {

// The longest text read as a pasted invitation: a link is far shorter.
inline constexpr qsizetype kMaxInviteInputLength = 2048;

// The invitation token in what a person pasted: the path segment after the
// last "invite" segment of a link (any host, query and fragment ignored;
// for the app's own "lirvaapp://invite/<token>" the host counts as the
// first segment), or the trimmed text itself when it is a bare code (no
// blank, "/", "?" or "#"). None for anything else, and for a token that is
// not of the form the backend issues (1 to 128 ASCII letters, digits, "-"
// or "_"): such a token would be refused before any request is made, so the
// person is asked for a link or code instead.
[[nodiscard]] std::optional<QString> relationshipInviteTokenFromInput(const QString &input);

} // namespace lirva::app::share_link::relationships
