/*
 * Lays out one rating mode as a header with mode switch, tab bar and search field above a stack of
 * lists. The song and artist blocs feed the counts in the tab bar, which is built anew when a
 * label changes, while the tab controller outlives it and moves the stack to the chosen tab.
 * Search text goes through applySearch to the song and artist lists. The mode is fixed for the
 * page's life, so picking the other one only calls switchTo. setupHeader must run before
 * setupTabs, since the tab bar sits in a slot the header makes.
 */
#include "app/screens/rating/rating_page.h"

#include "app/components/lookup/docked_search.h"
#include "app/components/lookup/lookup_input.h"
#include "app/components/segmented_control.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/rating/rating_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_chrome.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

namespace lirva::app::screens::rating {
namespace {

enum RatingTab {
    songsTab,
    artistsTab,
    playlistsTab
};

// "(1,234)" with the locale's grouping; none below 1.
std::optional<QString> ratingBadge(const QLocale &locale, int count) {
    // A count of 0 stands for an empty list as well as one not loaded yet, so neither shows a
    // badge.
    if (count < 1) {
        return std::nullopt;
    }
    return QLatin1Char('(') + locale.toString(count) + QLatin1Char(')');
}

} // namespace

RatingPage::RatingPage(RatingPageDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("rating_page_") + QString::number(m_deps.rating));
    setFocusPolicy(Qt::StrongFocus);
    // A page that takes the keyboard is named for screen readers, where
    // they heard a nameless frame.
    setAccessibleName(l10n::CustomLocalization().navLove());
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("rating_scaffold_") + QString::number(m_deps.rating);
    // The navigation lists "love" only: both modes mark it.
    frame.navigationRouteName = QStringLiteral("love");
    // Made first because the app bar actions below and makeInline in setupHeader are both asked of
    // it.
    m_search = new components::lookup::DockedSearch(
        *this, kRating.wideFrom,
        [this](bool compact, QWidget *box) { return searchControl(compact, box); });
    frame.appBarActions =
        m_search->appBarActions({QStringLiteral("rating_header_search_slot"), kRating.searchSlot,
                                 QMargins(0, 0, kRating.gap, 0)},
                                [this]() { relayout(); });
    ui::PageFrame::attach(*this, std::move(frame));

    ui::paintScaffoldGround(*this, m_deps.ui.theme);
    m_column = ui::marginlessColumn(this, kRating.gap);
    setupHeader();
    setupTabs();
    // relayout reads the header, its row and the mode control, so it can only follow setupHeader.
    relayout();
}

RatingPage::~RatingPage() = default;

components::lookup::LookupInput *RatingPage::searchControl(bool compact, QWidget *parent) {
    components::lookup::LookupInputOptions options;
    options.compact = compact;
    // A field built after a search starts with the query in force, in the trimmed form applySearch
    // stores.
    options.initialText = m_query;
    options.onQuery = [this](const QString &text) { applySearch(text); };
    options.motionKey = QStringLiteral("rating_search_control_motion");
    options.inputKey = QStringLiteral("rating_search_input");
    options.launchKey = QStringLiteral("rating_search_launch_button");
    auto *input = new components::lookup::LookupInput(m_deps.ui, std::move(options), parent);
    // The query is the page's own: the field is there from the start.
    input->setStatus(components::lookup::LookupStatus::data);
    return input;
}

void RatingPage::setupHeader() {
    const l10n::CustomLocalization texts;
    // fromRgba keeps the alpha of the value, which the QColor constructor taking a QRgb would
    // drop.
    const QColor accent = QColor::fromRgba(ratingAccent(m_deps.rating));
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("rating_controls_header"));
    auto *headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(kRating.side, kRating.gap, kRating.side, 0);
    headerColumn->setSpacing(kRating.gap);
    m_headerRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_headerRow->setSpacing(kRating.gap);
    // The segment values are the ratings themselves, so the chosen one can be compared with
    // m_deps.rating and passed on unchanged.
    std::vector<components::LirvaSegment> segments{{.value = 1,
                                                    .label = texts.loveStream(),
                                                    .icon = components::Glyph::favorite,
                                                    .key = QStringLiteral("rating_mode_like")},
                                                   {.value = -1,
                                                    .label = texts.navDisLiked(),
                                                    .icon = components::Glyph::thumbDownFill,
                                                    .key = QStringLiteral("rating_mode_dislike")}};
    m_mode = new components::LirvaSegmentedControl(
        m_deps.ui, std::move(segments), m_deps.rating,
        [this](const QVariant &value) {
            // In like mode, picking -1 calls switchTo(-1), while picking 1 again is ignored. The
            // second test matters because calling an empty std::function throws.
            if (value.toInt() != m_deps.rating && m_deps.switchTo) {
                m_deps.switchTo(value.toInt());
            }
        },
        accent, true, m_header);
    m_mode->setObjectName(QStringLiteral("rating_mode_selector"));
    m_headerRow->addWidget(m_mode);
    m_tabSlot = new QWidget(m_header);
    auto *tabRow = new QHBoxLayout(m_tabSlot);
    tabRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->addWidget(m_tabSlot, 1);
    headerColumn->addLayout(m_headerRow);
    headerColumn->addWidget(m_search->makeInline(m_header));
    m_column->addWidget(m_header);
}

