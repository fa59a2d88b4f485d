/*
 * Draws the parts around the playing queue: the endless-play toggle, the header over the rows, the
 * station search panel and the rows themselves. Callers build a widget once and then pass the
 * current view model to its render(), which keeps what later taps and theme changes read, such as
 * enabled_, on_ and paused_. The header passes its view model on to the toggle when it has one.
 * The list compares a new queue with the one it shows and, if they differ, gives the kit's song
 * list a page source over a snapshot of songs and indexes.
 */
#include "app/screens/now_playing/current_play_queue.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/kit_button.h"
#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/list/song_list_view.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/now_playing/now_playing_rules.h"
#include "app/screens/now_playing/now_playing_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::now_playing {

namespace {

using Style = NowPlayingStyle;
using components::Glyph;

// Rows added to the queue view at a time: a few screens' worth.
constexpr int kQueuePageRows = 100;

// The queue rows after the first `loaded`, in display order.
QCoro::Task<components::song::SongListPage>
currentPlayQueuePage(std::shared_ptr<const std::vector<apple::SongPtr>> songs,
                     std::shared_ptr<const std::vector<int>> indexes, int loaded) {
    // The shared pointers are taken by value, so the coroutine keeps both vectors alive until its
    // page is done, even if the list has moved on to another queue.
    components::song::SongListPage page;
    const int total = static_cast<int>(indexes->size());
    // With 250 rows, loaded = 0 gives rows 0 to 99, loaded = 200 gives rows 200 to 249 and ends
    // the list. An empty queue gives an empty page that is already the last.
    const int end = std::min(total, loaded + kQueuePageRows);
    // If loaded were past the end, the difference would be negative and turn into a huge size as
    // std::size_t; the max keeps it at zero.
    page.entries.reserve(std::size_t(std::max(0, end - loaded)));
    for (int row = loaded; row < end; ++row) {
        // Two lookups: the row picks an index, the index picks the song. Neither is range-checked,
        // so the indexes must have been made for this same song vector.
        page.entries.push_back({(*songs)[std::size_t((*indexes)[std::size_t(row)])], 1});
    }
    // A queue of exactly 100 rows is finished by its first page, so no empty second page is needed
    // to find the end.
    page.last = end >= total;
    co_return page;
}

void queueTint(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

} // namespace

// --- InfinitePlaybackButton -------------------------------------------------

InfinitePlaybackButton::InfinitePlaybackButton(ui::UiContext ui, bool labelled,
                                               std::function<void()> onToggle, QWidget *parent)
    : QWidget(parent), ui_(ui), labelled_(labelled), onToggle_(std::move(onToggle)) {
    setObjectName(QStringLiteral("infinite_playback_button"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    surface_ = new components::AppleInteractiveSurface(ui_, this);
    surface_->setObjectName(QStringLiteral("infinite_playback_surface"));
    auto *content = new QWidget(surface_);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(labelled_ ? Style::kHeaderGap : 0, 0, labelled_ ? Style::kHeaderGap : 0,
                            0);
    row->setSpacing(Style::kInfiniteGap / 2);
    glyph_ = new components::LirvaIcon(Glyph::loop, Style::kQueueGlyph, {}, content);
    row->addWidget(glyph_, 0, Qt::AlignVCenter);
    // Without a label label_ stays null, which applyTheme() has to check.
    if (labelled_) {
        const l10n::CustomLocalization texts;
        label_ = new QLabel(texts.infinitePlayback(), content);
        label_->setTextFormat(Qt::PlainText);
        row->addWidget(label_, 0, Qt::AlignVCenter);
    }
    surface_->setChild(content);
    // Half the minimum height as radius gives fully round ends at that height.
    surface_->setCornerRadius(Style::kInfiniteMinHeight / 2.0);
    surface_->setMinimumExtent(QSize(Style::kInfiniteMinWidth, Style::kInfiniteMinHeight));
    // Both members are read at the tap, not when the lambda is made, so the last render() decides
    // whether a tap counts.
    surface_->setOnTap([this]() {
        if (enabled_ && onToggle_) {
            onToggle_();
        }
    });
    layout->addWidget(surface_);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
    // Starts off and not tappable until a view model comes. This must stay last: render() uses the
    // surface, the glyph and the label built above.
    render(nullptr, {});
}

QString InfinitePlaybackButton::tooltipText() const {
    return surface_->toolTip();
}

void InfinitePlaybackButton::render(const playback::CurrentPlayViewModel *viewModel,
                                    const QueueContext &context) {
    const bool station = viewModel && viewModel->isStationPlayback();
    // A station counts as on whatever infinitePlayback says. So a station gives on and not
    // tappable, a null view model gives off and not tappable, and a plain queue follows its own
    // flag.
    on_ = station || (viewModel && viewModel->infinitePlayback);
    // The restriction counts by being set, not by its text: even an empty string in it turns the
    // toggle off for taps.
    enabled_ = viewModel != nullptr && !station && !context.stationRestriction;
    const l10n::CustomLocalization texts;
    // The tooltip gives the reason when a restriction blocks the toggle; the semantic label below
    // stays the name of the control.
    const QString tooltip = context.stationRestriction.value_or(texts.infinitePlayback());
    surface_->setTooltipText(tooltip);
    surface_->setSemanticLabel(texts.infinitePlayback());
    surface_->setEnabled(enabled_);
    surface_->setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    applyTheme();
}

void InfinitePlaybackButton::applyTheme() {
    const auto &theme = ui_.theme.theme();
    // On is the primary colour whether or not it can be tapped, so a station's locked toggle still
    // reads as on. Only the off state dims to the hint colour when disabled.
    QColor color;
    if (enabled_) {
        color = on_ ? theme.colors.primary : theme.colors.onSurfaceVariant;
    } else {
        color = on_ ? theme.colors.primary : theme.hint;
    }
    glyph_->setColor(color);
    if (label_ != nullptr) {
        label_->setFont(Style::smallFont(theme));
        queueTint(label_, color);
    }
}

// --- CurrentPlayQueueHeader -------------------------------------------------

CurrentPlayQueueHeader::CurrentPlayQueueHeader(ui::UiContext ui, bool wide,
                                               std::function<void()> onToggleInfinite,
                                               QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(wide ? QStringLiteral("current_play_queue_header_wide")
                       : QStringLiteral("current_play_queue_header"));
    setMinimumHeight(Style::kQueueHeaderHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Style::kPanelPadding, 0, Style::kPanelPadding, 0);
    row->setSpacing(Style::kHeaderGap);
    glyph_ = new components::LirvaIcon(Glyph::queueMusic, Style::kQueueGlyph, {}, this);
    row->addWidget(glyph_);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("current_play_queue_title"));
    title_->setTextFormat(Qt::PlainText);
    // Ignored makes the layout disregard the text's width: a long title cannot widen the header or
    // push out the count, and takes the space left through its stretch of 1.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1);
    // Only the wide header gets the toggle. In the narrow one infinite_ stays null and
    // onToggleInfinite is dropped.
    if (wide) {
        infinite_ = new InfinitePlaybackButton(ui_, true, std::move(onToggleInfinite), this);
        row->addWidget(infinite_);
        // The row's spacing already gives kHeaderGap between toggle and count; adding the
        // difference brings the gap to kInfiniteGap.
        row->addSpacing(Style::kInfiniteGap - Style::kHeaderGap);
    }
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("current_play_queue_count"));
    count_->setTextFormat(Qt::PlainText);
    row->addWidget(count_);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
    applyTheme();
}

void CurrentPlayQueueHeader::render(const playback::CurrentPlayViewModel &viewModel,
                                    int displayCount, const QueueContext &context) {
    const l10n::CustomLocalization texts;
    const bool station = viewModel.isStationPlayback();
    glyph_->setGlyph(station ? Glyph::schedule : Glyph::queueMusic);
    title_->setText(station ? texts.stationHistory() : texts.next());
    const auto &model = viewModel.currentPlayModel;
    // A station shows the number of rows it was given; a plain queue ignores displayCount and
    // shows its position, worked out from a null pointer when there is no model.
    count_->setText(station ? texts.stationHistoryTrackCount(displayCount)
                            : currentPlayQueuePosition(model ? &*model : nullptr));
    if (infinite_ != nullptr) {
        infinite_->render(&viewModel, context);
    }
}

QString CurrentPlayQueueHeader::title() const {
    return title_->text();
}

QString CurrentPlayQueueHeader::count() const {
    return count_->text();
}

// Touches fonts and colours only, so a theme change keeps the texts of the last render(). The
// toggle listens to the theme by itself.
void CurrentPlayQueueHeader::applyTheme() {
    const auto &theme = ui_.theme.theme();
    title_->setFont(Style::queueTitleFont(theme));
    queueTint(title_, theme.colors.onSurface);
    count_->setFont(Style::secondaryFont(theme));
    queueTint(count_, theme.hint);
    glyph_->setColor(theme.colors.onSurface);
}

// --- StationSongSearchPanel -------------------------------------------------

StationSongSearchPanel::StationSongSearchPanel(ui::UiContext ui,
                                               std::function<void(bool play)> onPress,
                                               QWidget *parent)
    : QWidget(parent), ui_(ui), onPress_(std::move(onPress)) {
    setObjectName(QStringLiteral("station_song_search"));
    const auto &theme = ui_.theme.theme();
    const QColor white = Style::onCover(theme);
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(Style::kStoreCardGap);
    pauseGlyph_ = new components::LirvaIcon(Glyph::pause, Style::kSpinner, white, this);
    spinner_ = new components::onboarding::BusyIndicator(ui_, this);
    column->addWidget(pauseGlyph_, 0, Qt::AlignHCenter);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    status_ = new QLabel(this);
    skipped_ = new QLabel(this);
    for (QLabel *label : {status_, skipped_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Style::secondaryFont(theme));
        queueTint(label, white);
        column->addWidget(label);
    }
    const l10n::CustomLocalization texts;
    // The press asks for the opposite of the present state: while searching, paused_ is false and
    // onPress_(false) asks for a pause; while paused, onPress_(true) asks to play.
    button_ = new components::KitButton(
        ui_, texts.pause(), components::KitButton::Kind::outlined,
        [this]() {
            if (onPress_) {
                onPress_(paused_);
            }
        },
        this);
    button_->setObjectName(QStringLiteral("station_song_search_pause"));
    column->addWidget(button_, 0, Qt::AlignHCenter);
}

void StationSongSearchPanel::render(const playback::CurrentPlayViewModel &viewModel,
                                    bool canPress) {
    const l10n::CustomLocalization texts;
    // Any player state other than play counts as paused here.
    paused_ = viewModel.playerStateType != services::common::PlayerStateType::play;
    pauseGlyph_->setVisible(paused_);
    spinner_->setVisible(!paused_);
    status_->setText(paused_ ? texts.stationSongSearchPaused() : texts.stationSongSearch());
    // A missing count is taken as zero, and zero hides the line.
    const int skipped = viewModel.stationSearchSkippedCount.value_or(0);
    skipped_->setVisible(skipped > 0);
    skipped_->setText(texts.stationSongSearchSkipped(skipped));
    // The button's label follows the state: a new button keeps the kit's look.
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    const QString label = paused_ ? texts.play() : texts.pause();
    // The button is swapped only when its label changes, so repeated renders in one state leave
    // the same button in place.
    if (button_->label() != label) {
        auto *next = new components::KitButton(
            ui_, label, components::KitButton::Kind::outlined,
            [this]() {
                if (onPress_) {
                    onPress_(paused_);
                }
            },
            this);
        next->setObjectName(QStringLiteral("station_song_search_pause"));
        // The layout hands back the old widget's item: ours to delete.
        delete layout->replaceWidget(button_, next);
        // This render() may run inside the old button's own press handler, so the button must
        // outlive the call and is deleted from the event loop.
        button_->deleteLater();
        // Until then two buttons exist; clearing the name leaves the new one as the only match for
        // a lookup by name.
        button_->setObjectName({});
        button_ = next;
    }
    // Set after the swap, so that a new button gets it too.
    button_->setEnabled(canPress);
}

// --- CurrentPlayQueueList ---------------------------------------------------

CurrentPlayQueueList::CurrentPlayQueueList(ui::UiContext ui, Deps deps,
                                           std::function<void(const apple::SongPtr &song)> onPlay,
                                           QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("current_list"));
    components::song::SongRowOptions options;
    options.hooks.play = std::move(onPlay);
    // list_ is still null here; the lambda reads it only when called, after the next statement has
    // set it.
    options.hooks.moveFunction = [this]() { list_->scrollToTop(); };
    list_ = new components::song::SongListView(ui, {deps.songs, deps.songStore, deps.host},
                                               std::move(options), this);
    list_->setObjectName(QStringLiteral("current_list_rows"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list_);
    // Inside another scroller the list is as tall as the rows it holds.
    connect(&list_->songs(), &QAbstractItemModel::rowsInserted, this,
            [this]() { refreshHeight(); });
    list_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette transparent = list_->palette();
    // Base is the role an item view fills its background with; transparent lets what lies behind
    // the rows show.
    transparent.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(transparent);
}

CurrentPlayQueueList::~CurrentPlayQueueList() = default;

components::song::SongListModel &CurrentPlayQueueList::songModel() const {
    return list_->songs();
}

int CurrentPlayQueueList::rowHeight() const {
    return list_->rowHeight();
}

void CurrentPlayQueueList::render(const playback::CurrentPlayViewModel &viewModel) {
    const auto &model = viewModel.currentPlayModel;
    const bool station = viewModel.isStationPlayback();
    std::vector<int> indexes = currentPlayQueueDisplayIndexes(model ? &*model : nullptr, station);
    static const std::vector<apple::SongPtr> noSongs;
    // No model or no song list is treated as an empty queue. The static vector gives the reference
    // something that outlives this call.
    const std::vector<apple::SongPtr> &songs = model && model->songs() ? *model->songs() : noSongs;
    // shownSongs_ is null until the first render, so that one goes through even for an empty
    // queue, whose indexes would equal the initial ones.
    if (indexes == indexes_ && shownSongs_ && *shownSongs_ == songs && station == shownHistory_) {
        return;
    }
    indexes_ = std::move(indexes);
    shownSongs_ = std::make_shared<const std::vector<apple::SongPtr>>(songs);
    // A station's history has already played: no row shows the playing mark.
    list_->rows().setHistory(station);
    shownHistory_ = station;
    // The rows come a page at a time as the view reaches them: opening a
    // long queue builds only the rows of its first screens.
    auto pageSongs = shownSongs_;
    // A copy, because the next render() overwrites indexes_ while a page of this source may still
    // be wanted. The songs need none: shownSongs_ is replaced, not changed.
    auto pageIndexes = std::make_shared<const std::vector<int>>(indexes_);
    list_->songs().setSource([pageSongs, pageIndexes](int loaded) {
        return currentPlayQueuePage(pageSongs, pageIndexes, loaded);
    });
    list_->songs().fetchMore({});
    // A queue without rows inserts none, so rowsInserted would not bring the height up to date.
    refreshHeight();
}

void CurrentPlayQueueList::setTall(bool tall) {
    tall_ = tall;
    refreshHeight();
}

QSize CurrentPlayQueueList::sizeHint() const {
    if (tall_) {
        // Counts the rows loaded so far, not the whole queue: at a row height of 50, 100 loaded
        // rows make 5000, and the next full page makes it 10000.
        return {list_->sizeHint().width(), list_->songs().rowCount() * rowHeight()};
    }
    return list_->sizeHint();
}

void CurrentPlayQueueList::refreshHeight() {
    if (tall_) {
        setFixedHeight(std::max(0, list_->songs().rowCount() * rowHeight()));
    } else {
        // setFixedHeight() set both the minimum and the maximum, so leaving the tall mode has to
        // release both.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    updateGeometry();
}

} // namespace lirva::app::screens::now_playing
