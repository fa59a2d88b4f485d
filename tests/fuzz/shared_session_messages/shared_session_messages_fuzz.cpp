// Any bytes are read as the shared playback engine reads what the network
// sends it: a realtime session message with its payload, a snapshot
// download and an error body. Each gives a value or one of the decoders'
// own errors (a format error, or a type error for a member of the wrong
// kind); anything else, or an error text that is empty, is a fault.
#include "api/client/api_exception.h"
#include "app/shared_playback/shared_playback_api.h"
#include "app/shared_playback/shared_playback_http_exception.h"
#include "app/shared_playback/shared_playback_realtime_event.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>

namespace shared_session_messages_fuzz {

namespace sp = lirva::app::shared_playback;

void readEvent(const QByteArray &bytes) {
    QString why;
    const std::optional<sp::SharedPlaybackRealtimeEvent> event =
        sp::SharedPlaybackRealtimeEvent::tryDecode(bytes, &why);
    if (!event) {
        if (why.isEmpty()) {
            std::abort();
        }
        return;
    }
    try {
        if (event->payload.is_object()) {
            const sp::PlaybackSnapshot snapshot = sp::PlaybackSnapshot::fromJson(event->payload);
            (void)snapshot.toJson();
            (void)event->isStaleAgainst(snapshot);
            (void)event->requiresQueueSnapshot(&snapshot);
            (void)event->requiresQueueSnapshot(nullptr);
            (void)sp::PendingPlaybackCommand::fromJson(event->payload).command.toJson();
            (void)sp::ShareSessionContext::fromJson(event->payload);
        } else if (event->payload.is_array()) {
            for (const sp::Json &entry : event->payload) {
                if (entry.is_object()) {
                    (void)sp::ShareCommandStatus::fromJson(entry);
                }
            }
        }
    } catch (const sp::SharedPlaybackTypeError &) {
    }
}

void readSnapshot(const QByteArray &bytes) {
    try {
        const sp::ShareSnapshotResponse response = sp::decodeShareSnapshotResponse(bytes);
        if (!response.snapshot) {
            std::abort();
        }
        (void)response.snapshot->toJson();
    } catch (const sp::SharedPlaybackFormatError &) {
    } catch (const sp::SharedPlaybackTypeError &) {
    }
}

void readErrorBody(const QString &text) {
    const sp::SharedPlaybackHttpException error = sp::SharedPlaybackHttpException::fromApiException(
        lirva::api::client::ApiException(409, text));
    if (error.detail.isEmpty() || error.toString().isEmpty()) {
        std::abort();
    }
}

} // namespace shared_session_messages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = lirva::fuzz::toBytes(data, size);
    try {
        shared_session_messages_fuzz::readEvent(bytes);
        shared_session_messages_fuzz::readSnapshot(bytes);
        shared_session_messages_fuzz::readErrorBody(lirva::fuzz::toText(data, size));
    } catch (...) {
        std::abort();
    }
    return 0;
}
