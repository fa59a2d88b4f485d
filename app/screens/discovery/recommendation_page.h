#pragma once

#include "app/components/cards/resource_grid.h"
#include "app/discovery/recommendation_bloc.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace lirva::app::components {
class ResourceGroupPlayback;
}
namespace lirva::app::ui {
class CustomRefresher;
}

namespace lirva::app::screens::discovery {

struct RecommendationPageDeps {
    ui::UiContext ui;
    std::shared_ptr<app::discovery::RecommendationBloc> bloc;
    // The tiles of the groups (albums, playlists, stations).
    components::cards::ResourceCardServices cards;
    // Plays a whole group from its title row; none: the rows take no tap.
    components::ResourceGroupPlayback *playback = nullptr;
    std::function<QWidget *(const std::exception_ptr &, std::function<void()> retry,
                            QWidget *parent)>
        errorPanel;
    // Part of a longer page that scrolls it (home): no scroll area, refresher
    // or page frame of its own; as tall as what it shows.
    bool embedded = false;
};

// One group of the list: its title row, the grid of its items and its
// nested groups, each a group of its own keyed "<parent key>.<index>". A
// group with an empty list and no nested groups takes no room. Without a
// recommendation it is the placeholder: a skeleton title and 11 tiles.
class RecommendationCard final : public QWidget {
    Q_OBJECT

public:
    RecommendationCard(const RecommendationPageDeps &deps,
                       const std::optional<apple::Recommendation> &recommendation,
                       const QString &keyText, QWidget *parent = nullptr);

    [[nodiscard]] bool takesRoom() const { return m_takesRoom; }

private:
    [[nodiscard]] QWidget *header(const RecommendationPageDeps &deps,
                                  const std::optional<apple::Recommendation> &recommendation);

    bool m_takesRoom = true;
};

// The page of the route "recommendation" (and the body of home): the
// groups of the shared bloc as a list of titled tile grids inside the
// refresher. Opening it loads only while the bloc has nothing to show.
class RecommendationPage final : public QWidget {
    Q_OBJECT

public:
    explicit RecommendationPage(RecommendationPageDeps deps, QWidget *parent = nullptr);
    ~RecommendationPage() override;

    // What the page shows: "recommendation_list", "recommendation_placeholders"
    // or the state panel's key.
    [[nodiscard]] QString shownView() const;
    [[nodiscard]] int groupCount() const;
    void reload();

private:
    void setupFrame();
    void render(const app::discovery::RecommendationState &state);
    void showGroups(const std::vector<std::optional<apple::Recommendation>> &groups,
                    const QString &view);
    void showPanel(QWidget *panel);
    // Embedded: the one view in the page's column, the previous one deleted.
    void showInline(QWidget *view);

    RecommendationPageDeps m_deps;
    QStackedWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    ui::CustomRefresher *m_refresher = nullptr;
    QWidget *m_groups = nullptr;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_inline = nullptr;
    QString m_view;
    std::optional<app::discovery::RecommendationViewModel> m_shown;
    bool m_shownPlaceholders = false;
};

} // namespace lirva::app::screens::discovery
