// The input is a notification's message text. Whatever it holds, reading it
// never throws, the maps it yields are objects, and what a tap would open is
// an absolute link, an album or artist id, or the refusal of a broken link.
#include "api/models/push_update.h"
#include "app/discovery/notification_record.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>

namespace notification_message_fuzz {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace notification_message_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace notification_message_fuzz;
    using lirva::api::models::ContentTypeResource;
    using lirva::app::discovery::NotificationEntry;
    using lirva::app::discovery::NotificationTarget;
    const QString text = lirva::fuzz::toText(data, size);
    for (const ContentTypeResource kind :
         {ContentTypeResource::Album, ContentTypeResource::ArtistRecom,
          ContentTypeResource::PlaylistRecom}) {
        lirva::api::models::PushUpdate record;
        record.id = QStringLiteral("fuzz");
        record.contentType = kind;
        record.contentValue = text;
        const std::vector<NotificationEntry> entries{NotificationEntry::from(record)};
        const NotificationEntry &entry = entries.front();
        if (entry.message) {
            require(entry.message->data.is_object());
            require(entry.message->dataMessage.is_object());
        }
        const NotificationTarget target = lirva::app::discovery::notificationTarget(entry);
        switch (target.kind) {
        case NotificationTarget::Kind::link:
            require(target.link.isValid() && !target.link.isRelative());
            break;
        case NotificationTarget::Kind::album:
            require(kind == ContentTypeResource::Album);
            break;
        case NotificationTarget::Kind::artist:
            require(kind == ContentTypeResource::ArtistRecom);
            break;
        case NotificationTarget::Kind::invalidLink:
        case NotificationTarget::Kind::nothing:
            break;
        }
        (void)lirva::app::discovery::notificationArtwork(entry);
        (void)lirva::app::discovery::filterNotifications(entries, -1, QStringLiteral("a"));
    }
    return 0;
}
