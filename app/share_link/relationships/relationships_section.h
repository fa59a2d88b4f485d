#pragma once

#include <QtCore/QString>

namespace lirva::app::share_link::relationships {

// The three sections of the relationships views, in menu order.
enum class RelationshipsSection {
    // Family relationships and their playback devices.
    family,
    // Every relationship with library access: friends and family.
    friends,
    // The invitations this user created.
    requests
};

// "RelationshipsSection." and the value's name.
[[nodiscard]] QString toString(RelationshipsSection section);

// The section's title: Russian when `languageCode` (the interface
// language, deprecated codes already mapped) is "ru", else English.
[[nodiscard]] QString relationshipsTitle(const QString &languageCode, RelationshipsSection section);

} // namespace lirva::app::share_link::relationships
