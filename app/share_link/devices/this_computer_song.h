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

// What this computer's player plays as the devices page names it: "Song —
// Artist", the song alone, or none when nothing named plays (texts
// trimmed).
[[nodiscard]] std::optional<QString>
thisComputerSongText(const std::optional<playback::CurrentPlayViewModel> &data);

// Follows the song this computer plays. The device list names a device's
// song as the backend had it when the list was loaded; for this computer
// the page knows better, and current play (fed by the player's pushed
// state) tells it on every change. It follows the current-play bloc bound
// to the system player: the registry's primary one, else the share-link
// bloc's own; never a bloc that mirrors another device.
class ThisComputerSong final : public QObject {
    Q_OBJECT

public:
    using OnChange = std::function<void(const std::optional<QString> &text)>;

    // `onChange` hears every change of the text (not the first one).
    ThisComputerSong(const ShareLinkBloc &bloc, OnChange onChange, QObject *parent = nullptr);
    ~ThisComputerSong() override;

    [[nodiscard]] const std::optional<QString> &text() const { return text_; }

private:
    std::shared_ptr<playback::CurrentPlayBloc> player_;
    OnChange onChange_;
    std::optional<QString> text_;
};

} // namespace lirva::app::share_link
