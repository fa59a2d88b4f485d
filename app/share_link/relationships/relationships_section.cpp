/*
 * Maps each section to a language-independent identifier and to a title in Russian or English,
 * through two switches that keep no state.
 */
#include "app/share_link/relationships/relationships_section.h"

namespace lirva::app::share_link::relationships {

QString toString(RelationshipsSection section) {
    switch (section) {
    case RelationshipsSection::family:
        return QStringLiteral("RelationshipsSection.family");
    case RelationshipsSection::friends:
        return QStringLiteral("RelationshipsSection.friends");
    case RelationshipsSection::requests:
        return QStringLiteral("RelationshipsSection.requests");
    }
    // Reached only by a value outside the enum, such as one made by a cast; the result is then a
    // null QString.
    return {};
}

QString relationshipsTitle(const QString &languageCode, RelationshipsSection section) {
    // The match is exact and case-sensitive, so "ru-RU" or "RU" gets the English titles.
    const bool russian = languageCode == QLatin1String("ru");
    switch (section) {
    case RelationshipsSection::family:
        return russian ? QStringLiteral("Семья") : QStringLiteral("Family");
    case RelationshipsSection::friends:
        return russian ? QStringLiteral("Друзья") : QStringLiteral("Friends");
    case RelationshipsSection::requests:
        return russian ? QStringLiteral("Приглашения") : QStringLiteral("Invitations");
    }
    return {};
}

} // namespace lirva::app::share_link::relationships
