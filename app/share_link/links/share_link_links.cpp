/*
 * Carries out the events on the user's links and past connections. Each request goes through
 * linksApi, its failure is kept as an exception pointer, and after the wait a closed event stops
 * before it touches the state. A failure goes to showFailure; a success updates bloc.links() or
 * the state where needed and calls onDone last. Revoking and restoring share runLinkCall for this.
 * Deleting is the long path: it may have to leave the running session first, and it also watches
 * the bloc's alive token.
 */
#include "app/playback/current_play_manager.h"
#include "app/share_link/links/share_link_links_events.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_log.h"
#include "app/share_link/share_link_session.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_coordinator.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace lirva::app::share_link {

namespace {

// Throws when there is no client, so it is called inside a try block and the case is shown like a
// failed request. Callers hold the returned pointer during the call, which keeps the client alive
// until the answer arrives.
std::shared_ptr<shared_playback::SharedPlaybackApi> linksApi(const ShareLinkBloc &bloc) {
    if (!bloc.context().services().api) {
        throw std::logic_error("No shared playback REST client");
    }
    return bloc.context().services().api;
}

// Takes the task by value, so this coroutine owns it until it ends.
QCoro::Task<void> ignoreFailure(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        // Logged by nobody: its bloc has gone.
    }
}

// A link of the backend, or of the session in the state.
template <typename Link>
bool hasShortId(const std::optional<Link> &link, const QString &shortId) {
    return link.has_value() && link->shortId == shortId;
}

using ErrorMessage = QString (*)(const ShareLinkBloc &, const QString &);

// Logs a failed call and shows it as the screens do: not loading, the
// error set; what was loaded before stays.
void showFailure(const ShareLinkBloc &bloc, bloc::Emitter<ShareLinkState> &emitter,
                 const QString &logMessage, const std::exception_ptr &failure,
                 ErrorMessage message) {
    const QString text = shareLinkErrorText(failure);
    bloc.context().log().e(logMessage + text, utils::LogError(failure), log_text::tag());
    emitter(bloc.state().copyWith({.error = message(bloc, text), .isLoading = false}));
}

// Runs a links call that answers nothing. True when it succeeded and the
// event goes on; a failure is shown, and a closed event stops quietly.
QCoro::Task<bool>
runLinkCall(ShareLinkBloc &bloc, bloc::Emitter<ShareLinkState> &emitter,
            std::function<QCoro::Task<void>(shared_playback::SharedPlaybackApi &)> call,
            QString logMessage, ErrorMessage message) {
    std::exception_ptr failure;
    try {
        const std::shared_ptr<shared_playback::SharedPlaybackApi> api = linksApi(bloc);
        co_await call(*api);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed wins over failed: an error that arrives for a closed event is neither logged nor
    // shown.
    if (emitter.isDone()) {
        co_return false;
    }
    if (failure) {
        showFailure(bloc, emitter, logMessage, failure, message);
        co_return false;
    }
    co_return true;
}

} // namespace

// --- listing ---

namespace {

// Recognises the error by its prefix: an empty error text leaves just the fixed part of the
// message.
bool isHistoryLoadError(const ShareLinkBloc &bloc, const QString &error) {
    return error.startsWith(LoadConnectionHistoryEvent::loadErrorMessage(bloc, QString()));
}

} // namespace

QString LoadMyShareLinksEvent::loadErrorMessage(const ShareLinkBloc &bloc,
                                                const QString &errorText) {
    return shareLinkInlineText(bloc, QStringLiteral("Failed to load links: "),
                               QStringLiteral("Не удалось загрузить ссылки: ")) +
           errorText;
}

