/*
 * Keeps a record of the song text on this computer's player and on the device it steers, and calls
 * back when that record changes. Player states, registry changes and share-link states all lead to
 * update(), which reads both texts again and compares them with the stored record. The registry
 * and share-link handlers call bindSteered() first, so the read follows the bloc that is current
 * by then.
 */
#include "app/share_link/devices/device_songs.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/share_link/share_link_bloc.h"

namespace lirva::app::share_link {

namespace {

// With a registry, its primary bloc stands for this computer even while the context's bloc belongs
// to a steered device.
std::shared_ptr<playback::CurrentPlayBloc> systemPlayerBloc(const ShareLinkBloc &bloc) {
    const std::shared_ptr<playback::CurrentPlayDeviceRegistry> &registry =
        bloc.devicePlayback().registry();
    return registry ? registry->primaryBloc() : bloc.context().currentPlayBloc();
}

// Unset until `bloc` has a view model: before it, the list's record stands.
std::optional<std::optional<QString>>
followedSong(const std::shared_ptr<playback::CurrentPlayBloc> &bloc) {
    if (!bloc || !bloc->state().data()) {
        return std::nullopt;
    }
    // The outer optional is set even if the inner one is empty: a loaded view model without a
    // title means no song, not an unknown one.
    return currentPlaySongText(bloc->state().data());
}

} // namespace

std::optional<QString>
currentPlaySongText(const std::optional<playback::CurrentPlayViewModel> &data) {
    if (!data) {
        return std::nullopt;
    }
    std::optional<QString> title;
    std::optional<QString> artist;
    // A player item wins even if its title is blank; the queue is not consulted then.
    if (data->nowPlayingItem) {
        title = data->nowPlayingItem->title;
        artist = data->nowPlayingItem->artist;
    } else if (data->currentPlayModel) {
        // A bloc that mirrors another device has no player item of its own:
        // the queue's current song is what plays there.
        const apple::SongPtr song = data->currentPlayModel->currentSong();
        if (song && song->attributes) {
            title = song->attributes->name;
            artist = song->attributes->artistName;
        }
    }
    // Title " Intro " and artist "Air" give "Intro — Air"; a blank artist gives "Intro", and a
    // blank title gives no value even with an artist.
    const QString song = title.value_or(QString()).trimmed();
    if (song.isEmpty()) {
        return std::nullopt;
    }
    const QString by = artist.value_or(QString()).trimmed();
    return by.isEmpty() ? song : song + QStringLiteral(" — ") + by;
}

DeviceSongs::DeviceSongs(ShareLinkBloc &bloc, OnChange onChange, QObject *parent)
    : QObject(parent), bloc_(bloc), onChange_(std::move(onChange)) {
    follow(thisComputer_, systemPlayerBloc(bloc_));
    if (const auto &registry = bloc_.devicePlayback().registry()) {
        connect(registry.get(), &playback::CurrentPlayDeviceRegistry::changed, this, [this] {
            bindSteered();
            update();
        });
    }
    // The share-link bloc moves to another device's current-play bloc as
    // this computer steers another device, or stops steering it.
    bloc_.listen(this, [this](const ShareLinkState &) {
        bindSteered();
        update();
    });
    bindSteered();
    songs_ = read();
}

DeviceSongs::~DeviceSongs() = default;

void DeviceSongs::follow(Follow &follow, std::shared_ptr<playback::CurrentPlayBloc> bloc) {
    // Handlers call this repeatedly, so an unchanged bloc keeps its one listener.
    if (bloc == follow.bloc) {
        return;
    }
    // The context object bounds the old subscription, so it goes before the bloc is replaced.
    follow.context.reset();
    follow.bloc = std::move(bloc);
    if (!follow.bloc) {
        return;
    }
    follow.context = std::make_unique<QObject>();
    follow.bloc->listen(follow.context.get(),
                        [this](const playback::CurrentPlayState &) { update(); });
}

void DeviceSongs::bindSteered() {
    const std::shared_ptr<playback::CurrentPlayDeviceRegistry> &registry =
        bloc_.devicePlayback().registry();
    std::shared_ptr<playback::CurrentPlayBloc> steered;
    QString deviceId;
    if (registry) {
        const std::shared_ptr<playback::CurrentPlayBloc> &current =
            bloc_.context().currentPlayBloc();
        const std::optional<QString> &selected = registry->selectedDeviceId();
        // If one condition fails, id and bloc both stay empty and the previous steered device is
        // dropped.
        if (current && current != registry->primaryBloc() && registry->owns(current.get()) &&
            selected && !selected->trimmed().isEmpty()) {
            steered = current;
            deviceId = selected->trimmed();
        }
    }
    steeredDeviceId_ = deviceId;
    follow(steered_, std::move(steered));
}

LiveDeviceSongs DeviceSongs::read() const {
    return {.thisComputer = followedSong(thisComputer_.bloc),
            .steeredDeviceId = steeredDeviceId_,
            .steered = followedSong(steered_.bloc)};
}

void DeviceSongs::update() {
    LiveDeviceSongs next = read();
    if (next == songs_) {
        return;
    }
    // Stored before the callback, so code that compares again during it sees the new record.
    songs_ = std::move(next);
    if (onChange_) {
        onChange_(songs_);
    }
}

} // namespace lirva::app::share_link
