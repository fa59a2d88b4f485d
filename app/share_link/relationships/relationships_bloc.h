#pragma once

#include "app/share_link/views/device_views.h"
#include "app/share_link/views/relationship_views.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"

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
class RelationshipsState {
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

    // What the bloc base asks for when an event fails: this state again, as
    // a new state (the writes cannot fail).
    struct FailedEventChanges {
        std::optional<int> data{};
        std::exception_ptr error{};
        std::optional<bool> isLoading{};
    };
    [[nodiscard]] RelationshipsState copy(const FailedEventChanges &) const { return next(); }
    // This state's fields as a new state.
    [[nodiscard]] RelationshipsState next() const;

    [[nodiscard]] bool sameAs(const RelationshipsState &other) const {
        return serial_ == other.serial_;
    }
    friend bool operator==(const RelationshipsState &a, const RelationshipsState &b) {
        return a.sameAs(b);
    }

private:
    quint64 serial_ = 0;
};

class RelationshipsBloc;

class RelationshipsEvent : public bloc::QvBlocEvent<RelationshipsBloc, RelationshipsState> {};

// The relationships' state in a bloc of its own, one for the signed-in
// user, so every page that shows them reads the same lists. Its writers are
// the loaders over the backend (the relationships screen's model, the
// family quick access): each answer they get is written through one of the
// calls below. Each call is one event, handled at once when the bloc is
// idle (none of them waits), on the state current when its turn comes.
class RelationshipsBloc final : public bloc::QvBloc<RelationshipsEvent, RelationshipsState> {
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

private:
    void update(QString name, std::function<void(RelationshipsState &)> change);
};

} // namespace lirva::app::share_link::relationships

Q_DECLARE_METATYPE(lirva::app::share_link::relationships::RelationshipsState)
