/*
 * Connects the share-link bloc, its links and owner-devices blocs and the family quick access to
 * one ShareLinksScreen. A change in any of these sources ends in renderState(), which builds a
 * complete set of inputs from the current states and this page's own flags, so no section is
 * patched by itself. User actions go the other way, mostly as events added to the bloc. The links
 * load, the history load and other work report failures through one shared error text, so the page
 * tells them apart by the text's beginning and keeps a "failed" flag for each of the two loads.
 * Sign-in runs as a numbered coroutine whose late answers are recognised by their number.
 */
#include "app/screens/share_link/share_links_wrapper.h"

#include "app/components/custom_snack_bar.h"
#include "app/screens/share_link/present_share_link_error.h"
#include "app/screens/share_link/quick_connections.h"
#include "app/screens/share_link/quick_connections_model.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_links_screen.h"
#include "app/screens/share_link/share_links_style.h"
#include "app/screens/share_link/shared_session_panel.h"
#include "app/share_link/family_quick_access.h"
#include "app/share_link/links/share_link_links_events.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_events.h"
#include "app/share_link/share_link_owner_device_events.h"
#include "app/share_link/share_link_recovery_events.h"
#include "app/share_link/share_link_session_events.h"
#include "app/share_link/share_link_switching_events.h"
#include "utils/spawn.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using app::share_link::ShareJoinMode;
using app::share_link::ShareLinksState;
using app::share_link::ShareLinkState;

namespace {

// An empty prefix counts as no match: QString::startsWith() is true for an empty prefix, so
// without that check any error at all would be taken for a failed load.
bool hasErrorPrefix(const std::optional<QString> &error, const QString &prefix) {
    return error && !prefix.isEmpty() && error->startsWith(prefix);
}

} // namespace

ShareLinksLoadFlags shareLinksLoadFlags(const ShareLinkState &state, const ShareLinksState &links,
                                        bool linksLoadFailed) {
    ShareLinksLoadFlags flags;
    // Nothing loaded, no account needed and no failure means the first answer is still awaited:
    // isLoading is true and linksResolved false. Once that load fails, isLoading falls back to the
    // bloc's own flag while linksResolved stays false, so "failed" differs from both "loading" and
    // "loaded".
    const bool waitingForLinks =
        !links.myLinks.has_value() && !links.myLinksAccountRequired && !linksLoadFailed;
    flags.isLoading = state.isLoading || waitingForLinks;
    flags.linksResolved = links.myLinks.has_value() || links.myLinksAccountRequired;
    return flags;
}

std::optional<app::share_link::ShareSessionLink>
shareLinksSessionLink(const ShareLinkState &state) {
    return state.currentSessionLink();
}

QString ShareLinksWrapper::signInErrorText(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("Couldn’t sign in with Apple. Please try again."),
                           QStringLiteral("Не удалось войти с Apple. Попробуйте ещё раз."));
}