QCoro::Task<void> LoadMyShareLinksEvent::applyAsync(ShareLinkBloc &bloc,
                                                    bloc::Emitter<ShareLinkState> emitter) {
    std::vector<ShareLink> links;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<shared_playback::SharedPlaybackApi> api = linksApi(bloc);
        links = co_await api->getLinks();
    } catch (...) {
        failure = std::current_exception();
    }
    if (emitter.isDone()) {
        co_return;
    }
    if (failure && !isAccountRequired(failure)) {
        showFailure(bloc, emitter, QStringLiteral("Share links load failed: "), failure,
                    &loadErrorMessage);
        co_return;
    }
    // Any failure left at this point means an account is required; the others have returned above.
    const bool accountRequired = failure != nullptr;
    std::vector<ShareLinkView> views = shareLinkViews(links);
    bloc.links().listed(views, accountRequired);
    emitter(bloc.state().copyWithoutError());
    // An empty std::function would throw when called. In the account-required case onDone still
    // runs, with an empty list.
    if (onDone) {
        onDone(views);
    }
}

// The error text has to stay at the end: isHistoryLoadError compares only the start.
QString LoadConnectionHistoryEvent::loadErrorMessage(const ShareLinkBloc &bloc,
                                                     const QString &errorText) {
    return shareLinkInlineText(bloc, QStringLiteral("Failed to load connection history: "),
                               QStringLiteral("Не удалось загрузить историю подключений: ")) +
           errorText;
}

QCoro::Task<void> LoadConnectionHistoryEvent::applyAsync(ShareLinkBloc &bloc,
                                                         bloc::Emitter<ShareLinkState> emitter) {
    std::vector<ConnectionHistoryItem> history;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<shared_playback::SharedPlaybackApi> api = linksApi(bloc);
        history = co_await api->getConnectionHistory();
    } catch (...) {
        failure = std::current_exception();
    }
    if (emitter.isDone()) {
        co_return;
    }
    // The quiet variant ends without emitting and without onDone, so a caller waiting on onDone
    // hears nothing about the failure.
    if (failure && !reportFailure) {
        bloc.context().log().w(QStringLiteral("Connection history load failed again: ") +
                                   shareLinkErrorText(failure),
                               log_text::tag());
        co_return;
    }
    if (failure) {
        showFailure(bloc, emitter, QStringLiteral("Connection history load failed: "), failure,
                    &loadErrorMessage);
        co_return;
    }
    // Only the history changes: an error shown meanwhile stays, except the
    // failure of an earlier load, which this load answers.
    std::vector<ConnectionHistoryView> views = connectionHistoryViews(history);
    bloc.links().historyListed(views);
    ShareLinkState loaded = bloc.state().copyWith({});
    // With the English texts, "Failed to load connection history: timeout" is cleared here, while
    // "Failed to rename link: timeout" stays.
    if (loaded.error && isHistoryLoadError(bloc, *loaded.error)) {
        loaded = loaded.copyWithoutError();
    }
    emitter(std::move(loaded));
    if (onDone) {
        onDone(views);
    }
}

// --- rename ---

QString RenameShareLinkEvent::renameErrorMessage(const ShareLinkBloc &bloc,
                                                 const QString &errorText) {
    return shareLinkInlineText(bloc, QStringLiteral("Failed to rename link: "),
                               QStringLiteral("Не удалось переименовать ссылку: ")) +
           errorText;
}

