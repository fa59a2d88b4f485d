/*
 * Shows the songs of one rating and narrows them by a query. load sends an event to the bloc,
 * whose states come back through render, which picks one page of the stack: placeholders, error,
 * empty message or content. For content, fillSongs gives the same songs in the same order to the
 * list and to the lookup, so a row number means the same song in both. The lookup's answers reach
 * applyVisible, which hides rows in the list without touching its entries. goToSong scrolls among
 * the rows that are left.
 */
#include "app/screens/rating/rating_song_list.h"

#include "app/components/cards/empty_views.h"
#include "app/components/lookup/lookup_binding.h"
#include "app/components/song/list/song_list_view.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/rating/rating_list_states.h"
#include "app/screens/rating/rating_style.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"
#include "utils/scheduler.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::rating {
namespace {

// An empty message that can be pulled (or F5) to reload.
QWidget *ratingRefreshableEmpty(ui::UiContext ui, const QString &text, components::Glyph glyph,
                                std::function<void()> reload, QWidget *parent) {
    // The refresher is built around a scroll area, so even this fixed message is put into one.
    auto *area = new QScrollArea(parent);
    ui::scrollVerticallyOnly(*area);
    area->setWidget(new components::cards::Empty(ui, text, glyph, area));
    return new ui::CustomRefresher(ui, area, std::move(reload), {}, parent);
}

QString ratingHeaderText(int rating) {
    const l10n::CustomLocalization texts;
    return rating == 1 ? texts.likedHeader() : texts.dislikeHeader();
}

} // namespace

catalogue::LookupFilter<RatedSongRow> ratedRowFilter() {
    // The query is folded once per keystroke, not once per row.
    struct Folded {
        QString query;
        QString text;
        bool set = false;
    };
    // The filter is a lambda that cannot change its own captures, so the cache sits behind a
    // shared pointer. Copies of the filter then share it too.
    auto folded = std::make_shared<Folded>();
    return [folded](const RatedSongRow &row, const QString &query) {
        if (!folded->set || folded->query != query) {
            folded->query = query;
            // Both sides are lower-cased, so a plain contains ignores case: " Love " becomes
            // "love" and matches the row text "true love ann".
            folded->text = query.trimmed().toLower();
            folded->set = true;
        }
        return folded->text.isEmpty() || row.text.contains(folded->text);
    };
}

std::vector<RatedSongRow> ratedSongRows(const std::vector<apple::SongPtr> &songs) {
    std::vector<RatedSongRow> rows;
    rows.reserve(songs.size());
    for (std::size_t i = 0; i < songs.size(); ++i) {
        QStringList parts;
        if (const apple::SongPtr &song = songs[i]; song && song->attributes) {
            for (const std::optional<QString> &part :
                 {song->attributes->name, song->attributes->artistName,
                  song->attributes->albumName}) {
                if (part) {
                    parts.push_back(*part);
                }
            }
        }
        // A null song or one without attributes still gets a row, with empty text, so that row i
        // stays song i. Such a row matches the empty query only. A song "Blue" by "Ann" without an
        // album gives "blue ann", which lets a query run across title and artist.
        rows.push_back({static_cast<int>(i), parts.join(QLatin1Char(' ')).toLower()});
    }
    return rows;
}