ShareLinksWrapper::ShareLinksWrapper(ui::UiContext ui, ShareLinksWrapperDeps deps, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("share_links_wrapper"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ShareLinksScreenActions actions;
    // The handler that adds events holds the bloc itself and not the page, so it does not depend
    // on the page's lifetime. From here on use deps_, since the parameter has been moved from.
    const std::shared_ptr<app::share_link::ShareLinkBloc> bloc = deps_.bloc;
    actions.addEvent = [bloc](std::shared_ptr<app::share_link::ShareLinkEvent> event) {
        bloc->add(std::move(event));
    };
    actions.onSignIn = [this] { signIn(); };
    actions.onCancelSignIn = [this] { cancelSignIn(); };
    actions.onReload = [this] { loadAll(); };
    actions.showPlaybackHistory = [this](QWidget *anchor, const QString &shortId) {
        if (deps_.showPlaybackHistory) {
            deps_.showPlaybackHistory(anchor, shortId);
        } else {
            share_link::showPlaybackHistory(anchor, ui_, deps_.playbackHistory, shortId);
        }
    };
    // These three are handed on as they are, empty ones included; the fallback for an empty hook
    // is not chosen here, unlike the playback history above.
    actions.openCreateSheet = deps_.openCreateSheet;
    actions.openRenameSheet = deps_.openRenameSheet;
    actions.showMessage = deps_.showMessage;
    screen_ = new ShareLinksScreen(ui_, std::move(actions), this);
    column->addWidget(screen_);

    // Only a change of the error text is presented as it comes; the one
    // there already is presented once the page is on screen.
    lastError_ = deps_.bloc->state().error;
    deps_.bloc->listen(this, [this](const ShareLinkState &state) { onState(state); });
    deps_.bloc->links().listen(this, [this](const ShareLinksState &links) { onLinks(links); });
    deps_.bloc->ownerDevices().listen(
        this, [this](const app::share_link::OwnerDevicesState &) { render(); });
    if (deps_.family) {
        connect(deps_.family.get(), &app::share_link::FamilyQuickAccess::changed, this,
                [this] { render(); });
    }
    // Comes after the screen exists and the listeners are attached: loadAll() renders into
    // screen_, and the states its events cause have to reach onState() and onLinks().
    loadAll();
    onScreen_ = std::make_unique<ui::OnScreenRefresh>(
        ui_.scheduler, this, kShareLinks.availabilityRefreshMs, [this] { backgroundRefresh(); });
}

ShareLinksWrapper::~ShareLinksWrapper() {
    // The periodic refresh is stopped before the family is disposed. Its callback holds a bare
    // `this` and would otherwise be able to start another family refresh on the disposed object.
    onScreen_.reset();
    if (deps_.family) {
        // A refresh still running finds its results dropped.
        deps_.family->dispose();
    }
}

void ShareLinksWrapper::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    // After the first frame: an error already there when the page opened.
    const QPointer<ShareLinksWrapper> self(this);
    // The state is read when the callback runs, not when it is scheduled, so an error that was
    // cleared in between is not presented.
    ui_.scheduler.schedule(0, this, [self] {
        if (self) {
            self->present(self->deps_.bloc->state());
        }
    });
}

// Builds the failure text with an empty last argument, which leaves the fixed beginning that
// hasErrorPrefix() compares with. This holds as long as the message puts that argument at its end;
// a message with text after it would no longer match.
QString ShareLinksWrapper::linksErrorPrefix() const {
    return app::share_link::LoadMyShareLinksEvent::loadErrorMessage(*deps_.bloc, QString());
}

QString ShareLinksWrapper::historyErrorPrefix() const {
    return app::share_link::LoadConnectionHistoryEvent::loadErrorMessage(*deps_.bloc, QString());
}

void ShareLinksWrapper::onState(const ShareLinkState &state) {
    // Compared before lastError_ is overwritten. Clearing an error is a change too: after "A",
    // none, "A" the second "A" counts as new and is presented again, while "A" followed by "A" is
    // presented once.
    const bool errorChanged = state.error != lastError_;
    lastError_ = state.error;
    // A failed load is seen as its error arrives; later states may still
    // carry that text while another load runs.
    if (deps_.bloc->links().state().myLinks) {
        // A list that is there outweighs any error text, so a failed reload over an existing list
        // does not mark the links as failed.
        linksLoadFailed_ = false;
    } else if (errorChanged && hasErrorPrefix(state.error, linksErrorPrefix())) {
        linksLoadFailed_ = true;
    }
    // This flag is set here but not cleared here. It goes back to false in loadAll() or in the
    // success callback of refreshAvailability().
    if (errorChanged && hasErrorPrefix(state.error, historyErrorPrefix())) {
        historyLoadFailed_ = true;
    }
    // Drawn after the flags are updated and before the error is presented, so the page behind the
    // message already shows the failed load and not a load under way.
    renderState(state);
    if (errorChanged) {
        present(state);
    }
}

