#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::app::playback {
class CurrentPlayBloc;
struct CurrentPlayViewModel;
} // namespace lirva::app::playback

namespace lirva::app::share_link {

class ShareLinkBloc;

// What a current-play bloc plays as the devices page names it: "Song —
// Artist", the song alone, or none when nothing named plays (texts
// trimmed).
[[nodiscard]] std::optional<QString>
currentPlaySongText(const std::optional<playback::CurrentPlayViewModel> &data);

// The songs the devices page knows better than the device list, which has
// them as the backend did when it was loaded. Followed: the song, or none
// when the device plays nothing named; not followed: unset, and the list's
// record stands.
struct LiveDeviceSongs {
    // This computer's player, as current play (fed by the player's pushed
    // state) has it.
    std::optional<std::optional<QString>> thisComputer;
    // The device this computer steers (trimmed id) and what plays there, as
    // the session's snapshots that reach its mirroring bloc have it. No
    // other device of the account sends this computer anything.
    QString steeredDeviceId;
    std::optional<std::optional<QString>> steered;

    friend bool operator==(const LiveDeviceSongs &, const LiveDeviceSongs &) = default;
};

// Follows those songs as they change. This computer's is the current-play
// bloc bound to the system player (the registry's primary one, else the
// share-link bloc's own); the steered device's is the registry's bloc the
// share-link bloc follows while it is not the primary one, bound again
// whenever the share-link bloc moves to another device. A device counts as
// followed once its bloc has a view model.
class DeviceSongs final : public QObject {
    Q_OBJECT

public:
    using OnChange = std::function<void(const LiveDeviceSongs &songs)>;

    // `onChange` hears every change (not the first value).
    DeviceSongs(ShareLinkBloc &bloc, OnChange onChange, QObject *parent = nullptr);
    ~DeviceSongs() override;

    [[nodiscard]] const LiveDeviceSongs &songs() const { return songs_; }

private:
    struct Follow {
        std::shared_ptr<playback::CurrentPlayBloc> bloc;
        // The subscription's context: replaced with the bloc it listens to.
        std::unique_ptr<QObject> context;
    };

    void follow(Follow &follow, std::shared_ptr<playback::CurrentPlayBloc> bloc);
    void bindSteered();
    [[nodiscard]] LiveDeviceSongs read() const;
    void update();

    ShareLinkBloc &bloc_;
    OnChange onChange_;
    Follow thisComputer_;
    Follow steered_;
    QString steeredDeviceId_;
    LiveDeviceSongs songs_;
};

} // namespace lirva::app::share_link
