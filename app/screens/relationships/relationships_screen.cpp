/*
 * Joins the model, the content widget and the share-link bloc into one page. A change of the
 * model, of the lists in its bloc or of the controlled device leads to render(), which copies
 * everything into one snapshot for the content. Button presses go the other way, as actions that
 * start the model's tasks. The session panel follows its own path: onBlocState() makes, updates or
 * drops it straight from the bloc's state.
 */
#include "app/screens/relationships/relationships_screen.h"

#include "app/screens/relationships/relationships_content.h"
#include "app/screens/relationships/relationships_texts.h"
#include "app/screens/share_link/present_share_link_error.h"
#include "app/screens/share_link/share_tabs_binding.h"
#include "app/screens/share_link/shared_session_panel.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_events.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/share_link_switching_events.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

namespace lirva::app::screens::relationships {

namespace {

using app::share_link::RelationshipKind;
using app::share_link::ShareLinkBloc;
using app::share_link::ShareLinkState;
using app::share_link::relationships::RelationshipsScreenModelDeps;

// The session as the model sees it, through the bloc.
RelationshipsSessionPort blocSessionPort(const std::weak_ptr<ShareLinkBloc> &weak) {
    // The port holds the bloc weakly, so a model that keeps the port does not keep the session
    // alive; the bloc is looked up afresh on each call.
    RelationshipsSessionPort port;
    port.activeFamilyRelationshipId = [weak]() -> std::optional<QString> {
        if (const auto bloc = weak.lock()) {
            return bloc->state().activeFamilyRelationshipId;
        }
        return std::nullopt;
    };
    port.closeSession = [weak]() {
        if (const auto bloc = weak.lock()) {
            bloc->add(std::make_shared<app::share_link::CloseShareSessionEvent>(
                std::function<void()>{}, true));
        }
    };
    port.selectFamilyDevice = [weak](const QString &relationshipId, const QString &deviceId,
                                     std::function<void(std::exception_ptr)> onDone) {
        const auto bloc = weak.lock();
        if (!bloc) {
            // Without a bloc the failure is reported through onDone, so a caller waiting for the
            // answer gets one.
            onDone(std::make_exception_ptr(std::logic_error("The shared session is closed.")));
            return;
        }
        bloc->add(std::make_shared<app::share_link::SelectFamilyPlaybackDeviceEvent>(
            relationshipId, deviceId, std::move(onDone)));
    };
    return port;
}

// A task that ends at once, for a caller that must return a task but has no dialog to show.
QCoro::Task<void> nothingToShow() {
    co_return;
}

} // namespace

RelationshipsScreen::RelationshipsScreen(ui::UiContext ui, RelationshipsScreenDeps deps,
                                         QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("relationships_screen"));
    RelationshipsScreenModelDeps modelDeps;
    modelDeps.section = deps_.section;
    modelDeps.makeGateway = deps_.makeGateway;
    modelDeps.bloc = deps_.relationships;
    modelDeps.session = sessionPort();
    // The locale is read on each call, so a language changed later is picked up; once the screen
    // is gone the answer is "en".
    const QPointer<RelationshipsScreen> self(this);
    modelDeps.languageCode = [self]() {
        return self ? relLanguageCode(self->locale()) : QStringLiteral("en");
    };
    modelDeps.scheduler = &ui_.scheduler;
    modelDeps.signIn = deps_.signIn;
    modelDeps.isSignInCancelled = deps_.isSignInCancelled;
    modelDeps.openNowPlaying = deps_.openNowPlaying;
    model_ = new RelationshipsScreenModel(std::move(modelDeps), this);

    RelationshipsContentActions actions;
    RelationshipsScreenModel *model = model_;
    actions.onRefresh = [model]() { utils::spawn(model->load()); };
    actions.onInvite = [self]() {
        if (self) {
            utils::spawn(self->showInviteDialog());
        }
    };
    actions.onEnterCode = deps_.openInviteEntry;
    actions.onSignIn = [model]() { utils::spawn(model->signIn()); };
    actions.onLoadLibrary = [model](const QString &id) { utils::spawn(model->loadLibrary(id)); };
    actions.onConnectDevice = [model](const QString &relationshipId, const QString &deviceId) {
        model->connectFamilyDevice(relationshipId, deviceId);
    };
    actions.onRemove = [model](const QString &id) { utils::spawn(model->remove(id)); };
    actions.onDowngrade = [model](const QString &id) { utils::spawn(model->downgrade(id)); };
    actions.onRevokeInvite = [model](const QString &id) { utils::spawn(model->revokeInvite(id)); };
    content_ = new RelationshipsContent(ui_, std::move(actions), this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content_);