// The invitations live in their own bloc and can arrive without a change of the main state, so the
// failure flag is cleared here as well as in onState().
void ShareLinksWrapper::onLinks(const ShareLinksState &links) {
    if (links.myLinks) {
        linksLoadFailed_ = false;
    }
    renderState(deps_.bloc->state());
}

void ShareLinksWrapper::present(const ShareLinkState &state) {
    if (!state.error || state.error->isEmpty()) {
        return;
    }
    if (deps_.presentError) {
        deps_.presentError(state);
        return;
    }
    utils::spawn(presentShareLinkError(*deps_.bloc, this, ui_, state));
}

void ShareLinksWrapper::render() {
    renderState(deps_.bloc->state());
}

// Reads the links from the bloc even when called from onLinks(), so each caller draws from the
// same source. It may run at any time after the constructor has made screen_.
void ShareLinksWrapper::renderState(const ShareLinkState &state) {
    const app::share_link::ShareLinkBloc &bloc = *deps_.bloc;
    const ShareLinksState &links = bloc.links().state();
    ShareLinksScreenInputs inputs;
    if (links.myLinks) {
        inputs.links = *links.myLinks;
    }
    // Both conditions are needed. After loadAll() the old text may still be in the state although
    // the flag is already down, and a later error of another kind may have replaced the text
    // although the flag is still up.
    if (linksLoadFailed_ && hasErrorPrefix(state.error, linksErrorPrefix())) {
        inputs.linksLoadError = state.error;
    }
    inputs.history = links.connectionHistory;
    if (hasErrorPrefix(state.error, historyErrorPrefix())) {
        inputs.historyLoadError = state.error;
    }
    inputs.webHost = bloc.context().services().webHost;
    if (const std::optional<app::share_link::ShareSessionLink> session =
            shareLinksSessionLink(state)) {
        inputs.sessionLink = session->view();
    }
    if (state.myRole) {
        inputs.role = *state.myRole;
    }
    inputs.controllerMode = state.controllerMode;
    inputs.connectionStatus = state.connectionStatus;
    inputs.playbackStatus = state.sharedPlaybackStatus;
    const ShareLinksLoadFlags flags = shareLinksLoadFlags(state, links, linksLoadFailed_);
    inputs.isLoading = flags.isLoading;
    inputs.linksResolved = flags.linksResolved;
    inputs.accountRequired = links.myLinksAccountRequired;
    inputs.isSigningIn = signingIn_;
    inputs.signInError = signInError_;
    // The same flag as isSigningIn: a running sign-in can be given up at any moment until its
    // answer has been handled.
    inputs.canCancelSignIn = signingIn_;
    screen_->render(inputs);
    renderQuickConnections(state, links);
    renderSessionPanel(state);
}

void ShareLinksWrapper::renderQuickConnections(const ShareLinkState &state,
                                               const ShareLinksState &links) {
    // The whole group is taken off the screen while an account is needed. Clearing quick_ makes
    // the first render after sign-in build a new one instead of updating the removed widget.
    if (links.myLinksAccountRequired) {
        if (quick_) {
            screen_->setQuickConnections(nullptr);
            quick_ = nullptr;
        }
        return;
    }
    QuickConnectionsInputs inputs;
    inputs.state = state;
    inputs.devices = deps_.bloc->ownerDevices().state();
    inputs.links = links;
    if (deps_.family) {
        inputs.familyRelationships = deps_.family->relationships();
        inputs.familyDevices = deps_.family->devicesByRelationship();
        inputs.familyLoading = deps_.family->isLoading();
        inputs.familyError = deps_.family->hasError();
    }
    // The widget is built once and then fed new inputs, so the actions below are set up on the
    // first pass and have to stay valid for its whole life. That is why they capture the bloc or
    // the page and none of the values of this render.
    if (quick_) {
        quick_->render(inputs);
        return;
    }
    const std::shared_ptr<app::share_link::ShareLinkBloc> bloc = deps_.bloc;
    QuickConnectionsActions actions;
    actions.onSelectFamilyDevice = [bloc](const QString &relationshipId, const QString &deviceId) {
        bloc->add(std::make_shared<app::share_link::SelectFamilyPlaybackDeviceEvent>(relationshipId,
                                                                                     deviceId));
    };
    actions.onSelectOwnerDevice = [bloc](const QString &deviceId) {
        bloc->add(std::make_shared<app::share_link::SelectOwnerPlaybackDeviceEvent>(deviceId));
    };
    actions.onJoin = [bloc](const QString &shortId, ShareJoinMode mode) {
        bloc->add(std::make_shared<app::share_link::JoinShareLinkEvent>(shortId, mode));
    };
    actions.onOpenFamily = deps_.openFamily;
    actions.onOpenDevices = deps_.openDevices;
    actions.onShowHistory = [this] { showConnectionHistory(); };
    actions.onRefresh = [this] { loadAll(); };
    quick_ = new QuickConnections(ui_, inputs, std::move(actions));
    quick_->setObjectName(QStringLiteral("share_overview_quick_connections"));
    screen_->setQuickConnections(quick_);
}

