/*
 * Puts a share button on the page and opens a menu under it for the current song or the whole
 * queue. render() keeps a copy of the queue in queue_, which also decides whether the button
 * shows. A press builds a new menu from it, and a chosen item goes to choose(), which checks
 * queue_ again before it calls the matching hook with the button as anchor.
 */
#include "app/screens/now_playing/current_play_share_menu.h"

#include "app/apple/song/song_attributes.h"
#include "app/components/base_icon_button.h"
#include "app/components/glyph.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/now_playing/now_playing_style.h"
#include "app/ui/theme/custom_theme.h"

#include <QtGui/QIcon>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>

namespace lirva::app::screens::now_playing {

namespace {

using Style = NowPlayingStyle;

} // namespace

CurrentPlayShareMenu::CurrentPlayShareMenu(ui::UiContext ui, Hooks hooks, QWidget *parent)
    : QWidget(parent), ui_(ui), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("current_play_header_share_slot"));
    setFixedSize(Style::kShareSlot, Style::kShareSlot);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const l10n::CustomLocalization texts;
    components::IconButtonOptions options;
    options.key = QStringLiteral("current_play_share_menu");
    options.showShadow = false;
    options.action = [this]() {
        QMenu *menu = buildMenu();
        if (menu == nullptr) {
            return;
        }
        // popup() returns at once, so the menu has to delete itself on closing; otherwise each
        // press would leave another child on this widget.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(button_->mapToGlobal(QPoint(0, button_->height())));
        // Opened by a key (a click gives the button no focus): the keyboard
        // is on the first item it can choose, which a reader then says; with
        // none, the menu said nothing until an arrow was pressed.
        if (button_->hasFocus()) {
            for (QAction *item : menu->actions()) {
                if (item->isEnabled() && !item->isSeparator()) {
                    menu->setActiveAction(item);
                    break;
                }
            }
        }
    };
    button_ = new components::BaseIconButton(ui_, components::Glyph::share, texts.shareShare(),
                                             options, this);
    layout->addWidget(button_, 0, Qt::AlignCenter);
    // Without a view model the button starts hidden.
    render(std::nullopt);
}

bool CurrentPlayShareMenu::canShareSong(const apple::SongPtr &song) {
    // The order matters: each test guards the dereference in the next. An empty name counts as no
    // name.
    return song && song->attributes && song->attributes->name &&
           !song->attributes->name->isEmpty() && song->isrcKey().has_value();
}

void CurrentPlayShareMenu::render(const std::optional<playback::CurrentPlayViewModel> &viewModel) {
    // Cleared first, so a missing model or an empty song list leaves no queue and hides the
    // button.
    queue_.reset();
    if (viewModel && viewModel->currentPlayModel && viewModel->currentPlayModel->songs() &&
        !viewModel->currentPlayModel->songs()->empty()) {
        queue_ = viewModel->currentPlayModel;
    }
    button_->setVisible(queue_.has_value());
}

QMenu *CurrentPlayShareMenu::buildMenu() {
    if (!queue_) {
        return nullptr;
    }
    const l10n::CustomLocalization texts;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("current_play_share_popup"));
    menu->setMinimumWidth(Style::kShareMenuMinWidth);
    menu->setPalette(ui_.theme.theme().palette());
    QAction *song = menu->addAction(texts.shareSong());
    song->setObjectName(QStringLiteral("current_play_share_song_action"));
    // The song item is greyed out rather than left out. The playlist item needs no such test,
    // since a kept queue has songs.
    song->setEnabled(canShareSong(queue_->currentSong()));
    connect(song, &QAction::triggered, this, [this]() { choose(CurrentPlayShareAction::song); });
    QAction *playlist = menu->addAction(texts.sharePlaylist());
    playlist->setObjectName(QStringLiteral("current_play_share_playlist_action"));
    connect(playlist, &QAction::triggered, this,
            [this]() { choose(CurrentPlayShareAction::playlist); });
    return menu;
}

void CurrentPlayShareMenu::choose(CurrentPlayShareAction action) {
    // render() may have changed or cleared queue_ while the menu was open, so the choice acts on
    // the queue as it is now.
    if (!queue_ || !queue_->songs() || queue_->songs()->empty()) {
        return;
    }
    if (action == CurrentPlayShareAction::song) {
        const auto song = queue_->currentSong();
        // Tested again because the current song may differ from the one the menu was built for.
        if (canShareSong(song) && hooks_.shareSong) {
            hooks_.shareSong(song, button_);
        }
        return;
    }
    if (hooks_.sharePlaylist) {
        hooks_.sharePlaylist(*queue_, button_);
    }
}

} // namespace lirva::app::screens::now_playing
