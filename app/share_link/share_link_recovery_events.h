#pragma once

#include "app/playback/current_play_view_model.h"
#include "app/share_link/share_link_events.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace lirva::app::share_link {

// The app came back to the foreground: the session is recovered with the
// app-resume behaviour (the owner claims the host lease again); a failure
// is shown.
class ResumeSharedSessionEvent final : public ShareLinkEvent {
public:
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// The sync button: one recovery run while the state shows loading; a
// failure is only logged, the coordinator's status shows the problem.
class ForceSyncEvent final : public ShareLinkEvent {
public:
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// The host of a session this computer does not own went away.
class HostDisconnectedInternalEvent final : public ShareLinkEvent {
public:
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// A committed snapshot for the local player to follow. Handled later than
// the view state it was made of, so it carries the connection and a test
// of whether a newer apply or another session has replaced it meanwhile.
class SyncWsInternalEvent final : public ShareLinkEvent {
public:
    SyncWsInternalEvent(playback::CurrentPlayViewModel model, std::optional<QString> connectionId,
                        std::function<bool()> isStillWanted)
        : model(std::move(model))
        , connectionId(std::move(connectionId))
        , isStillWanted(std::move(isStillWanted)) {}
    playback::CurrentPlayViewModel model;
    std::optional<QString> connectionId;
    std::function<bool()> isStillWanted;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

// A follower that plays here stops while the host is busy or gone.
class PauseSharedFollowerInternalEvent final : public ShareLinkEvent {
public:
    explicit PauseSharedFollowerInternalEvent(QString connectionId)
        : connectionId(std::move(connectionId)) {}
    QString connectionId;
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override;
};

} // namespace lirva::app::share_link
