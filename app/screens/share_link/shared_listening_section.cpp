/*
 * Maps each shared-listening section to its name, label, glyph and route. The functions hold no
 * state and switch over the same enum, so a new section needs a case in each of them as well as an
 * entry in the header's array. The section bar builds its tabs from the first three, and the
 * page's select action navigates to the route.
 */
#include "app/screens/share_link/shared_listening_section.h"

#include "app/base/navigation/navigates.h"
#include "app/screens/share_link/share_inline_text.h"

#include <QtCore/QLocale>

namespace lirva::app::screens::share_link {

namespace nav = base::navigation;

QString toString(SharedListeningSection section) {
    // For example, `family` gives "SharedListeningSection.family".
    return QStringLiteral("SharedListeningSection.") + sectionName(section);
}

// The section bar appends these names to its tab keys, so changing one also changes the key of
// that tab.
QString sectionName(SharedListeningSection section) {
    switch (section) {
    case SharedListeningSection::session:
        return QStringLiteral("session");
    case SharedListeningSection::family:
        return QStringLiteral("family");
    case SharedListeningSection::friends:
        return QStringLiteral("friends");
    case SharedListeningSection::invitations:
        return QStringLiteral("invitations");
    case SharedListeningSection::devices:
        return QStringLiteral("devices");
    }
    // Reached only by a value outside the enum, such as a bad cast from an integer; the result is
    // then a null string. The switch has no default, which lets the compiler warn about a section
    // left out.
    return {};
}

// The English text comes first and the Russian second in each call; swapping them would still
// compile.
QString sectionLabel(const QLocale &locale, SharedListeningSection section) {
    switch (section) {
    case SharedListeningSection::session:
        return shareInlineText(locale, QStringLiteral("Together"), QStringLiteral("Вместе"));
    case SharedListeningSection::family:
        return shareInlineText(locale, QStringLiteral("Family"), QStringLiteral("Семья"));
    case SharedListeningSection::friends:
        return shareInlineText(locale, QStringLiteral("Friends"), QStringLiteral("Друзья"));
    case SharedListeningSection::invitations:
        return shareInlineText(locale, QStringLiteral("Invitations"),
                               QStringLiteral("Приглашения"));
    case SharedListeningSection::devices:
        return shareInlineText(locale, QStringLiteral("Devices"), QStringLiteral("Устройства"));
    }
    return {};
}

components::Glyph sectionGlyph(SharedListeningSection section) {
    using components::Glyph;
    switch (section) {
    case SharedListeningSection::session:
        return Glyph::cellTower;
    case SharedListeningSection::family:
        return Glyph::family;
    case SharedListeningSection::friends:
        return Glyph::group;
    case SharedListeningSection::invitations:
        return Glyph::personAdd;
    case SharedListeningSection::devices:
        return Glyph::devices;
    }
    // A value outside the enum gets the session's glyph, so the caller still has an icon to draw.
    return Glyph::cellTower;
}

QUrl sectionRoute(SharedListeningSection section) {
    switch (section) {
    case SharedListeningSection::session:
        return nav::ShareLinksNavigate::getUri();
    case SharedListeningSection::family:
        return nav::FamilyNavigate::getUri();
    case SharedListeningSection::friends:
        return nav::FriendsNavigate::getUri();
    case SharedListeningSection::invitations:
        return nav::RelationshipRequestsNavigate::getUri();
    case SharedListeningSection::devices:
        return nav::OwnerDevicesNavigate::getUri();
    }
    // The fallback matches the glyph's: an unknown value leads to the session's page.
    return nav::ShareLinksNavigate::getUri();
}

} // namespace lirva::app::screens::share_link
