#pragma once

#include "app/components/glyph.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <array>

class QLocale;

namespace lirva::app::screens::share_link {

// The sections of the shared-listening feature, in the bar's order.
enum class SharedListeningSection {
    session,
    family,
    friends,
    invitations,
    devices
};

inline constexpr std::array<SharedListeningSection, 5> kSharedListeningSections{
    SharedListeningSection::session, SharedListeningSection::family,
    SharedListeningSection::friends, SharedListeningSection::invitations,
    SharedListeningSection::devices};

// "SharedListeningSection." and the value's name.
[[nodiscard]] QString toString(SharedListeningSection section);
// The value's name ("session", "family", …).
[[nodiscard]] QString sectionName(SharedListeningSection section);
// The section's label in the locale's language (Russian or English).
[[nodiscard]] QString sectionLabel(const QLocale &locale, SharedListeningSection section);
[[nodiscard]] components::Glyph sectionGlyph(SharedListeningSection section);
// The route the section leads to. The invitations section leads to the
// invitations the user made, not to the screen that accepts one.
[[nodiscard]] QUrl sectionRoute(SharedListeningSection section);

} // namespace lirva::app::screens::share_link
