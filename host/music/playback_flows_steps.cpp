/*
 * Converts lists and failures into the shapes the channel answers need, picks playable songs, and
 * provides the timed waits of the playback flows. Nothing here keeps state between calls. Song
 * selection takes two steps: index the songs by id, then walk the wanted ids against that index.
 * In each wait, a timer and token callbacks settle one shared completion, and a wait that ends
 * normally resumes its caller on the main thread.
 */
#include "host/music/playback_flows_steps.h"

#include "host/music/main_thread.h"
#include "host/platform/music_player.h"
#include "toolkit/value.h"

namespace lirva::host::music::flow_steps {

using platform::PlayerError;

toolkit::Value toValue(const QStringList &list) {
    // Starting from an array makes an empty list come out as an empty array, not null.
    toolkit::Value value = toolkit::Value::array();
    for (const QString &text : list) {
        value.push_back(toolkit::toStdString(text));
    }
    return value;
}

QStringList withoutEmpty(const QStringList &ids) {
    QStringList kept;
    for (const QString &id : ids) {
        if (!id.isEmpty()) {
            kept << id;
        }
    }
    return kept;
}

PlayerError cancellationError() {
    return {QStringLiteral("NSCocoaErrorDomain"), 3072,
            QStringLiteral("The operation was cancelled.")};
}

// `error` must not be null, since rethrowing a null exception_ptr is undefined. Handlers are tried
// in order, so PlayerError has to come before std::exception, or its domain and code would be
// flattened to the playback domain and 0, and resume's isRecoverable check depends on both.
PlayerError asPlayerError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const PlayerError &failure) {
        return failure;
    } catch (const utils::OperationCancelled &) {
        return cancellationError();
    } catch (const std::exception &failure) {
        return {QString::fromLatin1(platform::error_domain::kPlayback), 0,
                QString::fromUtf8(failure.what())};
    } catch (...) {
        return {QString::fromLatin1(platform::error_domain::kPlayback), 0,
                QStringLiteral("Unknown failure.")};
    }
}

toolkit::Value nativeDetails(const PlayerError &error) {
    toolkit::Value details = toolkit::Value::object();
    details["nativeDomain"] = toolkit::toStdString(error.domain());
    details["nativeCode"] = error.code();
    return details;
}

QHash<QString, platform::Song> songsById(const QList<platform::Song> &songs) {
    QHash<QString, platform::Song> byId;
    for (const auto &song : songs) {
        // QHash::insert replaces an existing value, so without this test the last duplicate would
        // win.
        if (!byId.contains(song.id)) {
            byId.insert(song.id, song);
        }
    }
    return byId;
}

QList<platform::Song> playableSongs(const QStringList &ids,
                                    const QHash<QString, platform::Song> &byId,
                                    const platform::MusicPlayer &player) {
    QList<platform::Song> songs;
    for (const QString &id : ids) {
        const auto it = byId.constFind(id);
        // Unknown and unplayable ids are dropped silently, so positions may not match `ids`: a, b,
        // a with b unplayable gives a, a.
        if (it != byId.cend() && player.canPlay(*it)) {
            songs.append(*it);
        }
    }
    return songs;
}

QCoro::Task<void> sleepAsync(utils::Scheduler &scheduler, qint64 ms,
                             utils::CancellationToken cancel) {
    cancel.throwIfCancelled();
    utils::SharedCompletion<bool> done;
    const auto timer = scheduler.schedule(ms, nullptr, [done]() mutable { done.complete(true); });
    // The callback holds the scheduler by reference, so the scheduler must outlive it.
    cancel.onCancel(nullptr, [done, timer, &scheduler]() mutable {
        scheduler.cancel(timer);
        done.fail(std::make_exception_ptr(utils::OperationCancelled()));
    });
    // A cancelled wait throws here and skips the hop below, so a caller that catches it must hop
    // itself before relying on the main thread.
    co_await done.waitAsync();
    MainThreadHop hop;
    co_await hop;
}

QCoro::Task<void> sleepUnlessHurriedAsync(utils::Scheduler &scheduler, qint64 ms,
                                          utils::CancellationToken cancel,
                                          utils::CancellationToken hurry) {
    cancel.throwIfCancelled();
    utils::SharedCompletion<bool> done;
    const auto timer = scheduler.schedule(ms, nullptr, [done]() mutable { done.complete(true); });
    hurry.onCancel(nullptr, [done, timer, &scheduler]() mutable {
        scheduler.cancel(timer);
        // Completes where the cancel callback fails: the caller carries on as if the full time had
        // passed.
        done.complete(true);
    });
    cancel.onCancel(nullptr, [done, timer, &scheduler]() mutable {
        scheduler.cancel(timer);
        done.fail(std::make_exception_ptr(utils::OperationCancelled()));
    });
    co_await done.waitAsync();
    MainThreadHop hop;
    co_await hop;
}

QCoro::Task<void> sleepOrWakeAsync(utils::Scheduler &scheduler, qint64 ms,
                                   utils::CancellationToken wake) {
    // A wake looks the same as a timeout, so callers recheck their state afterwards, as
    // resumePlaybackAsync does.
    co_await sleepUnlessHurriedAsync(scheduler, ms, utils::CancellationToken(), std::move(wake));
}

} // namespace lirva::host::music::flow_steps