QCoro::Task<void> RenameShareLinkEvent::applyAsync(ShareLinkBloc &bloc,
                                                   bloc::Emitter<ShareLinkState> emitter) {
    // copyWith keeps an error that is already shown; it is cleared on success below or replaced by
    // the new failure.
    emitter(bloc.state().copyWith({.isLoading = true}));
    std::optional<ShareLink> renamed;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<shared_playback::SharedPlaybackApi> api = linksApi(bloc);
        renamed = co_await api->renameLink(shortId, name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (emitter.isDone()) {
        co_return;
    }
    if (failure) {
        showFailure(bloc, emitter,
                    QStringLiteral("Share link rename failed: shortId=") + shortId +
                        QStringLiteral(", error="),
                    failure, &renameErrorMessage);
        co_return;
    }
    // Read after the wait, so changes made to the state while the request ran are kept.
    const ShareLinkState &state = bloc.state();
    const ShareLinkView renamedView = shareLinkView(*renamed);
    bloc.links().replaced(shortId, renamedView);
    // Collects the changes for a single emit. The session and the public invitation can both hold
    // this link, so each is checked on its own.
    ShareLinkStateChangesWithoutError changes{.isLoading = false};
    if (hasShortId(state.activeSession, shortId)) {
        changes.activeSession = *renamed;
    }
    if (hasShortId(state.activePublicInvitation, shortId)) {
        changes.activePublicInvitation = *renamed;
    }
    if (hasShortId(bloc.context().manager().activeShareLink(), shortId)) {
        bloc.context().manager().updateActiveShareLink(*renamed);
    }
    emitter(state.copyWithoutError(std::move(changes)));
    if (onDone) {
        onDone(renamedView);
    }
}

// --- revoke and restore ---

QString RevokeShareLinkEvent::revokeErrorMessage(const ShareLinkBloc &bloc,
                                                 const QString &errorText) {
    return shareLinkInlineText(bloc, QStringLiteral("Failed to disable link: "),
                               QStringLiteral("Не удалось отключить ссылку: ")) +
           errorText;
}

QCoro::Task<void> RevokeShareLinkEvent::applyAsync(ShareLinkBloc &bloc,
                                                   bloc::Emitter<ShareLinkState> emitter) {
    // A copy for the lambda, which then does not depend on this event object.
    const QString id = shortId;
    // Started first, awaited apart: its temporaries end before the wait.
    QCoro::Task<bool> call = runLinkCall(
        bloc, emitter, [id](shared_playback::SharedPlaybackApi &api) { return api.revokeLink(id); },
        QStringLiteral("Share link revoke failed: shortId=") + shortId + QStringLiteral(", error="),
        &revokeErrorMessage);
    // False means either a failure that is already shown or a closed event; both end here without
    // onDone.
    if (!co_await std::move(call)) {
        co_return;
    }
    // A revoked link is no longer kept as the active public invitation. A running session on it is
    // left alone here, and without such an invitation nothing is emitted.
    if (hasShortId(bloc.state().activePublicInvitation, shortId)) {
        emitter(bloc.state().copyWithoutError({.clearActivePublicInvitation = true}));
    }
    if (onDone) {
        onDone();
    }
}

QString RestoreShareLinkEvent::restoreErrorMessage(const ShareLinkBloc &bloc,
                                                   const QString &errorText) {
    return shareLinkInlineText(bloc, QStringLiteral("Failed to restore link: "),
                               QStringLiteral("Не удалось восстановить ссылку: ")) +
           errorText;
}

QCoro::Task<void> RestoreShareLinkEvent::applyAsync(ShareLinkBloc &bloc,
                                                    bloc::Emitter<ShareLinkState> emitter) {
    const QString id = shortId;
    // Started first, awaited apart: its temporaries end before the wait.
    QCoro::Task<bool> call = runLinkCall(
        bloc, emitter,
        [id](shared_playback::SharedPlaybackApi &api) { return api.restoreLink(id); },
        QStringLiteral("Share link restore failed: shortId=") + shortId +
            QStringLiteral(", error="),
        &restoreErrorMessage);
    if (!co_await std::move(call)) {
        co_return;
    }
    // Success emits nothing, so onDone is the only sign of it.
    if (onDone) {
        onDone();
    }
}

// --- delete ---

QString DeleteShareLinkEvent::deleteErrorMessage(const ShareLinkBloc &bloc,
                                                 const QString &errorText) {
    return shareLinkInlineText(bloc, QStringLiteral("Failed to delete link: "),
                               QStringLiteral("Не удалось удалить ссылку: ")) +
           errorText;
}

QCoro::Task<void> DeleteShareLinkEvent::applyAsync(ShareLinkBloc &bloc,
                                                   bloc::Emitter<ShareLinkState> emitter) {
    // Taken before the first wait and held by this coroutine, so it can still be read once the
    // bloc is gone. After a wait it is checked before the bloc or the emitter is used.
    const std::shared_ptr<const bool> alive = bloc.aliveToken();
    emitter(bloc.state().copyWithoutError({.isLoading = true}));
    bool leftSession = false;
    std::exception_ptr failure;
    try {
        // Dropped before the request, so the state stops offering the link while it is being
        // deleted; isLoading stays set.
        if (hasShortId(bloc.state().activePublicInvitation, shortId)) {
            emitter(bloc.state().copyWithoutError(
                {.clearActivePublicInvitation = true, .isLoading = true}));
        }
        playback::CurrentPlayManager &manager = bloc.context().manager();
        // State and manager are asked separately, as either may hold the link; one match is
        // enough. The same goes for ownership.
        if (hasShortId(bloc.state().activeSession, shortId) ||
            hasShortId(manager.activeShareLink(), shortId)) {
            // A deleted link cannot carry a session: leave it first, for
            // everyone when this user owns it.
            const bool owner =
                bloc.state().myRole == ShareRole::owner || manager.role() == SessionRole::Owner;
            const std::shared_ptr<shared_playback::SharedPlaybackCoordinator> coordinator =
                bloc.context().sharedCoordinator();
            // A QCoro task starts running when it is called, so the leave is under way before the
            // detach is awaited. From here on the task needs an owner on every path: it is
            // awaited, spawned, or handed to the session.
            QCoro::Task<void> leave = coordinator->leave(owner);
            std::exception_ptr detachFailure;
            try {
                co_await manager.detachSharedSession();
            } catch (...) {
                detachFailure = std::current_exception();
            }
            // Checked first: without the bloc there is no session object to take over the leave.
            if (!*alive) {
                // The leave still reaches the server; nobody is left to tell.
                utils::spawn(ignoreFailure(std::move(leave)));
                co_return;
            }
            if (detachFailure || emitter.isDone()) {
                // Every later session start waits for this leave.
                bloc.session().trackPendingSessionCleanup(std::move(leave));
                // The rethrow goes to the outer catch, so the link is not deleted and the detach
                // error is shown as a failed delete, unless the event is closed. A close without
                // an error just ends here.
                if (detachFailure) {
                    std::rethrow_exception(detachFailure);
                }
                co_return;
            }
            // The session disappears from the state as soon as it is detached, without waiting for
            // the server. leftSession is set only now, so a failed detach does not trigger a
            // return to the personal session.
            emitter(bloc.state().clearSession().copyWithoutError({.isLoading = true}));
            leftSession = true;
            std::exception_ptr leaveFailure;
            try {
                co_await std::move(leave);
            } catch (...) {
                leaveFailure = std::current_exception();
            }
            if (!*alive || emitter.isDone()) {
                co_return;
            }
            // A failed leave does not stop the deletion: after a timeout here, say, the error is
            // logged and deleteLink is still called.
            if (leaveFailure) {
                bloc.context().log().e(
                    QStringLiteral("Shared playback remote leave failed while deleting "
                                   "active link: ") +
                        shareLinkErrorText(leaveFailure),
                    utils::LogError(leaveFailure), log_text::tag());
            }
        }
        const std::shared_ptr<shared_playback::SharedPlaybackApi> api = linksApi(bloc);
        co_await api->deleteLink(shortId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || emitter.isDone()) {
        co_return;
    }
    if (failure) {
        showFailure(bloc, emitter,
                    QStringLiteral("Share link delete failed: shortId=") + shortId +
                        QStringLiteral(", error="),
                    failure, &deleteErrorMessage);
        // The session was left even though the delete failed, so the personal one returns here as
        // well. The emit in showFailure may have closed the event, hence the second check.
        if (leftSession && !emitter.isDone()) {
            returnToPersonalSession(bloc);
        }
        co_return;
    }
    // The list is updated before the emit, so whoever reacts to the emit already finds the link
    // gone.
    bloc.links().removed(shortId);
    emitter(bloc.state().copyWithoutError({.isLoading = false}));
    if (leftSession && !emitter.isDone()) {
        returnToPersonalSession(bloc);
    }
    if (onDone) {
        onDone();
    }
}

} // namespace lirva::app::share_link
