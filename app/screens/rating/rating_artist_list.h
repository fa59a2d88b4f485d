#pragma once

#include "app/apple/artist/artist.h"
#include "app/catalogue/list_lookup.h"
#include "app/catalogue/rating_artist_bloc.h"
#include "app/screens/rating/rating_song_list.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace lirva::app::screens::rating {

struct RatingArtistListDeps {
    ui::UiContext ui;
    // The row of one rated artist (its card with the rating shown); none
    // shows the name alone.
    std::function<QWidget *(const apple::Artist &artist, QWidget *parent)> artistRow;
};

// The lookup rows of `artists`: the name and the genre names, lower-cased.
[[nodiscard]] std::vector<RatedSongRow> ratedArtistRows(const std::vector<apple::Artist> &artists);

// The artists tab of one mode: placeholder rows while the list first loads
// (a reload keeps the shown list), the mode's message when there is no list,
// the error with a retry, else one row per artist of the mode, narrowed by
// the query ("Nothing found for ‘query’." when it hides them all). F5,
// Ctrl+R or pulling past the top reloads.
class RatingArtistList final : public QWidget {
    Q_OBJECT

public:
    RatingArtistList(RatingArtistListDeps deps, catalogue::RatingArtistBloc &bloc, int rating,
                     QWidget *parent = nullptr);
    ~RatingArtistList() override;

    void setQuery(const QString &query);
    void load();
    [[nodiscard]] QString shownView() const;
    [[nodiscard]] int visibleCount() const;

private:
    void setupViews();
    void render(const catalogue::RatingArtistState &state);
    void fillArtists(const std::vector<apple::Artist> &artists);
    void applyVisible(const catalogue::LookupViewModel<RatedSongRow> &model);

    RatingArtistListDeps m_deps;
    catalogue::RatingArtistBloc &m_bloc;
    int m_rating;
    std::unique_ptr<catalogue::LookupBloc<RatedSongRow>> m_lookup;
    QString m_query;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_placeholders = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_error = nullptr;
    components::lookup::LookUpBuilder *m_builder = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::vector<QWidget *> m_rowWidgets;
    QStringList m_shownIds;
};

} // namespace lirva::app::screens::rating
