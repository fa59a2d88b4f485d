/*
 * Shows the playback state on one of three stacked pages: the empty text, an error, or the
 * content. render() turns a state into a Shown record, drops it if it equals the one on screen,
 * and picks the page; showData() then fills the header, the queue header and the list. arrange()
 * chooses a layout from the size and rebuilds the widgets around the list, which is carried over
 * with its rows. The header pointers belong to the current arrangement, so they are null before
 * the first arrange() and change with each rebuild.
 */
#include "app/screens/now_playing/current_screen.h"
#include "app/screens/now_playing/now_playing_divider.h"

#include "app/components/custom_snack_bar.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/now_playing/current_play_queue.h"
#include "app/screens/now_playing/now_playing_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::now_playing {

namespace {

using Style = NowPlayingStyle;

// A frosted panel of the wide layout: the blurred page shows through a
// translucent surface inside a hairline.
class NowPlayingPanel final : public QWidget {
public:
    NowPlayingPanel(ui::UiContext ui, const QString &key, QWidget *parent)
        : QWidget(parent), ui_(ui) {
        setObjectName(key);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Read at each paint, so the panel follows a theme change with its next repaint.
        const auto &theme = ui_.theme.theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Style::panelBorder(theme), 1));
        painter.setBrush(Style::panelFill(theme));
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps
        // the line inside: for a width of 200 it runs from 0.5 to 199.5 and covers the pixels 0
        // and 199.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Style::kPanelRadius,
                                Style::kPanelRadius);
    }

private:
    ui::UiContext ui_;
};

QScrollArea *nowPlayingScroller(const ui::theme::CustomTheme &theme, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    ui::scrollVerticallyOnly(*scroll);
    // The area and its viewport are separate widgets, and either one filling its background would
    // cover the blurred page.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    // The kit's thin bar floats over the trailing edge, as in every list.
    ui::OverlayScrollBar::install(theme, scroll);
    return scroll;
}

// Returns the column widget and, through the reference, the layout that the caller fills.
QWidget *nowPlayingColumn(QWidget *parent, QVBoxLayout *&layout) {
    auto *column = new QWidget(parent);
    column->setAutoFillBackground(false);
    layout = ui::marginlessColumn(column);
    return column;
}

} // namespace

CurrentScreen::CurrentScreen(ui::UiContext ui, CurrentScreenDeps deps, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("current_screen"));
    // The order is fixed: the second call puts its page into the stack the first one makes. No
    // arrangement is built yet; that waits for a resize or the first state with content.
    setupViews();
    setupContent();
}

CurrentScreen::~CurrentScreen() = default;

// Builds the scroller in which the queue is as tall as its loaded rows. It also sets
// narrowQueueHeader_, and header_ when withHeader is true, so that the header scrolls away with
// the rows.
QScrollArea *CurrentScreen::tallQueue(QWidget *parent, bool withHeader) {
    auto *scroll = nowPlayingScroller(ui_.theme, parent);
    QVBoxLayout *column = nullptr;
    QWidget *inner = nowPlayingColumn(scroll, column);
    if (withHeader) {
        header_ = new HeaderCurrent(ui_, deps_.playSource, deps_.actions, false, inner);
        column->addWidget(header_);
    }
    narrowQueueHeader_ =
        new CurrentPlayQueueHeader(ui_, false, deps_.actions.toggleInfinite, inner);
    column->addWidget(narrowQueueHeader_);
    list_->setParent(inner);
    list_->setTall(true);
    column->addWidget(list_);
    // Takes the space left under a short queue, so its rows stay at the top.
    column->addStretch(1);
    // QScrollArea::setWidget() turns the widget's background filling on, so it has to be turned
    // off again after this call, not before.
    scroll->setWidget(inner);
    // The page's blurred artwork shows through.
    inner->setAutoFillBackground(false);
    return scroll;
}

