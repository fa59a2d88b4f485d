#pragma once

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::api::models {
struct FamilyPlaybackDeviceDto;
struct OwnerPlaybackDeviceDto;
struct OwnerPlaybackNowPlayingDto;
} // namespace lirva::api::models

namespace lirva::app::share_link {

// What plays on a device, as a page names it: "Song — Artist", the song
// alone, or none when nothing named plays (texts trimmed).
[[nodiscard]] std::optional<QString>
nowPlayingText(const std::optional<api::models::OwnerPlaybackNowPlayingDto> &nowPlaying);

// One of the account's own playback devices, as the pages show it. Absent
// flags of the backend read as false, absent texts as empty.
struct OwnerDeviceView {
    // Trimmed.
    QString deviceId;
    // Trimmed; empty when the device has none.
    QString name;
    std::optional<QString> platform;
    bool thisComputer = false;
    bool available = false;
    // "Song — Artist", the song alone, or none.
    std::optional<QString> nowPlaying;

    friend bool operator==(const OwnerDeviceView &, const OwnerDeviceView &) = default;
};

[[nodiscard]] OwnerDeviceView ownerDeviceView(const api::models::OwnerPlaybackDeviceDto &device);
// The backend's list, in its order.
[[nodiscard]] std::vector<OwnerDeviceView>
ownerDeviceViews(const std::vector<api::models::OwnerPlaybackDeviceDto> &devices);

// A device of a family member, as the pages show it.
struct FamilyDeviceView {
    QString deviceId;
    QString name;
    std::optional<QString> platform;
    bool available = false;
    std::optional<QString> nowPlaying;

    friend bool operator==(const FamilyDeviceView &, const FamilyDeviceView &) = default;
};

[[nodiscard]] FamilyDeviceView familyDeviceView(const api::models::FamilyPlaybackDeviceDto &device);

} // namespace lirva::app::share_link
