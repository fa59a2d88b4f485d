// The menu of a painted song row: its commands for the keyboard (the Menu
// key, Shift+F10) and the right mouse button.
#include "app/components/song/list/song_row_delegate.h"

#include "app/ui/theme/custom_theme.h"

#include <QtGui/QAction>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>

namespace lirva::app::components::song {
namespace {

using RowCommand = SongRowDelegate::RowCommand;

// The view key of a command's menu item.
QString songRowMenuItemKey(RowCommand command) {
    switch (command) {
    case RowCommand::play:
        return QStringLiteral("song_row_menu_play");
    case RowCommand::playAndOpen:
        return QStringLiteral("song_row_menu_open_now_playing");
    case RowCommand::like:
        return QStringLiteral("song_row_menu_like");
    case RowCommand::follow:
        return QStringLiteral("song_row_menu_follow");
    case RowCommand::unfollow:
        return QStringLiteral("song_row_menu_unfollow");
    case RowCommand::dislike:
        return QStringLiteral("song_row_menu_dislike");
    case RowCommand::openArtist:
        return QStringLiteral("song_row_menu_open_artist");
    }
    return {};
}

// The groups the menu separates: playing, the ratings, the artist's page.
int songRowMenuGroup(RowCommand command) {
    switch (command) {
    case RowCommand::play:
    case RowCommand::playAndOpen:
        return 0;
    case RowCommand::like:
    case RowCommand::follow:
    case RowCommand::unfollow:
    case RowCommand::dislike:
        return 1;
    case RowCommand::openArtist:
        return 2;
    }
    return 0;
}

} // namespace

QMenu *SongRowDelegate::shownMenu() const {
    return menu_.data();
}

bool SongRowDelegate::onContextMenu(const QPoint &viewportPos, const QPoint &globalPos,
                                    bool byKeyboard) {
    // The window system also reports the Menu key as a context menu after
    // the key itself opened one: that report changes nothing.
    if (menu_ && menu_->isVisible()) {
        return true;
    }
    if (byKeyboard) {
        setFocusShown(true);
        openMenu(view_->currentIndex(), std::nullopt, true);
        return true;
    }
    const QModelIndex index = view_->indexAt(viewportPos);
    if (!index.isValid()) {
        return false;
    }
    if (openIndex_.isValid() && revealed_ != 0) {
        close();
    }
    view_->setCurrentIndex(index);
    openMenu(index, globalPos, false);
    return true;
}

QMenu *SongRowDelegate::openMenu(const QModelIndex &index, std::optional<QPoint> globalPos,
                                 bool byKeyboard) {
    if (!view_ || !index.isValid()) {
        return nullptr;
    }
    const std::vector<RowCommand> commands = commandsOf(index);
    if (commands.empty()) {
        return nullptr;
    }
    if (menu_) {
        menu_->close();
    }
    auto *menu = new QMenu(view_);
    menu->setObjectName(QStringLiteral("song_row_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setPalette(ui_.theme.theme().palette());
    // What a reader says as the menu opens: whose commands these are.
    menu->setAccessibleName(index.data(Qt::AccessibleTextRole).toString());
    const QPersistentModelIndex row(index);
    int group = songRowMenuGroup(commands.front());
    for (const RowCommand command : commands) {
        if (songRowMenuGroup(command) != group) {
            group = songRowMenuGroup(command);
            menu->addSeparator();
        }
        QAction *item = menu->addAction(commandLabel(command));
        item->setObjectName(songRowMenuItemKey(command));
        connect(item, &QAction::triggered, this, [this, row, command] {
            if (row.isValid()) {
                runCommand(row, command);
            }
        });
    }
    menu_ = menu;
    QPoint at;
    if (globalPos) {
        at = *globalPos;
    } else {
        // Under the row's title, at its reading edge, where a reader's eye is.
        const QRect title = geometryOf(index).title;
        const bool rtl = view_->layoutDirection() == Qt::RightToLeft;
        at = view_->viewport()->mapToGlobal(rtl ? title.bottomRight() : title.bottomLeft());
    }
    menu->popup(at);
    if (byKeyboard) {
        menu->setActiveAction(menu->actions().constFirst());
    }
    return menu;
}

} // namespace lirva::app::components::song
