#pragma once

#include "app/share_link/relationships/relationships_section.h"
#include "app/share_link/views/relationship_views.h"

#include <QtCore/QString>

#include <optional>

class QLocale;

namespace lirva::app::screens::relationships {

using app::share_link::relationships::RelationshipsSection;

// The English or the Russian text, by the locale (Russian for "ru").
[[nodiscard]] QString relText(const QLocale &locale, const QString &english,
                              const QString &russian);
// The locale's language code as the error sentences take it.
[[nodiscard]] QString relLanguageCode(const QLocale &locale);

// The section's explanation under its title.
[[nodiscard]] QString relationshipsExplanation(const QLocale &locale, RelationshipsSection section);
// The intro's invite button: "Invite family", "Invite friend", "Create link".
[[nodiscard]] QString relationshipsInviteLabel(const QLocale &locale, RelationshipsSection section);
// The sign-in panel's message.
[[nodiscard]] QString relationshipsSignInMessage(const QLocale &locale,
                                                 RelationshipsSection section);
// The empty panel's title and message.
[[nodiscard]] QString relationshipsEmptyTitle(const QLocale &locale, RelationshipsSection section);
[[nodiscard]] QString relationshipsEmptyMessage(const QLocale &locale,
                                                RelationshipsSection section);
// The label of an invitation's status; an unknown one reads "Unavailable".
[[nodiscard]] QString
inviteStatusText(const QLocale &locale,
                 std::optional<app::share_link::RelationshipInviteStatus> status);
// The invitation link dialog's message for the kind.
[[nodiscard]] QString inviteReadyMessage(const QLocale &locale,
                                         app::share_link::RelationshipKind kind);

} // namespace lirva::app::screens::relationships
