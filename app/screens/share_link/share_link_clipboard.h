#pragma once

#include <QtCore/QString>

namespace lirva::app::screens::share_link {

// Copy and share of a link's share address, one implementation for every
// card. This desktop has no share sheet, so both go to the clipboard: copy
// puts the address alone there ("Link copied"); share puts the invitation
// message that holds the address ("Copied to clipboard"), which is what a
// share sheet would have handed on.
void copyShareAddress(const QString &address);
void shareInvitationMessage(const QString &address);
// Puts `text` on the clipboard as plain text, with no message of its own;
// true when the clipboard holds it afterwards (a failed write leaves the
// caller's "copied" mark unset).
[[nodiscard]] bool copyPlainText(const QString &text);

} // namespace lirva::app::screens::share_link
