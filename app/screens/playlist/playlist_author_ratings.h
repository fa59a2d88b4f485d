#pragma once

#include "app/catalogue/playlist_author.h"
#include "app/ui/ui_context.h"
#include "utils/json_sync.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace lirva::app::screens::playlist {

using catalogue::PlaylistAuthorSummary;

using PlaylistAuthorSummaryLoad =
    std::function<QCoro::Task<std::optional<utils::Json>>(QString storeFront, QString playlistId)>;

// The panel under a shared playlist's title: its owner (or "Playlist
// owner"), and once the summary is in, the liked and disliked counts as
// chips, each opening the owner's page on its tab. A failed load offers a
// retry. The summary loads again whenever the panel shows again (back from
// the owner's page, where the user may have rated).
class PlaylistAuthorRatings final : public QWidget {
    Q_OBJECT

public:
    // `open(likes)` opens the owner's page on the likes or dislikes tab.
    PlaylistAuthorRatings(ui::UiContext ui, PlaylistAuthorSummaryLoad load, QString playlistId,
                          QString storeFront, std::optional<QString> curatorName,
                          std::function<void(bool likes)> open, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<PlaylistAuthorSummary> &summary() const { return m_summary; }
    [[nodiscard]] bool failed() const { return m_failed; }
    // The tab the owner's line opens: likes unless only dislikes show.
    [[nodiscard]] bool opensLikes() const;
    void reload();

signals:
    void summaryChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QCoro::Task<void> loadAsync(quint64 generation);
    void render();

    ui::UiContext m_ui;
    PlaylistAuthorSummaryLoad m_load;
    QString m_playlistId;
    QString m_storeFront;
    std::function<void(bool)> m_open;
    std::optional<PlaylistAuthorSummary> m_summary;
    bool m_failed = false;
    bool m_wasHidden = false;
    quint64 m_generation = 0;
    QWidget *m_extra = nullptr;
};

} // namespace lirva::app::screens::playlist
