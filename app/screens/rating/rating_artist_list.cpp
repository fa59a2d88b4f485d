/*
 * Shows the artists of one rating and narrows them by a query. A load event goes to the rating
 * bloc, whose states reach render; render picks the view and passes the artists to fillArtists,
 * which builds one widget per artist and sends matching text rows to the lookup bloc. The lookup's
 * answers come back to applyVisible, which hides or shows the widgets already built. The two sides
 * are tied by position: a lookup row's number is the index of its widget in m_rowWidgets.
 */
#include "app/screens/rating/rating_artist_list.h"

#include "app/components/cards/empty_views.h"
#include "app/components/lookup/lookup_binding.h"
#include "app/components/skeletons/card_skeleton.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/rating/rating_list_states.h"
#include "app/screens/rating/rating_style.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::rating {
namespace {

QScrollArea *ratingArtistArea(QWidget *parent) {
    auto *area = new QScrollArea(parent);
    ui::scrollVerticallyOnly(*area);
    return area;
}

} // namespace

// The number in each row is the artist's index, so an artist without attributes still gets a row,
// with empty text, and the numbering stays unbroken. The third artist, named "Muse" with the
// genres "Rock" and "Alternative", becomes {2, "muse rock alternative"}.
std::vector<RatedSongRow> ratedArtistRows(const std::vector<apple::Artist> &artists) {
    std::vector<RatedSongRow> rows;
    rows.reserve(artists.size());
    for (std::size_t i = 0; i < artists.size(); ++i) {
        QStringList parts;
        if (const auto &attributes = artists[i].attributes) {
            if (attributes->name) {
                parts.push_back(*attributes->name);
            }
            parts.append(attributes->genreNames);
        }
        rows.push_back({static_cast<int>(i), parts.join(QLatin1Char(' ')).toLower()});
    }
    return rows;
}

RatingArtistList::RatingArtistList(RatingArtistListDeps deps, catalogue::RatingArtistBloc &bloc,
                                   int rating, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_bloc(bloc)
    , m_rating(rating)
    , m_lookup(
          std::make_unique<catalogue::LookupBloc<RatedSongRow>>(QStringLiteral("RatingArtistDi"))) {
    setObjectName(QStringLiteral("rating_artists_") + QString::number(rating));
    setupViews();
    m_bloc.listen(this, [this](const catalogue::RatingArtistState &state) { render(state); });
    // The bloc may already hold artists, so its current state is drawn before the new load is
    // requested.
    render(m_bloc.state());
    load();
}

RatingArtistList::~RatingArtistList() = default;

void RatingArtistList::load() {
    m_bloc.add(std::make_shared<catalogue::LoadRatingArtistEvent>(m_rating));
}

void RatingArtistList::setupViews() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    const auto reload = [this]() { load(); };
    const l10n::CustomLocalization texts;

    auto *loadingArea = ratingArtistArea(m_stack);
    auto *loadingBody = new QWidget(loadingArea);
    auto *loadingRows = new QVBoxLayout(loadingBody);
    loadingRows->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kRating.artistPlaceholderRows; ++i) {
        loadingRows->addWidget(components::skeletons::makeCardSkeleton(
            m_deps.ui.theme, components::skeletons::WidgetMode::primary, loadingBody));
    }
    loadingRows->addStretch(1);
    loadingArea->setWidget(loadingBody);
    m_placeholders = new ui::CustomRefresher(m_deps.ui, loadingArea, reload, {}, m_stack);
    m_placeholders->setObjectName(QStringLiteral("rating_artists_loading"));
    m_stack->addWidget(m_placeholders);

    auto *emptyArea = ratingArtistArea(m_stack);
    // A rating of 1 takes the liked text; any other value takes the disliked one.
    emptyArea->setWidget(new components::cards::Empty(
        m_deps.ui, m_rating == 1 ? texts.likedArtistHeader() : texts.dislikeArtistHeader(),
        components::Glyph::queueMusic, emptyArea));
    m_empty = new ui::CustomRefresher(m_deps.ui, emptyArea, reload, {}, m_stack);
    m_empty->setObjectName(QStringLiteral("rating_artists_empty"));
    m_stack->addWidget(m_empty);

    // Created without a parent, because it goes into the refresher, and that into the lookup
    // builder, instead of straight onto the stack.
    m_scroll = ratingArtistArea(nullptr);
    m_scroll->setObjectName(QStringLiteral("rating_artists_list"));
    auto *body = new QWidget(m_scroll);
    m_rows = ui::marginlessColumn(body);
    // The stretch remains the last item, and fillArtists inserts the rows ahead of it.
    m_rows->addStretch(1);
    m_scroll->setWidget(body);
    auto *refresher = new ui::CustomRefresher(m_deps.ui, m_scroll, reload, {}, nullptr);
    const components::lookup::LookUpBuilderOptions lookupOptions =
        ratingNotFoundOptions(QStringLiteral("rating_artists_not_found"));
    m_builder = new components::lookup::LookUpBuilder(m_deps.ui, refresher, lookupOptions, m_stack);
    m_builder->setObjectName(QStringLiteral("rating_artists_content"));
    m_stack->addWidget(m_builder);
    // Bound last, as it needs m_builder; from here each model passed to the callback sets which
    // rows are visible.
    components::lookup::bindLookUpBuilder(
        *m_lookup, *m_builder,
        [this](const catalogue::LookupViewModel<RatedSongRow> &model) { applyVisible(model); });
}

