/*
 * Runs a page made of a song list, a collapsing header above it and a footer of sections below it.
 * Data enters through render, which turns it into skeleton rows, grouped song rows or the "no
 * songs" line; showStateView replaces the rows with a view in the footer. m_shown remembers the
 * songs last given, so that an unchanged list is left alone and a longer one is only extended. Two
 * one-way latches time the start: one holds back painting while the first data may still arrive,
 * the other delays work for below the rows until a frame has been painted.
 */
#include "app/screens/resource_songs/resource_songs_page.h"

#include "app/apple/song/song_isrc_group.h"
#include "app/components/icon_buttons.h"
#include "app/components/leading_edge.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/components/song/list/song_list_view.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/resource_songs/resource_page_parts.h"
#include "app/screens/resource_songs/resource_songs_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"
#include "utils/scheduler.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::screens::resource_songs {
namespace {

using components::resource_header::ResourceScrollPage;

std::vector<components::song::SongListEntry>
resourceSongsEntries(const std::vector<apple::SongIsrcGroup> &groups, std::size_t from) {
    std::vector<components::song::SongListEntry> entries;
    // The sizes are unsigned, so the subtraction is guarded: 5 groups from 3 reserve 2, while 3
    // groups from 5 reserve 0 and the loop does not run.
    entries.reserve(groups.size() > from ? groups.size() - from : 0);
    for (std::size_t index = from; index < groups.size(); ++index) {
        entries.push_back({groups[index].song, groups[index].count});
    }
    return entries;
}

} // namespace

ResourceSongsPage::ResourceSongsPage(ResourceSongsPageDeps deps, ResourceSongsPageOptions options,
                                     QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_options(std::move(options)) {
    // The list comes first because setupFooter hands the footer to it.
    setupList();
    setupFooter();
}

ResourceSongsPage::~ResourceSongsPage() = default;

void ResourceSongsPage::setupList() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    components::song::SongRowOptions rows;
    rows.hooks.play = [this](const apple::SongPtr &song) {
        // The option is tested at the moment of the call, so a page without a play handler simply
        // ignores it.
        if (m_options.play) {
            m_options.play(song);
        }
    };
    rows.hooks.openArtist = [this](const apple::SongPtr &song) {
        if (m_options.openArtist) {
            m_options.openArtist(song);
        }
    };
    m_list =
        new components::song::SongListView(m_deps.ui, {m_deps.songs, m_deps.songStore, m_deps.host},
                                           std::move(rows), nullptr, m_deps.rowArtwork);
    m_list->setObjectName(m_options.listKey);
    // The keyboard's way to the rows: a screen reader names the list it
    // lands on (it heard a nameless list).
    m_list->setAccessibleName(l10n::CustomLocalization().songs());
    m_list->setMaximumRowWidth(m_options.maxRowWidth);
    m_list->setFetchMargin(m_options.fetchMarginRows);
    // The list lies on the page's ground: painting it itself, a scroll moves
    // the rows already painted instead of painting the page again.
    m_list->setOpaque(true);
    // The first paint of the rows lets what lies under them come.
    m_list->viewport()->installEventFilter(this);
    const int gap = kResourceSongs.gap;
    components::song::SongListView *list = m_list;
    m_page = new ResourceScrollPage(
        m_deps.ui, m_list,
        // The rows start a small gap under the expanded header; without the
        // header (an error view) the sections start at the top.
        [list, gap](int room) { list->setHeaderRoom(room > 0 ? room + gap : 0); },
        m_options.fallbackHeight, this);
    column->addWidget(m_page);
    // Once the header knows its collapsed height, scrolling to a row stops
    // under it.
    connect(m_page, &ResourceScrollPage::layoutChanged, this,
            [this] { m_list->setPinnedRoom(header()->minimumExtent()); });
}

void ResourceSongsPage::setupFooter() {
    const auto &theme = m_deps.ui.theme.theme();
    // Made without a parent; the list receives it at the end of this method, once the sections
    // column exists. The state view is later added to that same column.
    m_footer = new QWidget();
    m_footer->setObjectName(m_options.sectionsKey);
    m_footer->setAutoFillBackground(false);
    m_sections = ui::marginlessColumn(m_footer);
    m_noSongs = new QLabel(l10n::CustomLocalization().noTracks(), m_footer);
    m_noSongs->setObjectName(m_options.noSongsKey);
    m_noSongs->setFont(theme.font(theme.text.headlineMedium));
    m_noSongs->setWordWrap(true);
    m_noSongs->setAlignment(Qt::AlignVCenter);
    components::keepAtLeadingEdge(m_noSongs);
    ui::setTextColor(*m_noSongs, theme.colors.onSurface);
    // Made once, so it takes a new theme's ink itself: dark text stayed on
    // the dark page after a switch.
    connect(&m_deps.ui.theme, &ui::theme::CustomTheme::themeChanged, m_noSongs,
            [this] { ui::setTextColor(*m_noSongs, m_deps.ui.theme.theme().colors.onSurface); });
    m_noSongs->setContentsMargins(kResourceSongs.side, kResourceSongs.gap, kResourceSongs.side,
                                  kResourceSongs.gap);
    m_noSongs->hide();
    m_sections->addWidget(m_noSongs);
    m_list->setFooter(m_footer);
}

