/*
 * Records the answers of relationship loads in one state, through named updates that differ in how
 * much they replace. A whole load overwrites the lists and the device map, while narrower answers
 * leave the other fields as they were. The values travel inside the update's callback, which
 * applies them to the state it is handed.
 */
#include "app/share_link/relationships/relationships_bloc.h"

#include "app/share_link/share_link_log.h"

#include <utility>

namespace lirva::app::share_link::relationships {

// Gives sizes instead of contents, so ids and names stay out of the text. The devicesOf number
// counts members with an entry, not devices.
QString RelationshipsState::toString() const {
    return QStringLiteral("RelationshipsState(relationships: ") + log_text::countOf(relationships) +
           QStringLiteral(", invites: ") + log_text::countOf(invites) +
           QStringLiteral(", devicesOf: ") + QString::number(familyDevices.size()) +
           QStringLiteral(", libraries: ") + QString::number(libraries.size()) + QLatin1Char(')');
}

RelationshipsBloc::RelationshipsBloc() : WrittenStateBloc(QStringLiteral("RelationshipsBloc")) {}

void RelationshipsBloc::listed(std::vector<RelationshipView> relationships,
                               std::vector<RelationshipInviteView> invites,
                               FamilyDevicesById devices) {
    // The callback owns its values, so it does not depend on the caller's variables when its turn
    // comes.
    update(QStringLiteral("listed"),
           [relationships = std::move(relationships), invites = std::move(invites),
            devices = std::move(devices)](RelationshipsState &state) {
               state.relationships = relationships;
               state.invites = invites;
               state.familyDevices = devices;
           });
}

void RelationshipsBloc::relationshipsListed(std::vector<RelationshipView> relationships,
                                            FamilyDevicesById devices) {
    update(QStringLiteral("relationshipsListed"),
           [relationships = std::move(relationships),
            devices = std::move(devices)](RelationshipsState &state) {
               // Invites are left untouched, so they stay unset if no list has answered yet.
               state.relationships = relationships;
               state.familyDevices = devices;
           });
}

void RelationshipsBloc::devicesRefreshed(FamilyDevicesById devices) {
    update(QStringLiteral("devicesRefreshed"),
           [devices = std::move(devices)](RelationshipsState &state) {
               // Merges by id: with entries for a and b, an answer for b replaces b's list, even
               // with an empty one, and keeps a's.
               for (const auto &[relationshipId, list] : devices) {
                   state.familyDevices[relationshipId] = list;
               }
           });
}

void RelationshipsBloc::libraryChanged(const QString &relationshipId, FriendLibraryView library) {
    update(QStringLiteral("libraryChanged"),
           [relationshipId, library = std::move(library)](RelationshipsState &state) {
               state.libraries[relationshipId] = library;
           });
}

} // namespace lirva::app::share_link::relationships
