#pragma once

#include "app/discovery/notifications_bloc.h"
#include "app/screens/discovery/discovery_list_frame.h"

#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace lirva::app::components::images {
class ImageLoader;
}

namespace lirva::app::screens::discovery {

struct NotificationsPageDeps {
    ui::UiContext ui;
    std::shared_ptr<app::discovery::NotificationsBloc> bloc;
    components::images::ImageLoader *loader = nullptr;
    // Routes a link like any incoming one; false when it was not taken.
    std::function<QCoro::Task<bool>(QUrl link)> openLink;
    std::function<void(const QString &albumId, const std::optional<QString> &storeFront)> openAlbum;
    std::function<void(const QString &artistId)> openArtist;
    // Tells the user that a notification's link cannot be opened.
    std::function<void(const QString &text)> showMessage;
    std::function<QWidget *(const std::exception_ptr &, std::function<void()> retry,
                            QWidget *parent)>
        errorPanel;
};

// The page of the route "notifications": the backend's updates newest
// first in three tabs (playlists, albums, artists), narrowed by the search;
// a tap opens the record's link, or the album or artist it names.
class NotificationsPage final : public DiscoveryListFrame {
    Q_OBJECT

public:
    explicit NotificationsPage(NotificationsPageDeps deps, QWidget *parent = nullptr);

    // What a tap on the record does (the rows call it).
    void openItem(const app::discovery::NotificationEntry &entry);

protected:
    void render() override;
    void load() override;

private:
    [[nodiscard]] QWidget *row(const app::discovery::NotificationEntry &entry, int index,
                               QWidget *parent);
    QCoro::Task<void> openLinkAsync(QUrl link);

    NotificationsPageDeps m_deps;
};

} // namespace lirva::app::screens::discovery
