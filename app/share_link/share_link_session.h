#pragma once

#include "app/share_link/share_link_state.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::playback {
class CurrentPlayBloc;
}

namespace lirva::app::share_link {

class ShareLinkBloc;
class ShareLinkEvent;

// Which session a conflict was about, compared as a whole: a retry goes on
// only while the session is still this one.
struct ShareSessionIdentity {
    std::optional<QString> connectionId;
    std::optional<QString> publicInvitationShortId;
    std::optional<QString> sessionId;
    std::optional<QString> sessionLinkShortId;

    friend bool operator==(const ShareSessionIdentity &, const ShareSessionIdentity &) = default;
};

// A start of a session blocked by the public session that runs: the screens
// offer to leave it and go on (`retry`).
struct ShareSessionConflict {
    // Leaves the running session and then runs the blocked event, while the
    // bloc is open (after it closed: nothing).
    std::function<void()> retry;
    // Leaving ends the session for all participants.
    bool endsForEveryone = false;
    std::optional<QString> sessionName;
};

// Where a new invitation goes: the platform's share sheet where there is
// one; on this desktop the clipboard.
class ShareInvitationOutlet {
public:
    virtual ~ShareInvitationOutlet() = default;
    // Not awaited; its outcome is ignored.
    virtual void shareInvitation(const QString &text, const std::optional<QString> &subject) = 0;
};

// --- tests of the running session ---
[[nodiscard]] ShareSessionIdentity shareSessionIdentity(const ShareLinkBloc &bloc);
// Any session: a link in the state or the manager, or a coordinator context.
[[nodiscard]] bool hasActiveShareSession(const ShareLinkBloc &bloc);
// A session other than the personal one (or an invitation activated on it,
// or a family device steered); only one may run at a time.
[[nodiscard]] bool hasActivePublicShareSession(const ShareLinkBloc &bloc);
// The personal link: the session link when it is personal, else none.
[[nodiscard]] std::optional<ShareLink> personalShareLink(const ShareLinkBloc &bloc);
// The backend said the account is missing ("account_required").
[[nodiscard]] bool isAccountRequired(const std::exception_ptr &error);

// --- texts ---
// English, or Russian when the interface language is "ru".
[[nodiscard]] QString shareLinkInlineText(const ShareLinkBloc &bloc, const QString &english,
                                          const QString &russian);
[[nodiscard]] QString disconnectBeforeStartingAnotherSessionMessage(const ShareLinkBloc &bloc);
// An error's readable text, as the failure texts carry it.
[[nodiscard]] QString shareLinkErrorText(const std::exception_ptr &error);
// "https://<web host>/share/<short id>".
[[nodiscard]] QString shareUrl(const ShareLink &link, const QString &webHost);

// The current state with the conflict `event` met (the identity taken now).
[[nodiscard]] ShareLinkState sessionConflictState(ShareLinkBloc &bloc,
                                                  std::shared_ptr<ShareLinkEvent> event);

// --- clean-up and local player around sessions ---
// Undoes a half-made connection (failures logged with `stage` and
// swallowed), then detaches current play.
[[nodiscard]] QCoro::Task<void>
cleanupFailedSharedConnection(ShareLinkBloc &bloc, bool closeForOwner,
                              shared_playback::ShareSessionContextPtr context, QString stage);
// After a path that left the personal session and started no other: this
// computer registers itself again, so that the account's other devices and
// the family can reach it at once, not only after the next return to the
// foreground. Nothing while a session or a switch runs, or once closed.
void returnToPersonalSession(ShareLinkBloc &bloc);
// Leaves the personal session (closing it when this computer hosts); the
// detach runs also when the leave fails, whose failure then goes on.
[[nodiscard]] QCoro::Task<void> leaveActivePersonalSession(ShareLinkBloc &bloc);
// Pauses the local player before remote-only mode; whether it was playing.
// Fails with "local_pause_failed: …" when the pause cannot be seen.
[[nodiscard]] QCoro::Task<bool>
pauseLocalPlaybackForRemoteMode(ShareLinkBloc &bloc,
                                std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc = {});
// Resumes the local player when it was playing; failures are logged only.
[[nodiscard]] QCoro::Task<void> restoreLocalPlaybackAfterFailedRemoteMode(
    ShareLinkBloc &bloc, bool wasPlaying,
    std::shared_ptr<playback::CurrentPlayBloc> currentPlayBloc = {});
// Waits for a server leave that runs after the local disconnect; a failure
// is logged only; then `onDone`.
[[nodiscard]] QCoro::Task<void> finishRemoteLeaveInBackground(ShareLinkBloc &bloc,
                                                              QCoro::Task<void> leave,
                                                              std::function<void()> onDone);

// What a session's context makes of this computer: its role in the state
// and the manager, and whether it only steers (remote only) or plays along.
[[nodiscard]] SessionRole sessionRoleOf(const shared_playback::ShareSessionContext &context);
[[nodiscard]] ControllerMode controllerModeOf(const shared_playback::ShareSessionContext &context);

} // namespace lirva::app::share_link
