/*
 * Shows the playback controls in labelled rows, fed by small sources that hold fixed or locally
 * changed data in place of a player and a library. Everything is built on an inner page widget
 * with its own column, which is added to the host's column at the end. The sources are QObjects
 * with that page as parent, so they are deleted with it and need no other owner. Play buttons do
 * react: a request changes their source's state and the source signals it back.
 */
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/gallery_pages/ui_kit_c_pages.h"
#include "app/components/play_buttons/add_resource_button.h"
#include "app/components/play_buttons/forward_button.h"
#include "app/components/play_buttons/play_action_buttons.h"
#include "app/components/play_buttons/play_button.h"
#include "app/components/play_buttons/random_icon_button.h"
#include "app/components/settings_list.h"
#include "app/components/song_slider/output_volume_control.h"
#include "app/components/song_slider/song_slider_track.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

namespace {

using play_buttons::PlayButtonSource;
using services::common::PlayerStateType;

// A player that is in one state and answers every request at once.
class PlayButtonsPageSource final : public PlayButtonSource {
public:
    PlayButtonsPageSource(std::optional<PlayerStateType> state, QObject *parent)
        : PlayButtonSource(parent), state_(state) {}
    [[nodiscard]] std::optional<PlayerStateType> playerState() const override { return state_; }
    // There is no co_await, and a QCoro task starts running when called, so the new state is in
    // place before the caller gets the task back. The state is stored before the signal, so that a
    // slot reading playerState() finds the new value.
    QCoro::Task<void> requestPlaybackAsync(PlayerStateType target) override {
        state_ = target;
        Q_EMIT stateChanged();
        co_return;
    }

private:
    std::optional<PlayerStateType> state_;
};

// Claims to have data from the start, with five visible playlists, so load() has nothing to do and
// opening a random one leads nowhere.
class PlayButtonsPagePlaylists final : public play_buttons::RandomPlaylistSource {
public:
    using RandomPlaylistSource::RandomPlaylistSource;
    [[nodiscard]] bool hasData() const override { return true; }
    void load() override {}
    [[nodiscard]] int visibleCount() const override { return 5; }
    void openRandom() override {}
};

// The QObject base is there for ownership by the page; the access interface is what the buttons
// use.
class PlayButtonsPageLibrary final
    : public QObject
    , public play_buttons::LibraryPlaylistAccess {
public:
    using QObject::QObject;
    [[nodiscard]] bool isLoaded() const override { return true; }
    void fillStore() override {}
    // Only "pl.added" counts as in the library, which gives the page one button in each state. As
    // addToLibrary() stores nothing, the answer for "pl.new" stays false after a tap.
    [[nodiscard]] bool containsGlobalId(const QString &id) const override {
        return id == QStringLiteral("pl.added");
    }
    void addToLibrary(const QString &) override {}
};

QHBoxLayout *playButtonsPageRow(QWidget *page, ui::UiContext ui, const QString &label) {
    // Works on the inner page, whose column is a QVBoxLayout made before the first call; with any
    // other layout the cast would give null.
    auto *column = qobject_cast<QVBoxLayout *>(page->layout());
    column->addWidget(new LirvaSectionLabel(ui, label, gallerySectionLabelMargins(),
                                            ui::theme::kit::settings.labelSize, page));
    auto *row = new QHBoxLayout;
    row->setSpacing(ui::theme::kit::page.itemGap);
    column->addLayout(row);
    return row;
}

} // namespace

void addPlayButtonsGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *page = new QWidget(host);
    auto *column = new QVBoxLayout(page);
    // The inner page adds no margins of its own, so its content lines up with whatever else the
    // host's column holds.
    column->setContentsMargins(0, 0, 0, 0);

    auto *states = playButtonsPageRow(
        page, ui, QStringLiteral("Play button: paused, playing, stopped, no player"));
    // The last entry is an empty optional, which stands for no player at all and is distinct from
    // a stopped one. The types are spelled out so that all four entries have the same type, as the
    // braced list requires.
    for (const auto state :
         {std::optional(PlayerStateType::pause), std::optional(PlayerStateType::play),
          std::optional(PlayerStateType::stop), std::optional<PlayerStateType>()}) {
        // A source for every button: tapping one changes its own state and leaves the other
        // samples as their label describes them.
        states->addWidget(
            new play_buttons::PlayButton(ui, new PlayButtonsPageSource(state, page), {}, page));
    }
    states->addStretch(1);

    auto *sizes = playButtonsPageRow(page, ui, QStringLiteral("Sizes and faces"));
    sizes->addWidget(new play_buttons::PlayButton(
        ui, new PlayButtonsPageSource(PlayerStateType::pause, page),
        {.iconSize = 24, .size = 32, .key = QStringLiteral("wide_player_play")}, page));
    sizes->addWidget(new play_buttons::PlayButton(
        ui, new PlayButtonsPageSource(PlayerStateType::play, page),
        {.iconSize = 40, .size = 56, .faceColor = ui.theme.colors().primary}, page));
    sizes->addStretch(1);

    auto *transport = playButtonsPageRow(page, ui, QStringLiteral("With forward: English, Arabic"));
    transport->addWidget(new play_buttons::PlayButton(
        ui, new PlayButtonsPageSource(PlayerStateType::play, page), {}, page));
    // The locale is handed over explicitly, so the English and Arabic forms appear side by side
    // whatever language the gallery runs in.
    transport->addWidget(new play_buttons::ForwardButton(
        ui, [] {}, QLocale(QLocale::English), 36, {}, page));
    transport->addSpacing(24);
    transport->addWidget(new play_buttons::PlayButton(
        ui, new PlayButtonsPageSource(PlayerStateType::play, page), {}, page));
    transport->addWidget(new play_buttons::ForwardButton(
        ui, [] {}, QLocale(QLocale::Arabic), 36, {}, page));
    transport->addStretch(1);

    auto *library =
        playButtonsPageRow(page, ui, QStringLiteral("Random playlist, add to library, added"));
    library->addWidget(
        new play_buttons::RandomIconButton(ui, new PlayButtonsPagePlaylists(page), false, page));
    // One access object serves both buttons below; they differ only in the id they ask about. It
    // is passed by reference, so it has to outlive them.
    auto *access = new PlayButtonsPageLibrary(page);
    library->addWidget(
        new play_buttons::AddResourceButton(ui, QStringLiteral("pl.new"), *access, page));
    library->addWidget(
        new play_buttons::AddResourceButton(ui, QStringLiteral("pl.added"), *access, page));
    library->addStretch(1);

    // A list page's pair above its songs.
    auto *pair = playButtonsPageRow(page, ui, QStringLiteral("Shuffle and play a list"));
    auto *actions = new play_buttons::PlayActionButtons(ui, {}, page);
    // The count is given directly, as there is no song list behind this pair.
    actions->setSongCount(12);
    pair->addWidget(actions, 1);
    pair->addStretch(1);

    // The position slider: before any player event, playing (remaining
    // time), and the mini player's thin look.
    auto *sliders =
        playButtonsPageRow(page, ui, QStringLiteral("Position: loading, playing, compact"));
    auto *loading = new song_slider::SongSliderTrack(ui, {}, page);
    // No values at all is the state before the first player event, which is different from a
    // position of zero.
    loading->setValues(std::nullopt);
    auto *playing = new song_slider::SongSliderTrack(ui, {}, page);
    // The texts are passed ready-made next to the numbers and have to agree with them: 83.4
    // seconds is 1:23, and 215.2 - 83.4 = 131.8 seconds remain, shown as -2:11.
    playing->setValues(song_slider::SongSliderValues{83.4, 215.2, QStringLiteral("1:23"),
                                                     QStringLiteral("-2:11")});
    auto *thin = new song_slider::SongSliderTrack(ui, {.compact = true, .showTimes = true}, page);
    thin->setValues(
        song_slider::SongSliderValues{83.4, 215.2, QStringLiteral("1:23"), QStringLiteral("3:36")});
    // Equal stretch factors share the row's width among the three sliders, and no closing stretch
    // is added, so they fill it.
    for (auto *track : {loading, playing, thin}) {
        sliders->addWidget(track, 1);
    }

    // The output volume: the companion app's output, and one it cannot set.
    auto *volumes = playButtonsPageRow(page, ui, QStringLiteral("Output volume"));
    auto *companion = new song_slider::OutputVolumeControl(ui, {}, page);
    companion->setValues({.outputId = QStringLiteral("sink-1"),
                          .outputName = QStringLiteral("Desk DAC · Pexa"),
                          .volume = 0.64,
                          .canSetVolume = true,
                          .canMute = true,
                          .canControl = true});
    auto *fixed = new song_slider::OutputVolumeControl(ui, {}, page);
    // canSetVolume is not named here and keeps its default, while muting stays possible; the error
    // flag is shown on this sample too.
    fixed->setValues({.outputId = QStringLiteral("sink-2"),
                      .outputName = QStringLiteral("Audient iD14"),
                      .volume = 1.0,
                      .canMute = true,
                      .canControl = true,
                      .hasError = true});
    // One above the other: side by side the two named outputs need more
    // than a narrow window's width.
    volumes->addWidget(companion, 1, Qt::AlignTop);
    auto *fixedRow = playButtonsPageRow(page, ui, QStringLiteral("Output volume it cannot set"));
    fixedRow->addWidget(fixed, 1, Qt::AlignTop);

    column->addStretch(1);
    // The host needs a QVBoxLayout as well. Adding the page there also settles its place below
    // earlier content.
    qobject_cast<QVBoxLayout *>(host->layout())->addWidget(page);
}

} // namespace lirva::app::components::gallery_pages
