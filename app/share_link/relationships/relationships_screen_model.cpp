/*
 * Runs the backend calls behind a relationships screen and turns their outcome into bloc writes,
 * flags and an error sentence. Calls of a group start together and are awaited to the end, storing
 * values and the first failure in shared holders. After a wait a coroutine checks that the model
 * still exists before it touches a member. Changes, sign-in and new invitations finish by running
 * load, so the lists shown come from the backend and not from local edits. A generation number
 * decides which load may publish, and changed() tells the page to read again.
 */
#include "app/share_link/relationships/relationships_screen_model.h"

#include "api/models/family_playback_device_dto.h"
#include "api/models/friend_liked_song_dto.h"
#include "api/models/friend_playlist_dto.h"
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "app/share_link/relationships/relationship_texts.h"
#include "app/share_link/views/views_of.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

#include <memory>
#include <stdexcept>
#include <utility>

namespace lirva::app::share_link::relationships {

namespace {

using api::models::FamilyPlaybackDeviceDto;
using api::models::FriendLikedSongDto;
using api::models::FriendPlaylistDto;
using api::models::RelationshipDto;
using api::models::RelationshipInviteDto;

using DeviceMap = FamilyDevicesById;

// What the calls started together share: the first failure to arrive.
struct Gathered {
    std::exception_ptr error;
    // Later failures are dropped, so the sentence shown belongs to the failure that arrived first,
    // which need not be the call started first.
    void fail(std::exception_ptr failure) {
        if (!error) {
            error = std::move(failure);
        }
    }
};

// Runs one call of a group to its end, keeping its value or its failure,
// so a failure never leaves a sibling running unawaited.
template <typename T>
QCoro::Task<void> gatherInto(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> value,
                             std::shared_ptr<Gathered> gathered) {
    // On failure the value stays empty, so a caller must check the shared error before it
    // dereferences the result. The holders are shared pointers because both this coroutine and its
    // caller use them across suspensions.
    try {
        *value = co_await std::move(task);
    } catch (...) {
        gathered->fail(std::current_exception());
    }
}

// Fetches one member's devices and stores them as views under the given id. A failure leaves that
// member without an entry and is noted for the group, while the other members' entries stay. The
// gateway and id are taken by value so that they live in the coroutine's frame while it waits.
QCoro::Task<void> gatherDevices(GeneratedRelationshipsGateway gateway, QString relationshipId,
                                std::shared_ptr<DeviceMap> devices,
                                std::shared_ptr<Gathered> gathered) {
    try {
        auto task = gateway.getDevices(relationshipId);
        std::vector<FamilyPlaybackDeviceDto> list = co_await std::move(task);
        (*devices)[relationshipId] = viewsOf(list, &familyDeviceView);
    } catch (...) {
        gathered->fail(std::current_exception());
    }
}

// The devices of every listed family member, all asked for at once.
QCoro::Task<void> loadDevicesOf(GeneratedRelationshipsGateway gateway, QStringList ids,
                                std::shared_ptr<DeviceMap> devices,
                                std::shared_ptr<Gathered> gathered) {
    // A QCoro task starts running when it is created, so this loop sends the requests and the next
    // one merely waits. The total wait is about that of the slowest member, not the sum.
    std::vector<QCoro::Task<void>> running;
    running.reserve(static_cast<std::size_t>(ids.size()));
    for (const QString &id : ids) {
        running.push_back(gatherDevices(gateway, id, devices, gathered));
    }
    // gatherDevices keeps its failures to itself, so one failed member does not cut this loop
    // short and leave the rest unawaited.
    for (QCoro::Task<void> &task : running) {
        co_await std::move(task);
    }
}

// A missing id and a blank one both become empty, which callers leave out, so no request is made
// for a relationship without an id.
QString trimmedId(const std::optional<QString> &id) {
    return id.value_or(QString()).trimmed();
}

// The local failure of an invitation that came back without its link.
class MissingInviteUrl final : public std::logic_error {
public:
    // This type is neither of those the error texts recognise, so the user sees the generic
    // sentence and not this message.
    MissingInviteUrl() : std::logic_error("Relationship invite URL is missing.") {}
};

} // namespace

// bloc_ is read from deps_, which works because deps_ is declared before it and therefore
// initialised first, whatever the order written here.
RelationshipsScreenModel::RelationshipsScreenModel(RelationshipsScreenModelDeps deps,
                                                   QObject *parent)
    : QObject(parent)
    , deps_(std::move(deps))
    , bloc_(deps_.bloc ? deps_.bloc : std::make_shared<RelationshipsBloc>()) {}

RelationshipsScreenModel::~RelationshipsScreenModel() = default;

void RelationshipsScreenModel::start() {
    utils::spawn(load());
    // Without a scheduler the family section still loads but does not refresh. The timer test
    // keeps a second start() from setting up another period, though it does load again.
    if (deps_.section == RelationshipsSection::family && deps_.scheduler != nullptr &&
        !familyRefreshTimer_) {
        familyRefreshTimer_.emplace(*deps_.scheduler);
        familyRefreshTimer_->startPeriodic(kFamilyRefreshMs, this,
                                           [this]() { utils::spawn(refreshFamilyDevices()); });
    }
}

// The static empty list gives the returned reference something that outlives the call. Otherwise
// the reference points into the bloc's state, so it should be read at once and not held across a
// write.
const std::vector<RelationshipView> &RelationshipsScreenModel::relationships() const {
    static const std::vector<RelationshipView> none;
    const std::optional<std::vector<RelationshipView>> &known = bloc_->state().relationships;
    return listed_ && known ? *known : none;
}

const std::vector<RelationshipInviteView> &RelationshipsScreenModel::invites() const {
    static const std::vector<RelationshipInviteView> none;
    const std::optional<std::vector<RelationshipInviteView>> &known = bloc_->state().invites;
    return listed_ && known ? *known : none;
}

const FamilyDevicesById &RelationshipsScreenModel::familyDevices() const {
    static const FamilyDevicesById none;
    return listed_ ? bloc_->state().familyDevices : none;
}

RelationshipKind RelationshipsScreenModel::preselectedInviteKind() const {
    return deps_.section == RelationshipsSection::family ? RelationshipKind::Family
                                                         : RelationshipKind::Friend;
}

// Made once and then kept. Coroutines copy the result before they wait, because this reference
// ends with the model.
const GeneratedRelationshipsGateway &RelationshipsScreenModel::gateway() {
    if (!gateway_) {
        gateway_.emplace(deps_.makeGateway());
    }
    return *gateway_;
}

QString RelationshipsScreenModel::languageCode() const {
    return deps_.languageCode ? deps_.languageCode() : QStringLiteral("en");
}

QString RelationshipsScreenModel::sentence(const std::exception_ptr &error) const {
    return relationshipErrorMessage(error, languageCode());
}

// Reads through relationships(), so it is empty until this model's first load has answered, and a
// timer tick before then asks for nothing.
QStringList RelationshipsScreenModel::familyIds() const {
    QStringList ids;
    for (const RelationshipView &relationship : relationships()) {
        if (relationship.kind == RelationshipKind::Family) {
            const QString id = trimmedId(relationship.id);
            if (!id.isEmpty()) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

// Loads relationships and invitations side by side, then the devices, which need the ids from the
// first answer. One failure anywhere, even for a single member's devices, fails the whole load:
// the bloc is not written and lists shown earlier stay.
QCoro::Task<void> RelationshipsScreenModel::load() {
    QPointer<RelationshipsScreenModel> self(this);
    // Takes a new number so that overlapping loads can be told apart. If load 1 is still waiting
    // when load 2 starts, loadGeneration_ becomes 2; load 1 then returns holding 1 and leaves
    // without publishing.
    const quint64 generation = ++loadGeneration_;
    loading_ = true;
    error_.reset();
    emit changed();
    // Copied: the calls may outlive the model.
    const GeneratedRelationshipsGateway calls = gateway();
    auto gathered = std::make_shared<Gathered>();
    auto relationships = std::make_shared<std::optional<std::vector<RelationshipDto>>>();
    auto invites = std::make_shared<std::optional<std::vector<RelationshipInviteDto>>>();
    // Both tasks are created before either is awaited, so the requests overlap.
    QCoro::Task<void> relationshipsCall =
        gatherInto(calls.getRelationships(), relationships, gathered);
    QCoro::Task<void> invitesCall = gatherInto(calls.getInvites(), invites, gathered);
    co_await std::move(relationshipsCall);
    co_await std::move(invitesCall);
    auto devices = std::make_shared<DeviceMap>();
    // No error means both optionals are filled, which the double dereference below relies on.
    if (!gathered->error) {
        QStringList ids;
        // The ids come from the fresh answer and not from familyIds(), since the bloc does not
        // hold this list yet.
        for (const RelationshipDto &relationship : **relationships) {
            if (relationship.kind == api::models::RelationshipKind::Family) {
                const QString id = trimmedId(relationship.id);
                if (!id.isEmpty()) {
                    ids.push_back(id);
                }
            }
        }
        QCoro::Task<void> deviceCalls = loadDevicesOf(calls, ids, devices, gathered);
        co_await std::move(deviceCalls);
    }
    // Gone, or overtaken by a later load: that one shows its own result.
    if (!self || generation != loadGeneration_) {
        co_return;
    }
    // An overtaken load has left above without clearing this flag; the newer load clears it
    // itself.
    loading_ = false;
    if (gathered->error) {
        const std::optional<QString> code = relationshipErrorCode(gathered->error);
        // A missing account is a state of the page, not an error, so it sets the flag and shows no
        // sentence. An error without a code compares unequal and takes the other branch.
        accountRequired_ = code == QStringLiteral("account_required");
        if (accountRequired_) {
            error_.reset();
        } else {
            error_ = sentence(gathered->error);
        }
    } else {
        accountRequired_ = false;
        // Set before the bloc is written, so a page that reacts to that write already gets the
        // lists from the accessors.
        listed_ = true;
        bloc_->listed(viewsOf(**relationships, &relationshipView),
                      viewsOf(**invites, &relationshipInviteView), std::move(*devices));
    }
    emit changed();
}

// Asks again for the devices of the members already listed, without touching loading_ or error_.
// One member's failure discards the whole round, so the devices shown stay as they were until a
// later tick succeeds.
QCoro::Task<void> RelationshipsScreenModel::refreshFamilyDevices() {
    QPointer<RelationshipsScreenModel> self(this);
    // A refresh still waiting for its answers is not doubled: the one that
    // finished last would otherwise decide what is shown.
    if (refreshRunning_) {
        co_return;
    }
    const QStringList ids = familyIds();
    if (ids.isEmpty()) {
        co_return;
    }
    refreshRunning_ = true;
    // Read but not raised: a refresh must not overtake a load, while a load started during the
    // wait makes this result stale.
    const quint64 generation = loadGeneration_;
    const GeneratedRelationshipsGateway calls = gateway();
    auto devices = std::make_shared<DeviceMap>();
    auto gathered = std::make_shared<Gathered>();
    QCoro::Task<void> deviceCalls = loadDevicesOf(calls, ids, devices, gathered);
    co_await std::move(deviceCalls);
    if (!self) {
        co_return;
    }
    // Cleared before the checks below, because a discarded round must not block the next one.
    refreshRunning_ = false;
    // Failures are silent; a load started meanwhile brings newer devices.
    if (gathered->error || generation != loadGeneration_) {
        co_return;
    }
    bloc_->devicesRefreshed(std::move(*devices));
    emit changed();
}

// Signs in and then reloads. signingIn_ stays set until the reload has ended, so a second call in
// the meantime does nothing and the page does not leave that state before the lists have answered.
QCoro::Task<void> RelationshipsScreenModel::signIn() {
    QPointer<RelationshipsScreenModel> self(this);
    if (signingIn_) {
        co_return;
    }
    signingIn_ = true;
    error_.reset();
    emit changed();
    std::exception_ptr failure;
    try {
        if (!deps_.signIn) {
            // Thrown inside the try, so a missing callback takes the same path as a sign-in that
            // failed.
            throw std::logic_error("Signing in is not available.");
        }
        QCoro::Task<void> signing = deps_.signIn();
        co_await std::move(signing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!failure) {
        QCoro::Task<void> reload = load();
        co_await std::move(reload);
        if (!self) {
            co_return;
        }
    } else if (!(deps_.isSignInCancelled && deps_.isSignInCancelled(failure))) {
        accountRequired_ = true;
        error_ = languageCode() == QStringLiteral("ru")
                     ? QStringLiteral("Не удалось войти с Apple. Попробуйте ещё раз.")
                     : QStringLiteral("Couldn’t sign in with Apple. Please try again.");
    }
    signingIn_ = false;
    emit changed();
}

// This and the next two calls hand over mutate's task as it is; they differ only in the change
// they name.
QCoro::Task<void> RelationshipsScreenModel::remove(QString relationshipId) {
    return mutate(std::move(relationshipId), Change::remove);
}

QCoro::Task<void> RelationshipsScreenModel::downgrade(QString relationshipId) {
    return mutate(std::move(relationshipId), Change::downgrade);
}

QCoro::Task<void> RelationshipsScreenModel::revokeInvite(QString inviteId) {
    return mutate(std::move(inviteId), Change::revoke);
}

QCoro::Task<void> RelationshipsScreenModel::runChange(QString id, Change change) {
    // A revoke carries an invitation's id, which has no meaning among relationship ids, so it is
    // kept out of this comparison.
    if (change != Change::revoke && deps_.session.activeFamilyRelationshipId &&
        deps_.session.activeFamilyRelationshipId() == id && deps_.session.closeSession) {
        // The session on that person's device ends before the access does.
        deps_.session.closeSession();
    }
    // A copy, since the model may be destroyed during the call. Nothing after the awaits below
    // touches a member.
    const GeneratedRelationshipsGateway calls = gateway();
    switch (change) {
    case Change::remove: {
        QCoro::Task<void> call = calls.remove(id);
        co_await std::move(call);
        break;
    }
    case Change::downgrade: {
        QCoro::Task<void> call = calls.downgrade(id);
        co_await std::move(call);
        break;
    }
    case Change::revoke: {
        QCoro::Task<void> call = calls.revokeInvite(id);
        co_await std::move(call);
        break;
    }
    }
}

// Marks the id busy, runs the change and reloads on success. After a failure there is no reload:
// the lists stay as they were and the error's sentence is shown.
QCoro::Task<void> RelationshipsScreenModel::mutate(QString id, Change change) {
    QPointer<RelationshipsScreenModel> self(this);
    busyIds_.insert(id);
    error_.reset();
    emit changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> action = runChange(id, change);
        co_await std::move(action);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        error_ = sentence(failure);
    } else {
        // The reload is awaited before the id is released, so the row stays busy until the new
        // list has answered and cannot be pressed again in its old form.
        QCoro::Task<void> reload = load();
        co_await std::move(reload);
        if (!self) {
            co_return;
        }
    }
    busyIds_.remove(id);
    emit changed();
}

void RelationshipsScreenModel::connectFamilyDevice(const QString &relationshipId,
                                                   const QString &deviceId) {
    // The prefix keeps device ids apart from the relationship and invitation ids in the same set:
    // device 42 is stored as "device:42" and does not mark relationship 42 busy.
    const QString key = QStringLiteral("device:") + deviceId;
    busyIds_.insert(key);
    emit changed();
    QPointer<RelationshipsScreenModel> self(this);
    // Holds a guarded pointer instead of this, because the session may answer after the screen has
    // closed. It must be called for the device to stop being busy.
    auto done = [self, key](std::exception_ptr error) {
        if (!self) {
            return;
        }
        self->busyIds_.remove(key);
        if (error) {
            self->error_ = self->sentence(error);
        } else {
            self->error_.reset();
        }
        emit self->changed();
        if (!error && self->deps_.openNowPlaying) {
            self->deps_.openNowPlaying();
        }
    };
    if (!deps_.session.selectFamilyDevice) {
        // Goes through the same callback, so the busy mark set above is removed and the generic
        // sentence is shown.
        done(std::make_exception_ptr(std::logic_error("No shared session.")));
        return;
    }
    deps_.session.selectFamilyDevice(relationshipId, deviceId, std::move(done));
}

QCoro::Task<void> RelationshipsScreenModel::loadLibrary(QString relationshipId) {
    QPointer<RelationshipsScreenModel> self(this);
    if (askedLibraries_.contains(relationshipId)) {
        co_return;
    }
    // Recorded before the first wait, so a second call is turned away while the first is still
    // fetching, not just after it has finished.
    askedLibraries_.insert(relationshipId);
    // Written before the requests start, so the page can show progress for this friend meanwhile.
    bloc_->libraryChanged(relationshipId, FriendLibraryView::loadingView());
    emit changed();
    const GeneratedRelationshipsGateway calls = gateway();
    auto gathered = std::make_shared<Gathered>();
    auto likes = std::make_shared<std::optional<std::vector<FriendLikedSongDto>>>();
    auto playlists = std::make_shared<std::optional<std::vector<FriendPlaylistDto>>>();
    QCoro::Task<void> likesCall = gatherInto(calls.getLikes(relationshipId), likes, gathered);
    QCoro::Task<void> playlistsCall =
        gatherInto(calls.getPlaylists(relationshipId), playlists, gathered);
    co_await std::move(likesCall);
    co_await std::move(playlistsCall);
    if (!self) {
        co_return;
    }
    // Starts from a fresh view that replaces the loading one. It holds either an error or both
    // lists: if the playlists fail, likes that did arrive are not shown.
    FriendLibraryView view;
    if (gathered->error) {
        view.error = sentence(gathered->error);
    } else {
        view.likes = viewsOf(**likes, &friendLikeView);
        view.playlists = viewsOf(**playlists, &friendPlaylistView);
    }
    bloc_->libraryChanged(relationshipId, std::move(view));
    emit changed();
}

// Failures of creating the invitation and of showLink meet in one handler, which gives them a
// sentence. A failure of the reload is handled inside load and does not arrive here.
QCoro::Task<void> RelationshipsScreenModel::createInvite(RelationshipKind kind,
                                                         ShowInviteLink showLink) {
    QPointer<RelationshipsScreenModel> self(this);
    error_.reset();
    emit changed();
    std::exception_ptr failure;
    try {
        const GeneratedRelationshipsGateway calls = gateway();
        QCoro::Task<std::optional<RelationshipInviteDto>> creating =
            calls.createInvite(wireRelationshipKind(kind));
        const std::optional<RelationshipInviteDto> invite = co_await std::move(creating);
        // No invitation, no link and a blank link all become an empty string, so one test covers
        // the three cases.
        const QString url = invite ? invite->inviteUrl.value_or(QString()).trimmed() : QString();
        if (url.isEmpty()) {
            throw MissingInviteUrl();
        }
        // If the screen closed during the request, the link is not shown and the coroutine ends
        // quietly. Without a showLink callback the lists are still loaded.
        if (self && showLink) {
            QCoro::Task<void> shown = showLink(url, kind);
            co_await std::move(shown);
        }
        // Checked again because the model may have been destroyed while the user had the link
        // open.
        if (self) {
            QCoro::Task<void> reload = load();
            co_await std::move(reload);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure) {
        co_return;
    }
    error_ = sentence(failure);
    emit changed();
}

} // namespace lirva::app::share_link::relationships