    connect(model_, &RelationshipsScreenModel::changed, this, [this]() { render(); });
    // The lists another page or the share-links page wrote since: shown as
    // soon as they land.
    model_->bloc().listen(
        this, [this](const app::share_link::relationships::RelationshipsState &) { render(); });
    // The error already in the state is noted before the first onBlocState(), so opening the page
    // does not present an old one. That call by hand gives a session already running its panel;
    // content_ must exist by then.
    if (deps_.bloc) {
        lastError_ = deps_.bloc->state().error;
        deps_.bloc->listen(this, [this](const ShareLinkState &state) { onBlocState(state); });
        onBlocState(deps_.bloc->state());
    }
    model_->start();
    render();
}

RelationshipsScreen::~RelationshipsScreen() = default;

// A port given by the caller wins over the bloc; with neither, a default-made port is returned.
RelationshipsSessionPort RelationshipsScreen::sessionPort() {
    if (deps_.session) {
        return *deps_.session;
    }
    if (deps_.bloc) {
        return blocSessionPort(deps_.bloc);
    }
    return {};
}

void RelationshipsScreen::onBlocState(const ShareLinkState &state) {
    // Compared before the members are overwritten: a different relationship or device needs new
    // cards, while the panel takes every state of a running session itself.
    const bool changed = state.activeFamilyRelationshipId != activeRelationshipId_ ||
                         state.activeFamilyDeviceId != activeDeviceId_;
    activeRelationshipId_ = state.activeFamilyRelationshipId;
    activeDeviceId_ = state.activeFamilyDeviceId;
    if (state.activeFamilyRelationshipId) {
        if (panel_ == nullptr) {
            panel_ = new share_link::SharedSessionPanel(
                ui_, state, share_link::sharedSessionPanelActions(deps_.bloc));
            panel_->setObjectName(QStringLiteral("relationships_session_panel"));
            content_->setSessionPanel(panel_);
        } else {
            panel_->render(state);
        }
    } else if (panel_ != nullptr) {
        // The content adopted the panel and deletes it, so the pointer is dropped first and the
        // next session gets a new one.
        panel_ = nullptr;
        content_->setSessionPanel(nullptr);
    }
    if (changed) {
        render();
    }
    // Remembered even while the page is hidden, so such an error is not presented later. On a
    // visible page the same text twice in a row is presented once; with an error-free state in
    // between, twice.
    if (state.error != lastError_) {
        lastError_ = state.error;
        if (state.error && isVisible()) {
            utils::spawn(share_link::presentShareLinkError(*deps_.bloc, this, ui_, state));
        }
    }
}

void RelationshipsScreen::render() {
    RelationshipsContentInputs inputs;
    inputs.section = model_->section();
    inputs.relationships = model_->relationships();
    inputs.invites = model_->invites();
    inputs.familyDevices = model_->familyDevices();
    inputs.libraries = model_->libraries();
    inputs.busyIds = model_->busyIds();
    inputs.loading = model_->loading();
    inputs.accountRequired = model_->accountRequired();
    inputs.signingIn = model_->signingIn();
    inputs.error = model_->error();
    inputs.activeFamilyRelationshipId = activeRelationshipId_;
    inputs.activeFamilyDeviceId = activeDeviceId_;
    content_->render(inputs);
}

QCoro::Task<void> RelationshipsScreen::showInviteDialog() {
    QPointer<RelationshipsScreen> self(this);
    // One composer at a time: a second press while it is open does nothing.
    if (composing_) {
        co_return;
    }
    composing_ = true;
    QCoro::Task<std::optional<RelationshipKind>> choosing =
        showInviteComposer(this, ui_, model_->preselectedInviteKind());
    const std::optional<RelationshipKind> kind = co_await std::move(choosing);
    // The screen may have been closed while the composer was open; its members may be touched only
    // after this check.
    if (!self) {
        co_return;
    }
    // Cleared before the result is looked at, so the composer can be opened again after Cancel as
    // well as after a choice.
    composing_ = false;
    if (!kind) {
        co_return;
    }
    // The link exists only once the invitation is made, so the dialog is passed to the model as a
    // function to run with it.
    RelationshipsScreenModel::ShowInviteLink showLink =
        [self](QString url, RelationshipKind chosen) -> QCoro::Task<void> {
        if (!self) {
            return nothingToShow();
        }
        return showInviteLink(self.data(), self->ui_, std::move(url), chosen,
                              self->deps_.linkActions);
    };
    QCoro::Task<void> creating = model_->createInvite(*kind, std::move(showLink));
    co_await std::move(creating);
}

} // namespace lirva::app::screens::relationships
