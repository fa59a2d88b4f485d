#pragma once

#include <QtCore/QString>

#include <optional>

class QLocale;

namespace lirva::app::screens::share_link {

// Invitation names travel with the link to other people: they stay free of
// web addresses and e-mail addresses (a name is no way to hand out a link)
// and within 64 UTF-16 code units once trimmed. Answers the sentence that
// says why a name is refused, in `locale`'s language, or none when it is
// accepted. A blank name is accepted only with `allowEmpty` (the create
// sheet names such an invitation itself).
[[nodiscard]] std::optional<QString>
validateShareLinkName(const QLocale &locale, const QString &name, bool allowEmpty = false);

// "Name must be 1-64 characters."
[[nodiscard]] QString shareLinkNameLengthMessage(const QLocale &locale);
// "Name cannot contain links or email addresses."
[[nodiscard]] QString shareLinkNameContentMessage(const QLocale &locale);
// The rename sheet's title: "Link name".
[[nodiscard]] QString shareLinkEditTitle(const QLocale &locale);
// The tooltip of a link card's rename action: "Rename".
[[nodiscard]] QString shareLinkRenameLabel(const QLocale &locale);

} // namespace lirva::app::screens::share_link
