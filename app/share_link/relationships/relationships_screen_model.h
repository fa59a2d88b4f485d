#pragma once

#include "app/share_link/relationships/generated_relationships_gateway.h"
#include "app/share_link/relationships/relationships_bloc.h"
#include "app/share_link/relationships/relationships_section.h"
#include "app/share_link/views/device_views.h"
#include "app/share_link/views/relationship_views.h"
#include "utils/scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::share_link::relationships {

using app::share_link::FriendLibraryView;

// What the relationships views need of the shared session: which family
// relationship this computer controls now, closing that session (the
// computer registering itself as a playback device again), and taking
// control of a family member's device (`onDone` gets nothing on success,
// the error otherwise, once).
struct RelationshipsSessionPort {
    std::function<std::optional<QString>()> activeFamilyRelationshipId{};
    std::function<void()> closeSession{};
    std::function<void(const QString &relationshipId, const QString &deviceId,
                       std::function<void(std::exception_ptr)> onDone)>
        selectFamilyDevice{};
};

struct RelationshipsScreenModelDeps {
    RelationshipsSection section = RelationshipsSection::family;
    // The signed-in user's relationships: the answers go to it and the
    // lists are read from it. None: a bloc of the model's own.
    std::shared_ptr<RelationshipsBloc> bloc{};
    // Made on first use.
    std::function<GeneratedRelationshipsGateway()> makeGateway{};
    RelationshipsSessionPort session{};
    // The interface language ("ru" writes Russian), asked for each sentence.
    std::function<QString()> languageCode{};
    // The family section's device refresh runs on it.
    utils::Scheduler *scheduler = nullptr;
    // Signs this computer in with an account (Sign in with Apple when it has
    // none); fails when it could not. `isSignInCancelled` tells a sheet the
    // user closed from a failure.
    std::function<QCoro::Task<void>()> signIn{};
    std::function<bool(const std::exception_ptr &)> isSignInCancelled{};
    // After a device was taken over: the now-playing page.
    std::function<void()> openNowPlaying{};
};

// The state of one relationships screen and what its controls start: the
// lists loaded together (relationships, invitations, every family member's
// devices, written to the relationships bloc as the views the pages read),
// the family section's device refresh every 15 s, the sign-in
// gate, removing, downgrading and revoking, taking control of a family
// device, a friend's library, and creating an invitation. Every sentence a
// failure shows is `relationshipErrorMessage`'s. Results that arrive after
// the model is gone are dropped; of overlapping loads only the one started
// last is shown, and a device refresh never overlaps another one.
class RelationshipsScreenModel final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kFamilyRefreshMs = 15'000;

    explicit RelationshipsScreenModel(RelationshipsScreenModelDeps deps, QObject *parent = nullptr);
    ~RelationshipsScreenModel() override;

    // The first load, and on the family section the periodic device refresh.
    void start();

    [[nodiscard]] RelationshipsSection section() const { return deps_.section; }
    // The bloc the lists are in; the page listens to it.
    [[nodiscard]] RelationshipsBloc &bloc() const { return *bloc_; }
    // The lists as the bloc holds them, once this model's own load has
    // answered: before that none, so a page opens on its progress indicator
    // whatever another page listed earlier.
    [[nodiscard]] const std::vector<RelationshipView> &relationships() const;
    [[nodiscard]] const std::vector<RelationshipInviteView> &invites() const;
    // By trimmed relationship id.
    [[nodiscard]] const FamilyDevicesById &familyDevices() const;
    [[nodiscard]] const std::map<QString, FriendLibraryView> &libraries() const {
        return bloc_->state().libraries;
    }
    [[nodiscard]] const QSet<QString> &busyIds() const { return busyIds_; }
    [[nodiscard]] bool loading() const { return loading_; }
    [[nodiscard]] bool accountRequired() const { return accountRequired_; }
    [[nodiscard]] bool signingIn() const { return signingIn_; }
    [[nodiscard]] const std::optional<QString> &error() const { return error_; }
    [[nodiscard]] bool familyRefreshRunning() const { return refreshRunning_; }

    // The lists, every family member's devices; never fails.
    [[nodiscard]] QCoro::Task<void> load();
    // The family members' devices again; silent, and nothing while one runs.
    [[nodiscard]] QCoro::Task<void> refreshFamilyDevices();
    [[nodiscard]] QCoro::Task<void> signIn();
    [[nodiscard]] QCoro::Task<void> remove(QString relationshipId);
    [[nodiscard]] QCoro::Task<void> downgrade(QString relationshipId);
    [[nodiscard]] QCoro::Task<void> revokeInvite(QString inviteId);
    void connectFamilyDevice(const QString &relationshipId, const QString &deviceId);
    // Once per relationship while the model lives, even after a failure.
    [[nodiscard]] QCoro::Task<void> loadLibrary(QString relationshipId);
    // Creates an invitation of `kind`, hands its one-time link to `showLink`
    // (which completes when the user is done with it) and loads the lists.
    using ShowInviteLink = std::function<QCoro::Task<void>(QString url, RelationshipKind kind)>;
    [[nodiscard]] QCoro::Task<void> createInvite(RelationshipKind kind, ShowInviteLink showLink);

    // The kind a new invitation starts on in this section.
    [[nodiscard]] RelationshipKind preselectedInviteKind() const;

signals:
    void changed();

private:
    enum class Change {
        remove,
        downgrade,
        revoke
    };
    [[nodiscard]] QCoro::Task<void> mutate(QString id, Change change);
    [[nodiscard]] QCoro::Task<void> runChange(QString id, Change change);
    [[nodiscard]] const GeneratedRelationshipsGateway &gateway();
    [[nodiscard]] QString languageCode() const;
    [[nodiscard]] QString sentence(const std::exception_ptr &error) const;
    [[nodiscard]] QStringList familyIds() const;

    RelationshipsScreenModelDeps deps_;
    std::optional<GeneratedRelationshipsGateway> gateway_;
    std::shared_ptr<RelationshipsBloc> bloc_;
    // This model's own load has answered: the page shows the bloc's lists.
    bool listed_ = false;
    // The friends whose library this model asked for.
    QSet<QString> askedLibraries_;
    QSet<QString> busyIds_;
    bool loading_ = true;
    bool accountRequired_ = false;
    bool signingIn_ = false;
    std::optional<QString> error_;
    // The number of the load started last: only its result is shown.
    quint64 loadGeneration_ = 0;
    bool refreshRunning_ = false;
    std::optional<utils::Timer> familyRefreshTimer_;
};

} // namespace lirva::app::share_link::relationships