RatingSongList::RatingSongList(RatingSongListDeps deps, catalogue::RatingSongBloc &bloc,
                               QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_bloc(bloc)
    , m_lookup(
          std::make_unique<catalogue::LookupBloc<RatedSongRow>>(QStringLiteral("flowRatingSong")))
    , m_scroll(m_deps.ui.scheduler, this, [this]() {
        // The list stays null when the song services are not given.
        if (m_list != nullptr) {
            m_list->verticalScrollBar()->setValue(qRound(m_scroll.value()));
        }
    }) {
    setObjectName(QStringLiteral("rating_songs_") + QString::number(m_bloc.rating()));
    setupViews();
    // The views exist before the first render, which switches between them. Listening starts
    // before load so that its states are seen, and the render in between shows what the bloc
    // already holds.
    m_bloc.listen(this, [this](const catalogue::RatingSongState &state) { render(state); });
    render(m_bloc.state());
    load();
}

RatingSongList::~RatingSongList() = default;

void RatingSongList::load() {
    // The answer arrives as bloc states in render. The first load, the refreshers and the error's
    // retry share this path.
    m_bloc.add(std::make_shared<catalogue::LoadRatingSongEvent>(m_bloc.rating()));
}

int RatingSongList::placeholderRows() const {
    const QWidget *top = window();
    // The window's width decides, not this widget's, and it is read at each loading state, so a
    // resized window counts from the next load on.
    return top != nullptr && top->width() >= kRating.desktopFrom ? kRating.placeholderRowsDesktop
                                                                 : kRating.placeholderRowsNarrow;
}

void RatingSongList::setupViews() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    const auto reload = [this]() { load(); };

    // Without the song services the tab still shows its states, with no rows.
    if (m_deps.songs && m_deps.songStore && m_deps.host) {
        // SongListDeps is filled by dereferencing the three pointers, so one missing service
        // leaves both m_placeholders and m_list null. The methods below test for that.
        const components::song::SongListDeps listDeps{*m_deps.songs, *m_deps.songStore,
                                                      *m_deps.host};
        m_placeholders = new components::song::SongListView(m_deps.ui, listDeps, {}, m_stack);
        m_placeholders->setObjectName(QStringLiteral("rating_songs_loading"));
        components::song::SongRowOptions options;
        options.hooks.play = [this](const apple::SongPtr &song) {
            // The state is read when a row is played, not when the hook is made, so playSong gets
            // the songs known at that moment.
            const std::optional<catalogue::RatingSongViewModel> &data = m_bloc.state().data();
            if (data && data->songs && m_deps.playSong) {
                m_deps.playSong(song, *data);
            }
        };
        m_list = new components::song::SongListView(m_deps.ui, listDeps, std::move(options));
        m_list->setObjectName(QStringLiteral("rating_songs_list"));
        // The keyboard's way to the rows is named for screen readers.
        m_list->setAccessibleName(l10n::CustomLocalization().songs());
    }
    if (m_placeholders != nullptr) {
        m_stack->addWidget(m_placeholders);
    }

    m_empty = ratingRefreshableEmpty(m_deps.ui, ratingHeaderText(m_bloc.rating()),
                                     components::Glyph::queueMusic, reload, m_stack);
    m_empty->setObjectName(QStringLiteral("rating_songs_empty"));
    m_stack->addWidget(m_empty);

    m_content = new QWidget(m_stack);
    m_content->setObjectName(QStringLiteral("rating_songs_content"));
    auto *contentColumn = ui::marginlessColumn(m_content);
    // A short list says what it is above its rows: one title line, so the
    // rows keep the height.
    auto *header = new QLabel(ratingHeaderText(m_bloc.rating()), m_content);
    const auto &theme = m_deps.ui.theme.theme();
    header->setFont(theme.font(theme.text.titleMedium));
    header->setContentsMargins(kRating.side, kRating.gap, kRating.side, kRating.gap);
    ui::setTextColor(*header, theme.hint);
    // The colour is copied into the label, so a theme change has to set it again. With the label
    // as context, the connection ends when the label is destroyed.
    connect(&m_deps.ui.theme, &ui::theme::CustomTheme::themeChanged, header,
            [this, header]() { ui::setTextColor(*header, m_deps.ui.theme.theme().hint); });
    m_header = header;
    m_header->setObjectName(QStringLiteral("rating_songs_header"));
    contentColumn->addWidget(m_header);
    QAbstractScrollArea *rows = m_list;
    // An empty scroll area takes the list's place, so the refresher and the builder are set up the
    // same way without song services.
    if (rows == nullptr) {
        rows = new QScrollArea(m_content);
        rows->setFrameShape(QFrame::NoFrame);
    }
    auto *refresher = new ui::CustomRefresher(m_deps.ui, rows, reload, {}, m_content);
    const components::lookup::LookUpBuilderOptions lookupOptions =
        ratingNotFoundOptions(QStringLiteral("rating_songs_not_found"));
    m_builder =
        new components::lookup::LookUpBuilder(m_deps.ui, refresher, lookupOptions, m_content);
    contentColumn->addWidget(m_builder, 1);
    m_stack->addWidget(m_content);

    // Bound after the header is made, because applyVisible shows and hides it.
    components::lookup::bindLookUpBuilder(
        *m_lookup, *m_builder,
        [this](const catalogue::LookupViewModel<RatedSongRow> &model) { applyVisible(model); });
}

void RatingSongList::render(const catalogue::RatingSongState &state) {
    const std::optional<catalogue::RatingSongViewModel> &data = state.data();
    const bool hasSongs = data && data->songs && !data->songs->empty();
    // Loading is tested first, so a reload shows the placeholders even while older songs are
    // known. Without placeholders the current page stays.
    if (state.isLoading()) {
        if (m_placeholders != nullptr) {
            m_placeholders->songs().setSongs(
                std::vector<components::song::SongListEntry>(std::size_t(placeholderRows())));
            m_stack->setCurrentWidget(m_placeholders);
        }
        return;
    }
    // A failure shows the error with its retry, also while no song is known:
    // the empty message would tell the user there is nothing to load.
    if (state.error()) {
        showRatingListError(m_deps.ui, *m_stack, m_error, QStringLiteral("rating_songs_error"),
                            [this]() { load(); });
        return;
    }
    if (!hasSongs) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    fillSongs(*data->songs);
    // The notice is asked for here because a repeated state with the same songs ends early in
    // fillSongs and brings no new lookup answer. Without this test the header would come back
    // above the notice.
    m_header->setVisible(static_cast<int>(data->songs->size()) < kRating.headerBelowSongs &&
                         !m_builder->isShowingNotice());
    m_stack->setCurrentWidget(m_content);
}