components::resource_header::CollapsingResourceHeader *ResourceSongsPage::header() const {
    return m_page->header();
}

void ResourceSongsPage::holdFirstFrame() {
    // Once settled, a page is not held again: a later reload shows its skeleton rows at once. A
    // second call during the hold does not start a second timer.
    if (m_firstFrameSettled || m_holdingFirstFrame) {
        return;
    }
    m_holdingFirstFrame = true;
    // A widget whose updates are off is painted neither by the window nor
    // by render(); turning them on again paints it.
    setUpdatesEnabled(false);
    const QPointer<ResourceSongsPage> self(this);
    // Bounds the wait, so slow data cannot keep the page unpainted; the skeleton rows appear when
    // the time is up.
    m_deps.ui.scheduler.schedule(kResourceSongs.firstFrameWaitMs, this, [self] {
        if (self) {
            self->releaseFirstFrame();
        }
    });
}

void ResourceSongsPage::releaseFirstFrame() {
    // Set even when nothing is held: if songs arrive before any loading state, a later showLoading
    // must not freeze a page that is already on screen.
    m_firstFrameSettled = true;
    if (m_holdingFirstFrame) {
        m_holdingFirstFrame = false;
        setUpdatesEnabled(true);
    }
}

void ResourceSongsPage::showLoading() {
    holdFirstFrame();
    const int rows = m_page->windowSize().width() >= m_options.desktopFrom
                         ? m_options.skeletonRowsDesktop
                         : m_options.skeletonRowsNarrow;
    // Forgetting the shown songs makes the next showSongs fill the model afresh instead of taking
    // it for unchanged or grown.
    m_shown.clear();
    m_noSongs->hide();
    m_list->songs().setSongs({});
    m_list->setSkeletonRows(rows);
}

void ResourceSongsPage::showSongs(const std::vector<apple::SongPtr> &songs,
                                  components::song::SongPageSource more) {
    releaseFirstFrame();
    m_noSongs->hide();
    m_list->setSkeletonRows(0);
    components::song::SongListModel &model = m_list->songs();
    // The row count matters as well: equal songs with an empty model still have to be filled in.
    // On this early return `more` is dropped, as it is when the list has grown; only a full
    // replacement passes it to the model.
    if (songs == m_shown && model.rowCount() > 0) {
        return;
    }
    // Rows stand for groups, not songs, so the model's row count must be compared with groups and
    // not with the size of `songs`.
    const std::vector<apple::SongIsrcGroup> groups = apple::groupSongsByIsrc(songs);
    // A list that grew by a page keeps its rows (and the scroll): only the
    // new groups are appended; a page the list fetched may have brought
    // them in already.
    const bool grown = !m_shown.empty() && songs.size() > m_shown.size() &&
                       std::equal(m_shown.begin(), m_shown.end(), songs.begin()) &&
                       int(groups.size()) >= model.rowCount();
    // Assigned only after `grown` is worked out, since that test compares the new songs with the
    // previous ones.
    m_shown = songs;
    if (grown) {
        // Example: 50 songs made 48 rows, and the list now has 100 songs in 95 groups. Groups 48
        // to 94 are appended, 47 rows. If the list had already fetched them, it has 95 rows and
        // nothing is added.
        model.appendSongs(resourceSongsEntries(groups, std::size_t(model.rowCount())));
        return;
    }
    model.setSongs(resourceSongsEntries(groups, 0), std::move(more));
}

// A null pointer means not loaded yet, an empty vector loaded without songs. None of the three
// paths hides a state view, so a caller coming from one calls hideStateView itself.
void ResourceSongsPage::render(const std::vector<apple::SongPtr> *songs,
                               components::song::SongPageSource more) {
    if (songs == nullptr) {
        showLoading();
    } else if (songs->empty()) {
        showNoSongs();
    } else {
        showSongs(*songs, std::move(more));
    }
}

void ResourceSongsPage::showNoSongs() {
    // Must come before the label is shown, because clearSongs hides it.
    clearSongs();
    m_noSongs->show();
}

void ResourceSongsPage::clearSongs() {
    // An empty or failed result is an answer too, so it ends the hold and lets the page paint.
    releaseFirstFrame();
    m_shown.clear();
    m_noSongs->hide();
    m_list->setSkeletonRows(0);
    m_list->songs().setSongs({});
}

// Searches only the rows now in the model and stops at the first match; a song on a page not yet
// fetched leaves the scroll where it is.
void ResourceSongsPage::goToSong(const QString &isrcKey, int durationMs) {
    const components::song::SongListModel &model = m_list->songs();
    for (int row = 0; row < model.rowCount(); ++row) {
        const apple::SongPtr &song = model.entryAt(row).song;
        if (song && song->isrcKey() == isrcKey) {
            QScrollBar *bar = m_list->verticalScrollBar();
            auto *animation = new QPropertyAnimation(bar, "value", this);
            animation->setDuration(durationMs);
            animation->setEasingCurve(QEasingCurve::Linear);
            // No start value is set, so the animation runs from wherever the bar stands when it
            // starts.
            animation->setEndValue(m_list->scrollValueFor(row));
            animation->start(QAbstractAnimation::DeleteWhenStopped);
            return;
        }
    }
}

