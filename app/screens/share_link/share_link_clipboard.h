#pragma once

#include <QtCore/QString>

namespace lirva::app::screens::share_link {

// Copy and share of a link's share address, one implementation for every
// card. This desktop has no share sheet, so both put the address alone on
// the clipboard, which is what a share sheet would have handed on: copy
// says "Link copied", share "Copied to clipboard". (Only a new invitation
// shared as it is created goes out as the invitation sentence.)
void copyShareAddress(const QString &address);
void shareAddress(const QString &address);
// Puts `text` on the clipboard as plain text, with no message of its own;
// true when the clipboard holds it afterwards (a failed write leaves the
// caller's "copied" mark unset).
[[nodiscard]] bool copyPlainText(const QString &text);

} // namespace lirva::app::screens::share_link
