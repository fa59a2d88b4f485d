#pragma once

#include "app/share_link/views/device_views.h"
#include "app/share_link/views/relationship_views.h"
#include "bloc/written_state_bloc.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace lirva::app::share_link::relationships {

// The family members' playback devices, by the relationship's trimmed id.
using FamilyDevicesById = std::map<QString, std::vector<FamilyDeviceView>>;

// The user's relationships as the family, friends and invitations pages and
// the share-links page's family quick access read them. Every state is a
// new state: two states are equal only when one is a copy of the other.
class RelationshipsState : public bloc::WrittenState<RelationshipsState> {
public:
    // Family and friends, in the backend's order; none until a list has
    // answered.
    std::optional<std::vector<RelationshipView>> relationships;
    // The invitations the user made; none until a list has answered.
    std::optional<std::vector<RelationshipInviteView>> invites;
    // Each family member's devices as last loaded; a member whose devices
    // are not known has no entry.
    FamilyDevicesById familyDevices;
    // Friends' libraries by relationship id: being fetched, fetched or
    // failed with a sentence.
    std::map<QString, FriendLibraryView> libraries;

    [[nodiscard]] QString toString() const;
};

// The relationships' state in a bloc of its own, one for the signed-in
// user, so every page that shows them reads the same lists. Its writers are
// the loaders over the backend (the relationships screen's model, the
// family quick access): each answer they get is written through one of the
// calls below. Each call is one event, handled at once when the bloc is
// idle (none of them waits), on the state current when its turn comes.
class RelationshipsBloc final
    : public bloc::WrittenStateBloc<RelationshipsBloc, RelationshipsState> {
public:
    RelationshipsBloc();

    // A whole load answered: the relationships, the invitations and every
    // family member's devices, all three in place of what was known.
    void listed(std::vector<RelationshipView> relationships,
                std::vector<RelationshipInviteView> invites, FamilyDevicesById devices);
    // The relationships answered alone, with the family members' devices as
    // far as they loaded: the invitations stay; the devices are `devices`
    // (a member whose devices failed has none).
    void relationshipsListed(std::vector<RelationshipView> relationships,
                             FamilyDevicesById devices);
    // Some members' devices again: each member in `devices` gets its list,
    // the others keep theirs.
    void devicesRefreshed(FamilyDevicesById devices);
    // A friend's library: being fetched, fetched or failed.
    void libraryChanged(const QString &relationshipId, FriendLibraryView library);
};

} // namespace lirva::app::share_link::relationships

Q_DECLARE_METATYPE(lirva::app::share_link::relationships::RelationshipsState)