void CurrentScreen::setupViews() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    stack_->setAutoFillBackground(false);
    column->addWidget(stack_);
    const l10n::CustomLocalization texts;
    empty_ = new QLabel(texts.currentEmpty(), stack_);
    empty_->setObjectName(QStringLiteral("current_empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setContentsMargins(Style::kPanelMargin * 2, 0, Style::kPanelMargin * 2, 0);
    empty_->setFont(Style::headlineFont(ui_.theme.theme()));
    ui::setTextColor(*empty_, ui_.theme.theme().colors.onSurface);
    // The first page added to a QStackedWidget becomes the current one, so this text shows until a
    // render() picks another page.
    stack_->addWidget(empty_);
    // The host stays in the stack for good; showError() replaces only the view inside it.
    errorHost_ = new QWidget(stack_);
    auto *errorColumn = new QVBoxLayout(errorHost_);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(errorHost_);
}

void CurrentScreen::setupContent() {
    content_ = new QWidget(stack_);
    content_->setObjectName(QStringLiteral("current_play_content"));
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(content_);
    // The list takes references, so the three pointers must be set before the screen is built and
    // their objects must outlive the list.
    list_ = new CurrentPlayQueueList(ui_, {*deps_.songs, *deps_.songStore, *deps_.host},
                                     deps_.playFromQueue, content_);
}

CurrentPlayQueueHeader *CurrentScreen::queueHeader() const {
    return layout_ == CurrentPlayLayout::wide ? wideQueueHeader_ : narrowQueueHeader_;
}

void CurrentScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Runs on each resize. It rebuilds only when the layout or, in legacy landscape, the side of the
// header changes; otherwise it just passes the new bounds to the header.
void CurrentScreen::arrange() {
    const QSize windowSize = window() != nullptr ? window()->size() : size();
    layout_ = currentPlayLayoutFor(size(), windowSize);
    const bool rotated = deps_.isRotated && deps_.isRotated();
    // arranged_ is empty at first and so differs from any layout, which makes the first call
    // build. Rotation counts only in legacy landscape, the one layout that uses it.
    if (arranged_ != layout_ ||
        (layout_ == CurrentPlayLayout::legacyLandscape && rotated != rotatedArranged_)) {
        arranged_ = layout_;
        rotatedArranged_ = rotated;
        // The queue's rows stay; the arrangement around them is built anew.
        list_->setParent(content_);
        list_->hide();
        // This deletes the headers, panels and scroller as children, which is why the list was
        // moved out to content_ before and why the pointers to the headers are cleared after.
        delete arrangement_;
        arrangement_ = nullptr;
        header_ = nullptr;
        narrowQueueHeader_ = nullptr;
        wideQueueHeader_ = nullptr;
        const auto toggleInfinite = deps_.actions.toggleInfinite;
        arrangement_ = new QWidget(content_);
        contentLayout_->addWidget(arrangement_);
        if (layout_ == CurrentPlayLayout::wide) {
            arrangement_->setObjectName(QStringLiteral("current_play_wide_layout"));
            auto *row = new QHBoxLayout(arrangement_);
            row->setContentsMargins(Style::kPanelMargin, Style::kPanelMargin, Style::kPanelMargin,
                                    Style::kPanelMargin);
            row->setSpacing(Style::kPanelGap);
            auto *player =
                new NowPlayingPanel(ui_, QStringLiteral("current_play_player_panel"), arrangement_);
            auto *playerColumn = new QVBoxLayout(player);
            playerColumn->setContentsMargins(Style::kPanelPadding, Style::kPanelPadding,
                                             Style::kPanelPadding, Style::kPanelPadding);
            header_ = new HeaderCurrent(ui_, deps_.playSource, deps_.actions, true, player);
            playerColumn->addWidget(header_);
            auto *queue =
                new NowPlayingPanel(ui_, QStringLiteral("current_play_queue_panel"), arrangement_);
            auto *queueColumn = new QVBoxLayout(queue);
            queueColumn->setContentsMargins(0, Style::kPanelPadding / 2, 0, Style::kQueueEndSpace);
            queueColumn->setSpacing(0);
            wideQueueHeader_ = new CurrentPlayQueueHeader(ui_, true, toggleInfinite, queue);
            queueColumn->addWidget(wideQueueHeader_);
            queueColumn->addWidget(new NowPlayingDivider(ui_, false, 1, queue));
            list_->setParent(queue);
            // The panel has a height of its own, so here the list scrolls itself instead of
            // growing to its rows.
            list_->setTall(false);
            queueColumn->addWidget(list_, 1);
            row->addWidget(player, Style::kPlayerPanelFlex);
            row->addWidget(queue, Style::kQueuePanelFlex);
        } else if (layout_ == CurrentPlayLayout::legacyLandscape) {
            arrangement_->setObjectName(QStringLiteral("current_play_legacy_landscape_layout"));
            auto *row = ui::marginlessRow(arrangement_);
            header_ = new HeaderCurrent(ui_, deps_.playSource, deps_.actions, false, arrangement_);
            QScrollArea *scroll = tallQueue(arrangement_, false);
            // The header gets twice the queue's share in a narrow window: 900 pixels split into
            // 600 and 300, against 450 and 450 otherwise.
            const int headerFlex = windowSize.width() <= Style::kSmallMobileUpTo ? 2 : 1;
            // The order of adding decides the sides: rotated puts the queue first and the header
            // after it.
            if (rotated) {
                row->addWidget(scroll, 1);
                row->addWidget(header_, headerFlex);
            } else {
                row->addWidget(header_, headerFlex);
                row->addWidget(scroll, 1);
            }
        } else {
            arrangement_->setObjectName(QStringLiteral("current_play_single_layout"));
            auto *outer = new QVBoxLayout(arrangement_);
            outer->setContentsMargins(0, 0, 0, 0);
            outer->addWidget(tallQueue(arrangement_, true));
        }
        header_->setImageLoader(deps_.imageLoader);
        list_->show();
        arrangement_->show();
        // The new arrangement shows what the old one showed.
        if (shownState_ && (shownState_->view == QLatin1String("data") ||
                            shownState_->view == QLatin1String("header"))) {
            // The record is rebuilt with the session of this moment and stored before showData(),
            // because the header is given a pointer into shownState_. The empty and error pages do
            // not use the arrangement, so they need no replay.
            auto data = std::move(shownState_->data);
            shownState_ =
                Shown{headerOnly_ ? QStringLiteral("header") : QStringLiteral("data"),
                      std::move(data), nullptr, deps_.session ? deps_.session() : HeaderSession{}};
            showData(shownState_->data, headerOnly_);
        }
    }
    // The header's own bounds follow the space.
    if (header_ == nullptr) {
        return;
    }
    if (layout_ == CurrentPlayLayout::wide) {
        // The panel's outer margin and inner padding, top and bottom, are not the header's to use.
        // With both at 10, a height of 800 leaves 760.
        header_->setLandscape(true, height() - 2 * Style::kPanelMargin - 2 * Style::kPanelPadding);
    } else if (layout_ == CurrentPlayLayout::legacyLandscape) {
        header_->setLandscape(true, height());
    } else if (currentPlaySingleHeaderLandscape(width())) {
        header_->setLandscape(true, height());
    } else {
        // Upright, the header gets no height limit, since it scrolls together with the queue.
        header_->setLandscape(false, std::nullopt);
    }
}

void CurrentScreen::render(const playback::CurrentPlayState &state) {
    // The rotate button flips which side the legacy header stands on; the
    // bloc then emits the same data again.
    if (arranged_ == CurrentPlayLayout::legacyLandscape && deps_.isRotated &&
        deps_.isRotated() != rotatedArranged_) {
        arrange();
    }
    Shown next;
    next.session = deps_.session ? deps_.session() : HeaderSession{};
    const auto &data = state.data();
    switch (state.status()) {
    case bloc::QvStateStatus::empty:
        next.view = QStringLiteral("empty");
        break;
    case bloc::QvStateStatus::loading:
        // Loading keeps the old content on screen if the state still carries it; without it, only
        // the header shows.
        next.view = data ? QStringLiteral("data") : QStringLiteral("header");
        next.data = data;
        break;
    case bloc::QvStateStatus::data: {
        const bool searching = data && data->isSearchingStationSong();
        const bool noSongs = !data || !data->currentPlayModel || !data->currentPlayModel->songs() ||
                             data->currentPlayModel->songs()->empty();
        // A station still looking for its first song has an empty queue but must show the content
        // page, so searching wins over the lack of songs.
        next.view = !searching && noSongs ? QStringLiteral("empty") : QStringLiteral("data");
        next.data = data;
        break;
    }
    case bloc::QvStateStatus::error:
        next.view = QStringLiteral("error");
        next.data = data;
        next.error = state.error();
        break;
    }
    if (shownState_ && *shownState_ == next) {
        return;
    }
    // Counts the states that changed the screen; equal ones returned above, and what arrange()
    // replays is not counted.
    ++renders_;
    // Kept first: the rating buttons hold on to the view model they draw.
    shownState_ = std::move(next);
    const Shown &shown = *shownState_;
    shown_ = shown.view;
    if (shown.view == QLatin1String("empty")) {
        stack_->setCurrentWidget(empty_);
    } else if (shown.view == QLatin1String("error")) {
        showError(shown.error);
    } else {
        // A state can come before the first resize, and showData() uses header_, which exists only
        // after arrange().
        if (!arranged_) {
            arrange();
        }
        stack_->setCurrentWidget(content_);
        showData(shown.data, shown.view == QLatin1String("header"));
    }
}

// Redraws the header alone when the session has changed while the playback state has not; the list
// and the queue header are left as they are.
void CurrentScreen::refreshSession() {
    if (!shownState_ || !header_) {
        return;
    }
    const HeaderSession session = deps_.session ? deps_.session() : HeaderSession{};
    if (session == shownState_->session) {
        return;
    }
    // Stored back so that the next render() compares with the session now on screen.
    shownState_->session = session;
    const QueueContext context = deps_.queueContext ? deps_.queueContext() : QueueContext{};
    const auto &data = shownState_->data;
    header_->render(headerOnly_ || !data ? nullptr : &*data, session, context);
}

void CurrentScreen::showData(const std::optional<playback::CurrentPlayViewModel> &data,
                             bool headerOnly) {
    // Kept for arrange() and refreshSession(), which draw the same record again later.
    headerOnly_ = headerOnly;
    const HeaderSession session = deps_.session ? deps_.session() : HeaderSession{};
    const QueueContext context = deps_.queueContext ? deps_.queueContext() : QueueContext{};
    // A null view model is how the header is told there is nothing to show yet. Otherwise the
    // pointer leads into data, which the callers keep in shownState_.
    header_->render(headerOnly || !data ? nullptr : &*data, session, context);
    const bool station = data && data->isStationPlayback();
    if (headerOnly || !data) {
        list_->setVisible(false);
        if (narrowQueueHeader_ != nullptr) {
            narrowQueueHeader_->setVisible(false);
        }
        if (wideQueueHeader_ != nullptr) {
            wideQueueHeader_->setVisible(false);
        }
        return;
    }
    // Must come before the count is read: displayIndexes() is worked out by this call.
    list_->render(*data);
    list_->setVisible(true);
    const int count = static_cast<int>(list_->displayIndexes().size());
    // An arrangement has either the wide or the narrow queue header, so one of the two pointers is
    // null.
    if (wideQueueHeader_ != nullptr) {
        wideQueueHeader_->setVisible(true);
        wideQueueHeader_->render(*data, count, context);
    }
    if (narrowQueueHeader_ != nullptr) {
        // The narrow header stands over the queue only during a station.
        narrowQueueHeader_->setVisible(station);
        if (station) {
            narrowQueueHeader_->render(*data, count, context);
        }
    }
}

void CurrentScreen::showError(const std::exception_ptr &error) {
    // storefront_ is a second pointer to the same view when there was a diagnosis, so it is
    // cleared but not deleted.
    delete errorView_;
    errorView_ = nullptr;
    storefront_ = nullptr;
    // With a diagnosis the storefront view explains the error; without one, or without the hook,
    // the general panel shows its user text.
    const auto diagnosis = deps_.diagnose ? deps_.diagnose(error) : std::nullopt;
    if (diagnosis) {
        // Stays empty when native playback cannot be retried now, and is passed on like that.
        std::function<void()> retry;
        if (deps_.canRetryNativePlayback && deps_.canRetryNativePlayback()) {
            retry = deps_.retryNativePlayback;
        }
        storefront_ = new AppleMusicStorefrontError(ui_, *diagnosis, std::move(retry),
                                                    deps_.openUrl, errorHost_);
        errorView_ = storefront_;
    } else {
        auto *panel = components::errorStatePanel(
            ui_, components::SnackBarMessenger::userText(error), deps_.refreshNative, nullptr);
        errorView_ = new components::ModernStateView(ui_.theme, panel, errorHost_);
        errorView_->setObjectName(QStringLiteral("current_play_error"));
    }
    errorHost_->layout()->addWidget(errorView_);
    stack_->setCurrentWidget(errorHost_);
}

} // namespace lirva::app::screens::now_playing
