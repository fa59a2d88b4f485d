/*
 * Builds the device rows of the pages from the backend's records. Owner and family devices go
 * through one shared template, which trims the id and name and fills in absent values; an owner's
 * row then also gets the flag for this computer. The text on what plays is built from the same
 * trimmed strings, so a blank name counts as an absent one.
 */
#include "app/share_link/views/device_views.h"

#include "api/models/family_playback_device_dto.h"
#include "api/models/owner_playback_device_dto.h"
#include "api/models/owner_playback_now_playing_dto.h"
#include "app/share_link/views/views_of.h"

namespace lirva::app::share_link {

namespace {

QString trimmed(const std::optional<QString> &text) {
    // Absent and blank both come out empty, so callers need a single isEmpty test.
    return text.value_or(QString()).trimmed();
}

} // namespace

std::optional<QString>
nowPlayingText(const std::optional<api::models::OwnerPlaybackNowPlayingDto> &nowPlaying) {
    if (!nowPlaying) {
        return std::nullopt;
    }
    const QString song = trimmed(nowPlaying->name);
    // The song decides: an artist without a song name gives none.
    if (song.isEmpty()) {
        return std::nullopt;
    }
    const QString artist = trimmed(nowPlaying->artistName);
    // Song " Blue " with artist "Ann" gives "Blue — Ann"; with a blank artist it gives "Blue".
    return artist.isEmpty() ? song : song + QStringLiteral(" — ") + artist;
}

namespace {

// What an owner's and a family member's device rows both show.
template <typename View, typename Device>
View commonDeviceView(const Device &device) {
    // One body serves both kinds of row because their views and records name these fields alike; a
    // field renamed in one of them stops this from compiling.
    View view;
    view.deviceId = trimmed(device.deviceId);
    view.name = trimmed(device.name);
    view.platform = device.platform;
    view.available = device.isAvailable.value_or(false);
    view.nowPlaying = nowPlayingText(device.nowPlaying);
    return view;
}

} // namespace

OwnerDeviceView ownerDeviceView(const api::models::OwnerPlaybackDeviceDto &device) {
    OwnerDeviceView view = commonDeviceView<OwnerDeviceView>(device);
    view.thisComputer = device.isCurrentDevice.value_or(false);
    return view;
}

std::vector<OwnerDeviceView>
ownerDeviceViews(const std::vector<api::models::OwnerPlaybackDeviceDto> &devices) {
    return viewsOf(devices, &ownerDeviceView);
}

FamilyDeviceView familyDeviceView(const api::models::FamilyPlaybackDeviceDto &device) {
    return commonDeviceView<FamilyDeviceView>(device);
}

} // namespace lirva::app::share_link
