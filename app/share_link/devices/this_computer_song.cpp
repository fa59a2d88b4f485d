/*
 * Turns the view model of the system player's current-play bloc into one line of text and reports
 * when that line changes. The constructor takes the first text from the bloc's state and then
 * listens.
 */
#include "app/share_link/devices/this_computer_song.h"

#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_device_registry.h"
#include "app/share_link/share_link_bloc.h"

namespace lirva::app::share_link {

namespace {

std::shared_ptr<playback::CurrentPlayBloc> systemPlayerBloc(const ShareLinkBloc &bloc) {
    const std::shared_ptr<playback::CurrentPlayDeviceRegistry> &registry = bloc.deviceRegistry();
    // With a registry its primary bloc is taken even if that is null; the context's own bloc is
    // used only without a registry.
    return registry ? registry->primaryBloc() : bloc.context().currentPlayBloc();
}

} // namespace

std::optional<QString>
thisComputerSongText(const std::optional<playback::CurrentPlayViewModel> &data) {
    if (!data || !data->nowPlayingItem) {
        return std::nullopt;
    }
    const QString song = data->nowPlayingItem->title.value_or(QString()).trimmed();
    if (song.isEmpty()) {
        return std::nullopt;
    }
    const QString artist = data->nowPlayingItem->artist.value_or(QString()).trimmed();
    // Title " Blue " with artist "Ann" gives "Blue — Ann"; an artist without a title gives none.
    return artist.isEmpty() ? song : song + QStringLiteral(" — ") + artist;
}

ThisComputerSong::ThisComputerSong(const ShareLinkBloc &bloc, OnChange onChange, QObject *parent)
    : QObject(parent), player_(systemPlayerBloc(bloc)), onChange_(std::move(onChange)) {
    if (!player_) {
        return;
    }
    text_ = thisComputerSongText(player_->state().data());
    player_->listen(this, [this](const playback::CurrentPlayState &state) {
        std::optional<QString> text = thisComputerSongText(state.data());
        // Player states that leave the text as it was stop here, so the callback hears changes of
        // the text alone.
        if (text == text_) {
            return;
        }
        // Stored before the callback runs, so text() already gives the new value inside it.
        text_ = std::move(text);
        if (onChange_) {
            onChange_(text_);
        }
    });
}

ThisComputerSong::~ThisComputerSong() = default;

} // namespace lirva::app::share_link
