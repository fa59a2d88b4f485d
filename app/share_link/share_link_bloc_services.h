#pragma once

#include "app/apple/song/song.h"
#include "app/share_link/playable_queue_builder.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::l10n {
class CustomLocalization;
}

namespace lirva::app::base::device {
class DeviceInformation;
}

namespace lirva::app::shared_playback {
class SharedPlaybackApi;
class SharedVolumeController;
} // namespace lirva::app::shared_playback

namespace lirva::app::share_link {

class OwnerDevicesBloc;
class ShareInvitationOutlet;

// What the bloc works with besides the five collaborators of its
// constructor: the REST client that starts sessions, the scheduler whose
// clock is the local time, the catalogue's look-up of songs by ISRC, and
// the one volume controller of the process (none where there is no
// player host).
struct ShareLinkBlocServices {
    std::shared_ptr<shared_playback::SharedPlaybackApi> api;
    utils::Scheduler *scheduler = nullptr;
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList isrcs)> songsByIsrc;
    std::shared_ptr<shared_playback::SharedVolumeController> volume;
    // Makes the ids of new shared queue entries (random UUIDs by default).
    PlayableQueueBuilder::UuidSource newUuid;
    // The message catalogue (none before it is loaded) and the interface
    // language code ("ru" picks the Russian inline texts).
    std::function<const l10n::CustomLocalization *()> localization;
    std::function<QString()> languageCode;
    // Where a new invitation is shared, and the product's web host of its
    // link ("lirva.app" when empty).
    std::shared_ptr<ShareInvitationOutlet> invitationOutlet;
    QString webHost;
    // What the system calls this computer: the name it registers under as
    // an owner playback device (a fallback name without it).
    std::shared_ptr<base::device::DeviceInformation> deviceInformation;
    // Where the account's playback devices are kept for the pages that show
    // them; without one the bloc keeps its own.
    std::shared_ptr<OwnerDevicesBloc> ownerDevices;
};

} // namespace lirva::app::share_link
