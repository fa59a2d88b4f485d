#pragma once

#include "app/apple/playlist/playlist.h"
#include "app/charts/top_playlist_bloc.h"
#include "app/components/cards/resource_grid_body.h"
#include "app/components/lookup/docked_search.h"
#include "app/components/lookup/lookup_input.h"
#include "app/settings/settings_view_model.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;

namespace lirva::app::components::cards {
class ResourceGridView;
class ResourceCardFactory;
} // namespace lirva::app::components::cards

namespace lirva::app::settings {
class SettingsBloc;
}
namespace lirva::app::ui {
class CustomRefresher;
}
namespace lirva::app::screens::settings {
class TopChartsRegionCard;
}

namespace lirva::app::screens::library {

// The playlists a search text leaves: with a text, the loaded playlists
// whose name, curator or short note contains it, without the All tile;
// without one, the All tile first and every loaded playlist.
[[nodiscard]] std::vector<apple::Playlist>
topPlaylistVisible(const app::charts::TopPlaylistModel &model, const QString &query,
                   const QString &allTitle);

struct TopPlaylistPageDeps {
    ui::UiContext ui;
    std::shared_ptr<app::charts::TopPlaylistBloc> bloc;
    components::cards::ResourceCardFactory *cards = nullptr;
    // The storefront card above the charts follows the settings' list of
    // storefronts; no card without them.
    std::shared_ptr<app::settings::SettingsBloc> settings{};
    // The storefront the user browses (the card's current one).
    std::function<QString()> selectedStorefront{};
    // Saves a picked storefront and reloads the charts for it; true once
    // the pick took effect (the picker then closes).
    std::function<QCoro::Task<bool>(app::settings::StorefrontData)> selectStorefront{};
};

// The page of the route "topPlaylist": the storefront card (a tap picks
// another storefront, whose charts then load), the storefront's chart
// playlists as tiles, the All tile first, 100 more as the list nears its
// end up to 200, and a lookup field (in the app bar from 1024 pixels,
// above the list below that; Ctrl+F focuses it). An empty chart or a failed
// first page shows the error panel "Unable to load playlists" with a retry.
class TopPlaylistPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideFrom = 1024;

    explicit TopPlaylistPage(TopPlaylistPageDeps deps, QWidget *parent = nullptr);
    ~TopPlaylistPage() override;

    void setQuery(const QString &query);
    // Opens the storefront picker over the window.
    void openStorefronts();
    // Ctrl+F: the field above the list when shown, else the app bar's.
    void focusSearch();
    [[nodiscard]] components::cards::ResourceGridView *grid() const { return m_body->grid(); }
    // The refresh key or pulling past the top: the charts from their first page.
    [[nodiscard]] ui::CustomRefresher *refresher() const { return m_body->refresher(); }
    [[nodiscard]] int shownCount() const { return m_shown; }
    [[nodiscard]] settings::TopChartsRegionCard *regionCard() const { return m_card; }
    [[nodiscard]] components::lookup::LookupInput *inlineSearch() const {
        return m_search->inlineField();
    }
    [[nodiscard]] components::lookup::LookupInput *appBarSearch() const {
        return m_search->appBarField();
    }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render(const app::charts::TopPlaylistState &state);
    void renderRegion();
    void loadMoreIfNear();
    QCoro::Task<void> pickStorefront(app::settings::StorefrontData storefront,
                                     QPointer<QWidget> sheet);

    TopPlaylistPageDeps m_deps;
    QString m_query;
    std::unique_ptr<components::cards::ResourceGridBody> m_body;
    QWidget *m_region = nullptr;
    settings::TopChartsRegionCard *m_card = nullptr;
    components::lookup::DockedSearch *m_search = nullptr;
    int m_shown = -1;
    bool m_settingsAsked = false;
};

} // namespace lirva::app::screens::library