void ResourceSongsPage::showStateView(const QString &title,
                                      const std::function<QWidget *(QWidget *parent)> &body) {
    clearSongs();
    // The container is created on first use and kept; only its contents are rebuilt, so repeated
    // errors do not pile up in the sections column.
    if (m_stateView == nullptr) {
        m_stateView = new QWidget(m_footer);
        new QVBoxLayout(m_stateView);
        m_sections->addWidget(m_stateView);
    }
    QLayout *layout = m_stateView->layout();
    clearResourceLayout(layout);
    auto *bar = new QWidget(m_stateView);
    auto *row = new QHBoxLayout(bar);
    row->addWidget(new components::BackIconButton(m_deps.ui, {}, false, true, bar));
    if (title.isEmpty()) {
        row->addStretch(1);
    } else {
        const auto &theme = m_deps.ui.theme.theme();
        auto *label = inkResourceLabel(new QLabel(title, bar), {},
                                       theme.font(theme.text.titleLarge), theme.colors.onSurface);
        // Plain text would follow its own direction: it starts at the
        // page's reading edge all the same.
        label->setAlignment(Qt::AlignVCenter);
        components::keepAtLeadingEdge(label);
        row->addWidget(label, 1);
    }
    layout->addWidget(bar);
    // `body` must return a new widget at each call, since the next showStateView deletes it along
    // with the bar.
    layout->addWidget(body(m_stateView));
    m_stateView->show();
}

void ResourceSongsPage::hideStateView() {
    if (m_stateView != nullptr) {
        m_stateView->hide();
    }
}

bool ResourceSongsPage::stateViewShown() const {
    // isHidden reports the widget's own flag, so this holds even while the window is not on
    // screen, where isVisible would say false.
    return m_stateView != nullptr && !m_stateView->isHidden();
}

void ResourceSongsPage::afterFirstFrame(std::function<void()> job) {
    if (m_firstFramePainted) {
        job();
        return;
    }
    // Only the first waiting job starts the timer; later ones join the same queue and run with it
    // in the order they were added.
    if (m_afterFirstFrame.empty()) {
        // A page that is never painted (hidden, or its window never shown)
        // still gets what lies under its rows.
        const QPointer<ResourceSongsPage> self(this);
        m_deps.ui.scheduler.schedule(kResourceSongs.belowRowsWaitMs, this, [self] {
            if (self) {
                self->runAfterFirstFrame();
            }
        });
    }
    m_afterFirstFrame.push_back(std::move(job));
}

void ResourceSongsPage::runAfterFirstFrame() {
    // Set before the jobs run, so a job that calls afterFirstFrame gets its own job run at once.
    // Moving the queue into a local keeps the loop steady. Paint and timer may both lead here; the
    // second run finds an empty queue.
    m_firstFramePainted = true;
    std::vector<std::function<void()>> jobs = std::move(m_afterFirstFrame);
    m_afterFirstFrame.clear();
    for (const std::function<void()> &job : jobs) {
        job();
    }
}

bool ResourceSongsPage::eventFilter(QObject *watched, QEvent *event) {
    // The filter sees the event before the viewport paints, hence the queued call. While
    // holdFirstFrame keeps updates off no paint arrives, so the jobs wait as well, until their
    // timer at the latest.
    if (!m_firstFramePainted && event->type() == QEvent::Paint && watched == m_list->viewport()) {
        // Once this frame is painted.
        QMetaObject::invokeMethod(
            this, [this] { runAfterFirstFrame(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true while the caller should leave its blank header unbuilt, and false once the single
// wait is over, from then on for good. Only the callbacks of the first call are kept; those of
// later calls during the wait are ignored.
bool ResourceSongsPage::blankHeaderWaits(std::function<bool()> stillBlank,
                                         std::function<void()> build) {
    if (m_blankHeaderDue) {
        return false;
    }
    if (!m_blankHeaderWaiting) {
        m_blankHeaderWaiting = true;
        const QPointer<ResourceSongsPage> self(this);
        m_deps.ui.scheduler.schedule(
            kResourceSongs.blankHeaderWaitMs, this,
            [self, stillBlank = std::move(stillBlank), build = std::move(build)] {
                if (!self) {
                    return;
                }
                self->m_blankHeaderWaiting = false;
                // Set before `build`, so that if it asks blankHeaderWaits again it is told to go
                // ahead rather than to wait.
                self->m_blankHeaderDue = true;
                if (stillBlank() && self->m_page->expandedHeight() >= 0) {
                    build();
                }
            });
    }
    return true;
}

// Counts grouped rows: three songs of which two share an ISRC give 2.
int ResourceSongsPage::rowCount() const {
    return m_list->songs().rowCount();
}

int ResourceSongsPage::rowHeight() const {
    return m_list->rowHeight();
}

} // namespace lirva::app::screens::resource_songs