void RatingPage::setupTabs() {
    // Three tabs need like mode and a playlist bloc. A count of 3 thus proves that
    // m_deps.playlists is set, which its dereference further down relies on.
    const int count = m_deps.rating == 1 && m_deps.playlists ? 3 : 2;
    // The controller comes before the listeners, because rebuildTabBar reads its length and hands
    // it to the bar.
    m_controller = new components::TabController(count, this);
    m_pages = new QStackedWidget(this);
    if (m_deps.songs) {
        m_songList = new RatingSongList(m_deps.songList, *m_deps.songs, m_pages);
        m_deps.songs->listen(this, [this](const catalogue::RatingSongState &) { rebuildTabBar(); });
    }
    // The stack index must equal the tab index: songs 0, artists 1, playlists 2. A blank widget
    // stands in for a list without its bloc, or the artists would slide to 0 and open under the
    // songs tab.
    m_pages->addWidget(m_songList ? static_cast<QWidget *>(m_songList) : new QWidget(m_pages));
    if (m_deps.artists) {
        m_artistList =
            new RatingArtistList(m_deps.artistList, *m_deps.artists, m_deps.rating, m_pages);
        m_deps.artists->listen(this,
                               [this](const catalogue::RatingArtistState &) { rebuildTabBar(); });
    }
    m_pages->addWidget(m_artistList ? static_cast<QWidget *>(m_artistList) : new QWidget(m_pages));
    if (count == 3) {
        m_playlistList = new LikedPlaylistList(m_deps.playlistList, *m_deps.playlists, m_pages);
        m_pages->addWidget(m_playlistList);
    }
    connect(m_controller, &components::TabController::indexChanged, m_pages,
            &QStackedWidget::setCurrentIndex);
    m_column->addWidget(m_pages, 1);
    rebuildTabBar();
}

void RatingPage::rebuildTabBar() {
    const l10n::CustomLocalization texts;
    int songs = 0;
    if (m_deps.songs) {
        const auto &data = m_deps.songs->state().data();
        songs = data && data->songs ? static_cast<int>(data->songs->size()) : 0;
    }
    int artists = 0;
    if (m_deps.artists) {
        const auto &data = m_deps.artists->state().data();
        artists = data ? static_cast<int>(data->forRating(m_deps.rating).size()) : 0;
    }
    std::vector<components::LirvaSegmentTab> tabs{
        {texts.songs(), components::Glyph::musicNote, ratingBadge(m_locale, songs)},
        {texts.artists(), components::Glyph::person, ratingBadge(m_locale, artists)}};
    if (m_controller->length() == 3) {
        tabs.push_back({texts.playlists(), components::Glyph::queueMusic, std::nullopt});
    }
    // The labels with their badges decide whether to rebuild. When 12 songs give way to 12 others
    // the text still ends in "(12)" and the bar stays; a 13th song makes a new bar.
    QStringList shown;
    for (const components::LirvaSegmentTab &tab : tabs) {
        shown.push_back(tab.text + QLatin1Char(' ') + tab.trailing.value_or(QString()));
    }
    if (m_tabBar && shown == m_shownTabs) {
        return;
    }
    m_shownTabs = shown;
    // Gone at once: a count change is never started from the bar itself.
    delete m_tabBar;
    // A deleted widget leaves its layout by itself, so the new bar does not end up beside the old
    // one. The selected tab lives in m_controller and survives the change.
    m_tabBar = new components::LirvaSegmentedTabBar(m_deps.ui, std::move(tabs), *m_controller,
                                                    QColor::fromRgba(ratingAccent(m_deps.rating)),
                                                    m_tabSlot);
    m_tabBar->setObjectName(QStringLiteral("rating_content_type_selector"));
    const QStringList keys{QStringLiteral("rating_tab_songs"), QStringLiteral("rating_tab_artists"),
                           QStringLiteral("rating_tab_playlists")};
    // The keys stand in tab order, and with two tabs the third goes unused.
    for (std::size_t i = 0; i < m_tabBar->buttons().size(); ++i) {
        m_tabBar->buttons()[i]->setObjectName(keys.value(static_cast<qsizetype>(i)));
    }
    m_tabSlot->layout()->addWidget(m_tabBar);
}

QStringList RatingPage::tabTexts() const {
    return m_shownTabs;
}

void RatingPage::relayout() {
    // A header that has no width yet is judged by the page's width instead.
    const bool row = m_header->width() >= kRating.headerRowFrom ||
                     (m_header->width() == 0 && width() >= kRating.headerRowFrom);
    m_headerRow->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (row) {
        m_mode->setFixedWidth(kRating.modeWidth);
    } else {
        // setFixedWidth pins both the minimum and the maximum, so both must be released before the
        // control can fill a line of its own.
        m_mode->setMinimumWidth(0);
        m_mode->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_search->relayout();
}

void RatingPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void RatingPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    relayout();
    // The shortcuts work at once.
    setFocus(Qt::OtherFocusReason);
}

void RatingPage::applySearch(const QString &text) {
    const QString trimmed = text.trimmed();
    // Typing a blank after "love" gives the same trimmed query, so the lists are not filtered
    // again.
    if (trimmed == m_query) {
        return;
    }
    m_query = trimmed;
    // Either list is null when the page got no bloc for it. The playlists take no query.
    if (m_songList) {
        m_songList->setQuery(m_query);
    }
    if (m_artistList) {
        m_artistList->setQuery(m_query);
    }
}

void RatingPage::focusSearch() {
    m_search->focus();
}

} // namespace lirva::app::screens::rating
