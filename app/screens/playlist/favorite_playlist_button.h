#pragma once

#include "app/components/base_icon_button.h"
#include "app/ui/ui_context.h"
#include "utils/json_sync.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::screens::playlist {

// The backend's favourite playlists as the button uses them.
struct FavoritePlaylistBackend {
    std::function<QCoro::Task<std::vector<utils::Json>>()> list;
    // Each answers whether the backend accepted.
    std::function<QCoro::Task<bool>(std::optional<QString> imageUrl, std::optional<QString> name,
                                    QString playlistId, QString storeFront)>
        save;
    std::function<QCoro::Task<bool>(QString playlistId, QString storeFront)> remove;
};

// The heart of the playlist page's bar: adds the playlist to the user's
// favourite playlists or removes it. Disabled until the first load ends and
// during each change; a favourite is the same id in the same storefront.
class FavoritePlaylistButton final : public components::BaseIconButton {
    Q_OBJECT

public:
    FavoritePlaylistButton(ui::UiContext ui, FavoritePlaylistBackend backend, QString id,
                           QString storeFront, std::optional<QString> name,
                           std::optional<QString> imageUrl, QWidget *parent = nullptr);

    [[nodiscard]] bool isFavorite() const { return m_favorite; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    void toggle();

signals:
    void stateChanged();

private:
    QCoro::Task<void> loadAsync();
    QCoro::Task<void> toggleAsync();
    void render();

    ui::UiContext m_ui;
    FavoritePlaylistBackend m_backend;
    QString m_id;
    QString m_storeFront;
    std::optional<QString> m_name;
    std::optional<QString> m_imageUrl;
    bool m_favorite = false;
    bool m_busy = true;
};

// Whether a favourite row names this playlist in this storefront.
[[nodiscard]] bool isFavoritePlaylistRow(const utils::Json &row, const QString &id,
                                         const QString &storeFront);

} // namespace lirva::app::screens::playlist
