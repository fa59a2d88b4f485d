#pragma once

// Small pieces the player flows share. Private to host/music: included only
// by the playback_flows*.cpp files.

#include "host/platform/music_item.h"
#include "host/platform/player_error.h"
#include "toolkit/method_call.h"
#include "utils/cancellation_token.h"
#include "utils/scheduler.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <type_traits>

namespace lirva::host::platform {
class MusicPlayer;
}

namespace lirva::host::music::flow_steps {

// Ends a flow without touching the player or the bookkeeping again: a
// newer call owns them now, or the host is going away.
struct FlowSuperseded {};

[[nodiscard]] toolkit::Value toValue(const QStringList &list);
[[nodiscard]] QStringList withoutEmpty(const QStringList &ids);

// The platform's cancellation error, as a stale step reports it.
[[nodiscard]] platform::PlayerError cancellationError();
// Any failure as the platform's error object would describe it.
[[nodiscard]] platform::PlayerError asPlayerError(const std::exception_ptr &error);
// {"nativeDomain", "nativeCode"} of a failed player or service step.
[[nodiscard]] toolkit::Value nativeDetails(const platform::PlayerError &error);

// The catalogue's answer keyed by song id; when one id comes back more than
// once the first song wins.
[[nodiscard]] QHash<QString, platform::Song> songsById(const QList<platform::Song> &songs);
// The songs of `ids` in their order that `player` can play; an id listed
// twice gives its song twice.
[[nodiscard]] QList<platform::Song> playableSongs(const QStringList &ids,
                                                  const QHash<QString, platform::Song> &byId,
                                                  const platform::MusicPlayer &player);

// A cancellable sleep on `scheduler`: fails with utils::OperationCancelled
// once `cancel` fires. The scheduler outlives every flow, so a flow may
// sleep after its owner is gone and notice that when it wakes.
QCoro::Task<void> sleepAsync(utils::Scheduler &scheduler, qint64 ms,
                             utils::CancellationToken cancel);
// The same sleep, except that it also ends, normally and at once, when
// `hurry` fires: a pacing wait that a waiting command may cut short.
QCoro::Task<void> sleepUnlessHurriedAsync(utils::Scheduler &scheduler, qint64 ms,
                                          utils::CancellationToken cancel,
                                          utils::CancellationToken hurry);

// A pacing sleep that nothing cancels: it ends, normally, after `ms` or as
// soon as `wake` fires, whichever comes first.
QCoro::Task<void> sleepOrWakeAsync(utils::Scheduler &scheduler, qint64 ms,
                                   utils::CancellationToken wake);

// Awaits `task` until it ends or `cancel` fires, whichever comes first. On
// cancellation the flow stops waiting at once (utils::OperationCancelled)
// and the abandoned call may still complete on its own; its outcome is
// dropped. A player call that never returns can so not hold a cancelled
// flow (and the answer of its cancellation) for ever.
template <typename T>
QCoro::Task<T> untilCancelledAsync(QCoro::Task<T> task, utils::CancellationToken cancel) {
    cancel.throwIfCancelled();
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    utils::SharedCompletion<Stored> done;
    const auto relay = [](QCoro::Task<T> inner,
                          utils::SharedCompletion<Stored> target) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                target.complete(true);
            } else {
                target.complete(co_await std::move(inner));
            }
        } catch (...) {
            target.fail(std::current_exception());
        }
    };
    utils::spawn(relay(std::move(task), done));
    cancel.onCancel(nullptr, [done]() mutable {
        done.fail(std::make_exception_ptr(utils::OperationCancelled()));
    });
    if constexpr (std::is_void_v<T>) {
        co_await done.waitAsync();
    } else {
        co_return co_await done.waitAsync();
    }
}

} // namespace lirva::host::music::flow_steps