void RatingSongList::fillSongs(const std::vector<apple::SongPtr> &songs) {
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(songs.size()));
    for (const apple::SongPtr &song : songs) {
        // The id identifies a song, else its ISRC key, else an empty string, so there is one entry
        // per song and order counts: a, b turning into b, a is a changed list.
        ids.push_back(song ? song->id.value_or(song->isrcKey().value_or(QString())) : QString());
    }
    // A rating change of a listed song reaches its row through the song
    // store; only a changed list of songs starts the rows over.
    if (ids == m_shownIds || m_list == nullptr) {
        return;
    }
    m_shownIds = ids;
    std::vector<components::song::SongListEntry> entries;
    entries.reserve(songs.size());
    for (const apple::SongPtr &song : songs) {
        entries.push_back({song, 1});
    }
    // The list is filled before the lookup is asked, because applyVisible compares the number of
    // matches with the list's row count.
    m_list->songs().setSongs(std::move(entries));
    // The current query goes along, so a reloaded list comes back narrowed.
    m_lookup->add(std::make_shared<catalogue::LoadLookupEvent<RatedSongRow>>(
        m_query, ratedSongRows(songs),
        std::vector<catalogue::LookupFilter<RatedSongRow>>{ratedRowFilter()}));
}

void RatingSongList::setQuery(const QString &query) {
    if (query == m_query) {
        return;
    }
    // Kept for fillSongs too: a query set before any song has loaded is sent with the first rows.
    m_query = query;
    components::lookup::sendLookupQuery(*m_lookup, query);
}

void RatingSongList::applyVisible(const catalogue::LookupViewModel<RatedSongRow> &model) {
    if (m_list == nullptr || !model.items() || !model.visibleItems()) {
        return;
    }
    const std::vector<RatedSongRow> &visible = *model.visibleItems();
    const int rows = m_list->songs().rowCount();
    // No value means no filter, while an empty vector hides every row. Of 200 rows with matches at
    // 4, 17 and 90 the list gets those three numbers; with 200 matches it gets no value.
    std::optional<std::vector<int>> shown;
    // Every row kept is no search: the list keeps its model unfiltered.
    if (static_cast<int>(visible.size()) != rows) {
        shown.emplace();
        shown->reserve(visible.size());
        for (const RatedSongRow &row : visible) {
            shown->push_back(row.row);
        }
    }
    m_list->setShownRows(std::move(shown));
    m_visible = static_cast<int>(visible.size());
    const std::optional<catalogue::RatingSongViewModel> &data = m_bloc.state().data();
    // The test on rows tells a query that hides every song from a list that has none.
    const bool nothingFound = m_visible == 0 && rows > 0;
    m_header->setVisible(!nothingFound && data && data->songs &&
                         static_cast<int>(data->songs->size()) < kRating.headerBelowSongs);
}

void RatingSongList::goToSong(const QString &isrcKey) {
    QPointer<RatingSongList> self(this);
    m_deps.ui.scheduler.schedule(0, this, [self, isrcKey]() {
        // The list may be gone by the time this runs, which the QPointer shows. While another tab
        // is in front the list is not visible, and the request is dropped.
        if (self && self->isVisible()) {
            self->scrollToSong(isrcKey);
        }
    });
}

void RatingSongList::scrollToSong(const QString &isrcKey) {
    const std::optional<catalogue::RatingSongViewModel> &data = m_bloc.state().data();
    if (!data || m_list == nullptr || m_stack->currentWidget() != m_content) {
        return;
    }
    const int row = data->indexOfIsrcKey(isrcKey);
    const QModelIndex shown = m_list->shownIndex(row);
    // Without a valid index there is no place to scroll to, and the list stays where it is.
    if (!shown.isValid()) {
        return;
    }
    // Where the row is among the rows the query leaves, not its index in
    // the whole list times the row height.
    QScrollBar *bar = m_list->verticalScrollBar();
    const QRect rect = m_list->visualRect(shown);
    // visualRect counts from the top of the viewport, so the bar's value is added to get a
    // position in the content. At value 300 a row at -120 gives 180. A row at 450 gives 750, cut
    // to 600 if that is the maximum.
    const int target = std::clamp(bar->value() + rect.top(), bar->minimum(), bar->maximum());
    // The user may have scrolled since the last motion, so the motion is first set to the bar's
    // value. Otherwise it would start from its old one.
    m_scroll.jumpTo(bar->value());
    m_scroll.animateTo(target, kRating.scrollMs, QEasingCurve::Linear);
}

QString RatingSongList::shownView() const {
    // The notice is shown inside the content page, so the page's own name would not tell it from
    // the songs.
    if (m_stack->currentWidget() == m_content && m_builder->isShowingNotice()) {
        return QStringLiteral("rating_songs_not_found");
    }
    QWidget *current = m_stack->currentWidget();
    return current ? current->objectName() : QString();
}

} // namespace lirva::app::screens::rating
