#pragma once

#include "app/screens/relationships/relationship_invite_dialogs.h"
#include "app/share_link/relationships/relationships_screen_model.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::share_link {
class ShareLinkBloc;
class ShareLinkState;
} // namespace lirva::app::share_link

namespace lirva::app::screens::share_link {
class SharedSessionPanel;
}

namespace lirva::app::screens::relationships {

class RelationshipsContent;

using app::share_link::relationships::RelationshipsScreenModel;
using app::share_link::relationships::RelationshipsSection;
using app::share_link::relationships::RelationshipsSessionPort;

struct RelationshipsScreenDeps {
    RelationshipsSection section = RelationshipsSection::family;
    std::function<app::share_link::relationships::GeneratedRelationshipsGateway()> makeGateway{};
    // The signed-in user's relationships: the lists the screen shows, which
    // its loads write. None: a bloc of the screen's own.
    std::shared_ptr<app::share_link::relationships::RelationshipsBloc> relationships{};
    // The signed-in user's share-link bloc: the device this computer
    // controls, taking control of a family device, the session panel and
    // the bloc's errors. None: no session (the port below, if any, stands in).
    std::shared_ptr<app::share_link::ShareLinkBloc> bloc{};
    std::optional<RelationshipsSessionPort> session{};
    std::function<QCoro::Task<void>()> signIn{};
    std::function<bool(const std::exception_ptr &)> isSignInCancelled{};
    std::function<void()> openNowPlaying{};
    // The invitation screen, to enter a code somebody sent.
    std::function<void()> openInviteEntry{};
    // What Copy and Share do with a new invitation's link.
    InviteLinkActions linkActions = clipboardInviteLinkActions();
};

// The relationships screen of one section: family members with their
// devices (refreshed every 15 s), friends with their libraries, or the
// invitations this user made, as the relationships bloc holds them. It creates invitations (the
// composer, then the one-time link), opens the invitation screen for a code, signs in when the
// backend asks for an account, and, on the family section, shows the shared session of the family
// device this computer controls.
class RelationshipsScreen final : public QWidget {
    Q_OBJECT

public:
    RelationshipsScreen(ui::UiContext ui, RelationshipsScreenDeps deps, QWidget *parent = nullptr);
    ~RelationshipsScreen() override;

    [[nodiscard]] RelationshipsScreenModel &model() const { return *model_; }
    [[nodiscard]] RelationshipsContent &content() const { return *content_; }
    // The composer, then the ready invitation; what the invite buttons run.
    [[nodiscard]] QCoro::Task<void> showInviteDialog();

private:
    void render();
    void onBlocState(const app::share_link::ShareLinkState &state);
    [[nodiscard]] RelationshipsSessionPort sessionPort();

    ui::UiContext ui_;
    RelationshipsScreenDeps deps_;
    RelationshipsScreenModel *model_ = nullptr;
    RelationshipsContent *content_ = nullptr;
    share_link::SharedSessionPanel *panel_ = nullptr;
    std::optional<QString> activeRelationshipId_;
    std::optional<QString> activeDeviceId_;
    std::optional<QString> lastError_;
    bool composing_ = false;
};

} // namespace lirva::app::screens::relationships
