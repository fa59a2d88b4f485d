#pragma once

#include "app/catalogue/playlist_author.h"
#include "app/screens/playlist/playlist_author_artist_card.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lirva::app::components {
class LirvaSegmentedControl;
}

namespace lirva::app::screens::playlist {

struct PlaylistAuthorPageDeps {
    ui::UiContext ui;
    catalogue::PlaylistAuthorSources sources;
    PlaylistAuthorArtistCardDeps rows;
    // Back to where the page was opened from.
    std::function<void()> back;
    // A short message (a failed rating: "Network error.").
    std::function<void(const QString &)> showMessage;
};

// The owner of a shared playlist: the artists they liked and disliked in
// two tabs, and the user's own rating of those artists, one row at a time
// or in bulk over a selection. Nothing is kept between visits.
class PlaylistAuthorPage final : public QWidget {
    Q_OBJECT

public:
    PlaylistAuthorPage(PlaylistAuthorPageDeps deps, QString playlistId, QString storeFront,
                       bool liked, QWidget *parent = nullptr);
    ~PlaylistAuthorPage() override;

    [[nodiscard]] catalogue::PlaylistAuthorController &controller() { return *m_controller; }
    [[nodiscard]] int rowCount() const { return int(m_rows.size()); }
    [[nodiscard]] PlaylistAuthorArtistCard *row(const QString &key) const;

private:
    void setupHeader(QVBoxLayout *column);
    void render();
    void renderTabs();
    void renderToolbar();
    void renderBody();
    void renderRows(const std::vector<catalogue::PlaylistAuthorArtist> &artists);
    QWidget *retryButton(std::function<void()> onPressed, const QString &key, QWidget *parent);

    PlaylistAuthorPageDeps m_deps;
    std::unique_ptr<catalogue::PlaylistAuthorController> m_controller;
    components::LirvaSegmentedControl *m_tabs = nullptr;
    QWidget *m_tabsBox = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_state = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QLabel *m_footer = nullptr;
    bool m_rowsLiked = true;
    std::map<QString, PlaylistAuthorArtistCard *> m_rows;
};

} // namespace lirva::app::screens::playlist