void ShareLinksWrapper::renderSessionPanel(const ShareLinkState &state) {
    // The panel follows the relationship id: it appears with the first state that has one, is
    // updated in place while an id remains, and is removed with the first state that has none. A
    // change from one id to another keeps the same panel.
    if (!state.activeFamilyRelationshipId) {
        if (panel_) {
            screen_->setSessionPanel(nullptr);
            panel_ = nullptr;
        }
        return;
    }
    if (panel_) {
        panel_->render(state);
        return;
    }
    const std::shared_ptr<app::share_link::ShareLinkBloc> bloc = deps_.bloc;
    SharedSessionPanelActions actions;
    actions.onModeChanged = [bloc](app::playback::ControllerMode mode) {
        bloc->add(std::make_shared<app::share_link::ChangeControllerModeEvent>(mode));
    };
    actions.onSync = [bloc] { bloc->add(std::make_shared<app::share_link::ForceSyncEvent>()); };
    actions.onDisconnect = [bloc] {
        bloc->add(std::make_shared<app::share_link::CloseShareSessionEvent>(std::function<void()>{},
                                                                            true));
    };
    panel_ = new SharedSessionPanel(ui_, state, std::move(actions));
    panel_->setObjectName(QStringLiteral("share_overview_session_panel"));
    screen_->setSessionPanel(panel_);
}

void ShareLinksWrapper::showConnectionHistory() {
    const ShareLinkState &state = deps_.bloc->state();
    const bool hasSession = shareLinksSessionLink(state).has_value();
    // A history that has not been loaded yet is shown as an empty list.
    std::vector<app::share_link::ConnectionHistoryView> items =
        deps_.bloc->links().state().connectionHistory.value_or(
            std::vector<app::share_link::ConnectionHistoryView>{});
    // Stays an empty function while a session is active or the bloc is loading, so whoever shows
    // the list has to check it before calling. The choice is made once, when the history is
    // opened, and later states do not change it.
    ShareHistoryReconnect reconnect;
    if (!hasSession && !state.isLoading) {
        const std::shared_ptr<app::share_link::ShareLinkBloc> bloc = deps_.bloc;
        reconnect = [bloc](const QString &shortId, ShareJoinMode mode) {
            bloc->add(std::make_shared<app::share_link::JoinShareLinkEvent>(shortId, mode));
        };
    }
    if (deps_.showConnectionHistory) {
        deps_.showConnectionHistory(this, hasSession, std::move(items), std::move(reconnect));
        return;
    }
    showShareConnectionHistory(this, ui_, hasSession, std::move(items), std::move(reconnect));
}