void RatingArtistList::render(const catalogue::RatingArtistState &state) {
    // The error is tested first, so a failed reload shows the error view even if the state still
    // carries artists.
    if (state.error()) {
        showRatingListError(m_deps.ui, *m_stack, m_error, QStringLiteral("rating_artists_error"),
                            [this]() { load(); });
        return;
    }
    const std::optional<catalogue::RatingArtistViewModel> &data = state.data();
    if (!data) {
        m_stack->setCurrentWidget(state.isLoading() ? m_placeholders : m_empty);
        return;
    }
    const std::vector<apple::Artist> &artists = data->forRating(m_rating);
    // Filling comes before the test for an empty list, so that when the last artist goes, the old
    // rows and the lookup's items go too. The loading flag is only read when there is nothing to
    // show, which is how a reload leaves a filled list in place.
    fillArtists(artists);
    // No rated artist: the mode's message, where a blank pane said nothing.
    if (artists.empty()) {
        m_stack->setCurrentWidget(state.isLoading() ? m_placeholders : m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_builder);
}

void RatingArtistList::fillArtists(const std::vector<apple::Artist> &artists) {
    QStringList ids;
    for (const apple::Artist &artist : artists) {
        ids.push_back(artist.id.value_or(QString()));
    }
    // The ids are compared in order, so the same artists in the same order keep their widgets. The
    // second test lets an empty list through, including the very first one, when both id lists are
    // empty.
    if (ids == m_shownIds && !m_rowWidgets.empty()) {
        return;
    }
    m_shownIds = ids;
    for (QWidget *row : m_rowWidgets) {
        // The old rows live until the event loop deletes them, so hiding them now keeps them from
        // showing among the new ones.
        row->hide();
        row->deleteLater();
    }
    m_rowWidgets.clear();
    QWidget *body = m_scroll->widget();
    for (const apple::Artist &artist : artists) {
        QWidget *row = m_deps.artistRow ? m_deps.artistRow(artist, body) : nullptr;
        // The label stands in both when no row builder was given and when the builder returns
        // null, so each artist gets exactly one widget and the indexes hold.
        if (row == nullptr) {
            row = new QLabel(artist.attributes && artist.attributes->name ? *artist.attributes->name
                                                                          : QString(),
                             body);
        }
        row->setObjectName(artist.id.value_or(QString()));
        m_rows->insertWidget(m_rows->count() - 1, row);
        m_rowWidgets.push_back(row);
    }
    // Sent after the widgets are in place, because the answer is applied to them by index. The
    // current query goes along, so a text typed earlier still narrows the new list.
    m_lookup->add(std::make_shared<catalogue::LoadLookupEvent<RatedSongRow>>(
        m_query, ratedArtistRows(artists),
        std::vector<catalogue::LookupFilter<RatedSongRow>>{ratedRowFilter()}));
}

void RatingArtistList::applyVisible(const catalogue::LookupViewModel<RatedSongRow> &model) {
    // Without a list of visible items the rows keep the visibility they have.
    if (!model.visibleItems()) {
        return;
    }
    // Rows start as hidden and the model's items switch them on: with four widgets and visible
    // rows 1 and 3, the first and third widgets are hidden. A number outside the current widgets
    // is skipped, so the index cannot run past the vector.
    std::vector<bool> shown(m_rowWidgets.size(), false);
    for (const RatedSongRow &row : *model.visibleItems()) {
        if (row.row >= 0 && static_cast<std::size_t>(row.row) < shown.size()) {
            shown[static_cast<std::size_t>(row.row)] = true;
        }
    }
    for (std::size_t i = 0; i < m_rowWidgets.size(); ++i) {
        m_rowWidgets[i]->setVisible(shown[i]);
    }
}

void RatingArtistList::setQuery(const QString &query) {
    if (query == m_query) {
        return;
    }
    // Kept as well as sent, since fillArtists passes it along with the next set of artists.
    m_query = query;
    components::lookup::sendLookupQuery(*m_lookup, query);
}

int RatingArtistList::visibleCount() const {
    const auto &data = m_lookup->state().data();
    // Gives 0 as well while the lookup has no data or no visible items yet.
    return data && data->visibleItems() ? static_cast<int>(data->visibleItems()->size()) : 0;
}

QString RatingArtistList::shownView() const {
    // The notice belongs to the builder and is not a stack page of its own, so the current
    // widget's name would still be "rating_artists_content"; this case has to be answered first.
    if (m_stack->currentWidget() == m_builder && m_builder->isShowingNotice()) {
        return QStringLiteral("rating_artists_not_found");
    }
    QWidget *current = m_stack->currentWidget();
    return current ? current->objectName() : QString();
}

} // namespace lirva::app::screens::rating