void ShareLinksWrapper::loadAll() {
    // A new load is under way: the page waits for it again. The error of the
    // last failed load goes first, so that a failure of this one is new.
    linksLoadFailed_ = false;
    historyLoadFailed_ = false;
    // Limited to the links error: an unrelated error in the state is left alone. The clearing is
    // what lets onState() see a repeated failure with the same words as a change, and so set the
    // flag again.
    if (hasErrorPrefix(deps_.bloc->state().error, linksErrorPrefix())) {
        deps_.bloc->add(std::make_shared<app::share_link::ClearShareErrorInternalEvent>());
    }
    // Depends on historyLoadFailed_ having been reset above: the history event is built with its
    // negation, so a reload asked for by the user reports a failure that the periodic refresh
    // would keep quiet.
    refreshAvailability();
    deps_.bloc->add(std::make_shared<app::share_link::LoadMyShareLinksEvent>(
        [](const std::vector<app::share_link::ShareLinkView> &) {}));
    // The flags above belong to the page and not to the bloc, so no state change announces them;
    // without this call the old failure could stay on screen until the next state.
    render();
}

void ShareLinksWrapper::refreshAvailability() {
    if (deps_.family) {
        utils::spawn(deps_.family->refresh());
    }
    const QPointer<ShareLinksWrapper> self(this);
    // The callback holds a guarded pointer because the answer may arrive after the page is gone.
    // The last argument is worked out now: true at first, false after a shown failure, and true
    // again once a load has succeeded.
    deps_.bloc->add(std::make_shared<app::share_link::LoadConnectionHistoryEvent>(
        [self](const std::vector<app::share_link::ConnectionHistoryView> &) {
            if (self) {
                self->historyLoadFailed_ = false;
            }
        },
        !historyLoadFailed_));
    // Skipped while a load is running, so that the periodic turn does not put a second one on top
    // of a slow first one.
    if (!deps_.bloc->ownerDevices().state().loading) {
        // A visible load that does not register this computer.
        deps_.bloc->add(
            std::make_shared<app::share_link::LoadOwnerPlaybackDevicesEvent>(false, false));
    }
}

void ShareLinksWrapper::backgroundRefresh() {
    // Without an account the periodic turn does nothing; loadAll() has no such check, so a reload
    // by hand still goes through.
    if (deps_.bloc->links().state().myLinksAccountRequired) {
        return;
    }
    refreshAvailability();
}

void ShareLinksWrapper::signIn() {
    if (signingIn_ || !deps_.signIn) {
        return;
    }
    // Set before the coroutine starts, because a task that finishes at once clears the flag inside
    // runSignIn(); setting it afterwards would leave the page signing in for good.
    signingIn_ = true;
    signInError_.reset();
    render();
    utils::spawn(runSignIn(++signInAttempt_));
}

void ShareLinksWrapper::cancelSignIn() {
    if (!signingIn_) {
        return;
    }
    // The browser flow cannot be stopped from here; its answer is no
    // longer waited for.
    ++signInAttempt_;
    signingIn_ = false;
    render();
}

// Each run carries the number it was started with. Example: a first start gets 1, a cancel raises
// the counter to 2 and a second start gets 3. If the first run then reports success, the page
// reloads, but 1 is not 3, so the second run's busy flag is left as it is.
QCoro::Task<void> ShareLinksWrapper::runSignIn(quint64 attempt) {
    const QPointer<ShareLinksWrapper> self(this);
    ShareSignInOutcome outcome = ShareSignInOutcome::failed;
    try {
        // Both the call and the wait are inside the try, so an exception from either one counts as
        // a failed sign-in and signingIn_ is still cleared below.
        QCoro::Task<ShareSignInOutcome> task = deps_.signIn();
        outcome = co_await std::move(task);
    } catch (...) {
        // The sign-in's own service logs why.
        outcome = ShareSignInOutcome::failed;
    }
    // The page may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self) {
        co_return;
    }
    if (outcome == ShareSignInOutcome::signedIn) {
        // Also after a cancel: the account now works, so the page shows it.
        loadAll();
    }
    if (attempt != signInAttempt_) {
        co_return;
    }
    // A success needs no reset here, since signIn() already cleared the previous message when this
    // attempt began.
    if (outcome == ShareSignInOutcome::failed) {
        signInError_ = signInErrorText(locale());
    }
    signingIn_ = false;
    render();
}

} // namespace lirva::app::screens::share_link
