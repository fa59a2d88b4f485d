#include "app/components/scaffold/adaptive_scaffold.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/icon_buttons.h"
#include "app/components/scaffold/adaptive_navigation_body_transition.h"
#include "app/components/scaffold/adaptive_side_navigation.h"
#include "app/components/scaffold/back_keys.h"
#include "app/components/scaffold/navigation_drawer.h"
#include "app/components/scaffold/navigation_entry.h"
#include "app/components/scaffold/navigation_resize_handle.h"
#include "app/components/scaffold/navigation_tour.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/backdrop_blur.h"
#include "app/ui/context_extension.h"
#include "app/ui/kit_accessible.h"
#include "app/ui/layout_items.h"
#include "app/ui/reading_order.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_styles.h"
#include "utils/logger_di.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <functional>

namespace lirva::app::components::scaffold {

namespace kit = ui::theme::kit;

namespace {

// The page: its bar above its content. A page's own bar is made after the
// content it heads (each page builds it when shown), and Qt reads children in
// the order they were made: the bar is read first all the same.
class ScaffoldPage final
    : public QWidget
    , public ui::AccessibleChildOrder {
public:
    ScaffoldPage(QWidget *parent, std::function<QList<const QObject *>()> bars)
        : QWidget(parent), bars_(std::move(bars)) {
        ui::installKitAccessibility();
    }

    [[nodiscard]] QList<const QObject *> readFirst() const override { return bars_(); }

private:
    std::function<QList<const QObject *>()> bars_;
};

// Hands each key press that comes to the control with the keyboard to `take`
// before the control sees it; a press `take` keeps goes no further.
class KeysAhead final : public QObject {
public:
    KeysAhead(QObject *parent, std::function<bool(QWidget *, const QKeyEvent &)> take)
        : QObject(parent), take_(std::move(take)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
            watched != QApplication::focusWidget()) {
            return false;
        }
        return take_(static_cast<QWidget *>(watched), *static_cast<QKeyEvent *>(event));
    }

private:
    std::function<bool(QWidget *, const QKeyEvent &)> take_;
};

// The content area's page background.
class ScaffoldBackgroundBox final : public QWidget {
public:
    ScaffoldBackgroundBox(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
        connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect(), ui_.theme.theme().scaffoldBackground);
    }

private:
    ui::UiContext ui_;
};

} // namespace

// ---- the play-bar slot ----

PlayControlWrapper::PlayControlWrapper(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("play_control_wrapper"));
    utils::LoggerDi::logger(QStringLiteral("PlayControlWrapper"))
        .i(QStringLiteral("_PlayControlWrapper"), QStringLiteral("PlayPanel"));
}

void PlayControlWrapper::setPlayControl(QWidget *playControl) {
    delete playControl_;
    playControl_ = playControl;
    if (playControl_ != nullptr) {
        playControl_->setParent(this);
        playControl_->setGeometry(rect());
        playControl_->show();
    }
    utils::LoggerDi::logger(QStringLiteral("PlayControlWrapper"))
        .i(QStringLiteral("_PlayControlWrapper"), QStringLiteral("PlayPanel"));
    emit playControlChanged();
}

int PlayControlWrapper::barHeight() const {
    if (playControl_ == nullptr || playControl_->isHidden()) {
        return 0;
    }
    return playControl_->sizeHint().expandedTo(playControl_->minimumSize()).height();
}

bool PlayControlWrapper::event(QEvent *event) {
    if (event->type() == QEvent::LayoutRequest) {
        emit playControlChanged();
    }
    return QWidget::event(event);
}

void PlayControlWrapper::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (playControl_ != nullptr) {
        playControl_->setGeometry(rect());
    }
}

// ---- the scaffold ----

AdaptiveScaffold::AdaptiveScaffold(ui::UiContext ui, NavigationPreferences &preferences,
                                   MenuEnvironment menu, AppBarEnvironment appBar, QWidget *content,
                                   Options options, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , preferences_(preferences)
    , menuEnvironment_(std::move(menu))
    , frame_(std::move(options))
    , expandedWidth_(CustomDrawer::initialExpandedWidth(preferences.navigationWidth())) {
    setObjectName(QStringLiteral("adaptive_navigation_scaffold"));
    table_ = NavigationMenu::menus(menuEnvironment_);
    items_ = NavigationMenu::ordered(table_);
    if (!preferences.navigationWidth()) {
        // Until the user sets a width, the side bar is wide enough for every
        // title of the menu in the current language (within its limits):
        // a German title is longer than the default leaves room for.
        for (const MenuModel &item : items_) {
            expandedWidth_ = CustomDrawer::clampExpandedNavigationWidth(
                std::max(expandedWidth_,
                         NavigationEntry::expandedSideBarWidthFor(ui_.theme.theme(), item.title)));
        }
    }
    contentSlot_ = new QWidget(this);
    contentSlot_->setObjectName(QStringLiteral("adaptive_navigation_content_slot"));
    appBar_ = new CustomAppBar(ui_, std::move(appBar));
    appBar_->setOnOpenDrawer([this] { openDrawer(); });
    setupContentArea(content);
    playBar_ = new PlayControlWrapper(this);
    connect(playBar_, &PlayControlWrapper::playControlChanged, this, [this] { relayout(); });
    setupHandle();
    ui::ReadingOrder::keep(this, [this]() { return readingRegions(); });
    takeAltLeftAhead();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    setPageFrame(ui::PageFrame(frame_));
}

AdaptiveScaffold::~AdaptiveScaffold() = default;

void AdaptiveScaffold::setupContentArea(QWidget *content) {
    contentArea_ = new ScaffoldBackgroundBox(ui_, contentSlot_);
    contentArea_->setObjectName(QStringLiteral("adaptive_navigation_content"));
    auto *slotColumn = new QVBoxLayout(contentSlot_);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    slotColumn->addWidget(contentArea_);
    auto *areaColumn = new QVBoxLayout(contentArea_);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    // The page inside measures this box, not the window.
    page_ = new ScaffoldPage(contentArea_, [this]() -> QList<const QObject *> {
        return {customBar_, appBar_};
    });
    page_->setObjectName(QStringLiteral("adaptive_navigation_page"));
    ui::LayoutContextProvider::mark(page_);
    areaColumn->addWidget(page_);
    auto *pageColumn = ui::marginlessColumn(page_);
    appBar_->setParent(page_);
    pageColumn->addWidget(appBar_);
    body_ = new AdaptiveNavigationBodyTransition(ui_, content, page_);
    pageColumn->addWidget(body_, 1);
}

void AdaptiveScaffold::setPageFrame(ui::PageFrame frame) {
    frame_ = std::move(frame);
    page_->setObjectName(frame_.scaffoldKey.isEmpty() ? QStringLiteral("adaptive_navigation_page")
                                                      : frame_.scaffoldKey);
    appBar_->setScreenActions(frame_.appBarActions ? frame_.appBarActions(appBar_)
                                                   : std::vector<QWidget *>{});
    appBar_->setTitleTrailing(frame_.titleTrailing ? frame_.titleTrailing(appBar_) : nullptr);
    rebuildCustomAppBar();
    if (drawer_ != nullptr && !drawerAvailable()) {
        drawer_->close();
    }
    refreshAppBar();
    relayout();
}

void AdaptiveScaffold::rebuildCustomAppBar() {
    if (customBar_ != nullptr) {
        // Later, not now: a tap inside it may be what changed the page.
        customBar_->hide();
        customBar_->deleteLater();
        customBar_ = nullptr;
    }
    if (frame_.showAppBar && frame_.customAppBarBuilder) {
        customBar_ = frame_.customAppBarBuilder(
            mode_ == AdaptiveNavigationMode::drawer, [this] { openDrawer(); }, page_);
        if (customBar_ != nullptr) {
            customBar_->setParent(page_);
            static_cast<QVBoxLayout *>(page_->layout())->insertWidget(0, customBar_);
            customBar_->show();
        }
    }
    appBar_->setVisible(frame_.showAppBar && customBar_ == nullptr);
}

bool AdaptiveScaffold::drawerAvailable() const {
    // A custom bar without a marked destination has no way into the drawer.
    return mode_ == AdaptiveNavigationMode::drawer && frame_.showAppBar &&
           (navigationRoute_.has_value() || customBar_ == nullptr);
}

void AdaptiveScaffold::setupHandle() {
    NavigationResizeHandle::Callbacks callbacks;
    callbacks.dragUpdate = [this](double delta) { resizeBy(delta); };
    callbacks.dragEnd = [this] { commitWidth(); };
    callbacks.increase = [this] {
        const double step = kit::scaffold.keyboardStep;
        resizeBy(layoutDirection() == Qt::RightToLeft ? -step : step);
        commitWidth();
    };
    callbacks.decrease = [this] {
        const double step = kit::scaffold.keyboardStep;
        resizeBy(layoutDirection() == Qt::RightToLeft ? step : -step);
        commitWidth();
    };
    callbacks.width = [this] { return expandedWidth_; };
    callbacks.clamp = [](double width) {
        return CustomDrawer::clampExpandedNavigationWidth(width);
    };
    handle_ = new NavigationResizeHandle(ui_, std::move(callbacks), this);
}

int AdaptiveScaffold::navigationWidth() const {
    switch (mode_) {
    case AdaptiveNavigationMode::drawer:
        return 0;
    case AdaptiveNavigationMode::compact:
        return kit::scaffold.railWidth;
    case AdaptiveNavigationMode::expanded:
        break;
    }
    return static_cast<int>(std::lround(expandedWidth_));
}

void AdaptiveScaffold::setRoute(std::optional<QString> routeKey,
                                std::optional<QString> navigationRouteName) {
    // Titles follow the language of the moment.
    table_ = NavigationMenu::menus(menuEnvironment_);
    items_ = NavigationMenu::ordered(table_);
    routeKey_ = std::move(routeKey);
    navigationRoute_ = navigationRouteName ? navigationRouteName : routeKey_;
    selectedIndex_ = NavigationMenu::indexOfRoute(items_, navigationRoute_);
    const MenuModel *entry = routeKey_ ? NavigationMenu::find(table_, *routeKey_) : nullptr;
    destination_ = entry != nullptr ? std::optional<MenuModel>(*entry) : std::nullopt;
    if (side_ != nullptr) {
        side_->setSelectedIndex(selectedIndex_);
    }
    if (drawer_ != nullptr && !drawerAvailable()) {
        drawer_->close();
    }
    refreshAppBar();
}

void AdaptiveScaffold::refreshAppBar() {
    std::optional<MenuModel> shown = destination_;
    if (!shown && mode_ == AdaptiveNavigationMode::drawer) {
        // A page without an entry still needs the way into the drawer in a
        // narrow window: the pill reads "Navigation" with the brand mark.
        shown = MenuModel{l10n::CustomLocalization().home_help_nav(),
                          components::Glyph::brandMark,
                          std::nullopt,
                          QString(),
                          QString(),
                          std::nullopt,
                          {}};
    }
    appBar_->setShowDrawer(mode_ == AdaptiveNavigationMode::drawer);
    appBar_->setDestination(std::move(shown));
}

void AdaptiveScaffold::playLeaveTransition(const QPixmap &leaving) {
    body_->playReverse(leaving);
    if (drawer_ != nullptr) {
        drawer_->backdrop()->invalidate();
    }
}

void AdaptiveScaffold::playContentTransition() {
    body_->play();
    if (drawer_ != nullptr) {
        // The page behind the drawer changed: its blur is made again.
        drawer_->backdrop()->invalidate();
    }
}

void AdaptiveScaffold::resizeBy(double delta) {
    const double signedDelta = layoutDirection() == Qt::RightToLeft ? -delta : delta;
    const double next = CustomDrawer::clampExpandedNavigationWidth(expandedWidth_ + signedDelta);
    if (next == expandedWidth_) {
        return;
    }
    expandedWidth_ = next;
    relayout();
}

void AdaptiveScaffold::commitWidth() {
    preferences_.setNavigationWidth(expandedWidth_);
}

void AdaptiveScaffold::openDrawer() {
    if (!drawerAvailable()) {
        return;
    }
    if (drawer_ != nullptr && !drawer_->isClosing()) {
        return;
    }
    drawer_ = new NavigationDrawer(ui_, items_, selectedIndex_, this, contentSlot_);
    drawer_->open();
}

bool AdaptiveScaffold::startNavigationTour() {
    if (tour_ != nullptr) {
        return true;
    }
    // The tour's one step marks the first way into the navigation: the page
    // pill of a narrow window, else the first entry of the rail or side bar.
    QWidget *target = appBar_->pillSurface();
    if (target == nullptr || !appBar_->isVisibleTo(this)) {
        target = side_ != nullptr && !side_->entries().empty()
                     ? static_cast<QWidget *>(side_->entries().front())
                     : nullptr;
    }
    if (preferences_.homeSc().has_value() || target == nullptr) {
        return false;
    }
    tour_ = new NavigationTour(ui_, target, this, [this] { preferences_.setHomeSc(true); });
    return true;
}

void AdaptiveScaffold::rebuildSideNavigation() {
    delete side_;
    side_ = nullptr;
    if (mode_ == AdaptiveNavigationMode::drawer) {
        return;
    }
    side_ = new AdaptiveSideNavigation(ui_, items_, selectedIndex_,
                                       mode_ == AdaptiveNavigationMode::expanded, this);
    side_->show();
    handle_->raise();
}

void AdaptiveScaffold::relayout() {
    const int w = width();
    const int h = height();
    const AdaptiveNavigationMode mode = CustomDrawer::modeFor(w);
    if (!modeKnown_ || mode != mode_) {
        modeKnown_ = true;
        mode_ = mode;
        rebuildSideNavigation();
        if (mode_ != AdaptiveNavigationMode::drawer && drawer_ != nullptr) {
            drawer_->close();
        }
        refreshAppBar();
        if (frame_.customAppBarBuilder) {
            // The custom bar is told whether it is the way into the drawer.
            rebuildCustomAppBar();
        }
    }
    const QWidget *win = window();
    appBar_->setWide(CustomDrawer::isWideWindow(win != nullptr ? win->width() : w));
    const bool expanded = mode_ == AdaptiveNavigationMode::expanded;
    const bool inset = expanded && frame_.insetExpandedContent;
    appBar_->setTitleInset(expanded && !frame_.insetExpandedContent ? kit::scaffold.expandedInset
                                                                    : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    contentArea_->parentWidget()->layout()->setContentsMargins(
        rtl ? 0 : (inset ? kit::scaffold.expandedInset : 0), 0,
        rtl ? (inset ? kit::scaffold.expandedInset : 0) : 0, 0);

    // In the drawer mode the mini player belongs to the page, under its
    // content, so that the drawer covers (and blurs) both; otherwise it spans
    // the rail or side bar and the content.
    const bool drawerMode = mode_ == AdaptiveNavigationMode::drawer;
    QWidget *barHost = drawerMode ? contentSlot_ : static_cast<QWidget *>(this);
    if (playBar_->parentWidget() != barHost) {
        playBar_->setParent(barHost);
    }
    playBar_->setVisible(frame_.showPlayControl);
    const int playHeight = frame_.showPlayControl ? playBar_->barHeight() : 0;
    const int rowHeight = drawerMode ? h : std::max(0, h - playHeight);
    const int navWidth = std::min(navigationWidth(), w);
    if (side_ != nullptr) {
        side_->setGeometry(rtl ? w - navWidth : 0, 0, navWidth, rowHeight);
    }
    QMargins slotMargins = contentSlot_->layout()->contentsMargins();
    slotMargins.setBottom(drawerMode ? playHeight : 0);
    contentSlot_->layout()->setContentsMargins(slotMargins);
    contentSlot_->setGeometry(rtl ? 0 : navWidth, 0, w - navWidth, rowHeight);
    playBar_->setGeometry(0, drawerMode ? h - playHeight : rowHeight, w, playHeight);
    playBar_->raise();
    handle_->setVisible(expanded);
    if (expanded) {
        const int strip = kit::resizeHandle.strip;
        const int x = rtl ? w - navWidth - strip / 2 : navWidth - strip / 2;
        handle_->setGeometry(x, 0, strip, rowHeight);
        handle_->raise();
    }
    if (drawer_ != nullptr) {
        drawer_->raise();
    }
}

void AdaptiveScaffold::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void AdaptiveScaffold::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        relayout();
    }
}

void AdaptiveScaffold::setBack(std::function<void()> back) {
    appBar_->setBack(std::move(back));
}

bool AdaptiveScaffold::goBack() {
    // The pages under the top one are hidden, so the shown Back is the top
    // page's (in its header, or in its custom app bar once that collapses).
    for (BackIconButton *back : page_->findChildren<BackIconButton *>()) {
        if (back->isVisible() && back->isEnabled()) {
            back->accessiblePress();
            return true;
        }
    }
    return false;
}

bool AdaptiveScaffold::handleBackKey(const QKeyEvent &event) {
    const QWidget *focus = QApplication::focusWidget();
    // The window itself with the keyboard is no control's: a page that took
    // its focused control with it leaves the keyboard there.
    if (focus == window()) {
        focus = nullptr;
    }
    if (!isVisible() || !isBackKey(event, focus)) {
        return false;
    }
    const auto leftAlone = [&event, focus](const QString &why) {
        utils::LoggerDi::logger(QStringLiteral("AdaptiveScaffold"))
            .d(QStringLiteral("Back key %1 left alone: %2 (focus: %3)")
                   .arg(event.key(), 0, 16)
                   .arg(why, focus != nullptr ? QLatin1String(focus->metaObject()->className())
                                              : QStringLiteral("none")));
        return false;
    };
    // Keys typed into what lies over the frame (a modal page) are its own.
    if (focus != nullptr && focus != this && !isAncestorOf(focus)) {
        return leftAlone(QStringLiteral("the keyboard is outside the frame"));
    }
    if (drawer_ != nullptr && !drawer_->isClosing()) {
        drawer_->close();
        return true;
    }
    if (tour_ != nullptr) {
        return leftAlone(QStringLiteral("the navigation tour is open"));
    }
    return goBack() || leftAlone(QStringLiteral("no Back is shown"));
}

void AdaptiveScaffold::takeAltLeftAhead() {
    // Alt+Left is taken as it comes to the focused control, ahead of it: a
    // scroll area or a list with the keyboard takes a plain key press of Left
    // (any modifier) for a step sideways, so a page whose scroll area had the
    // keyboard kept Alt+Left from ever reaching the frame. The other Back keys
    // stay key presses: Esc and Backspace belong to a field or a sheet first.
    // Not a shortcut: shortcuts are matched as a key comes from the display,
    // while the screen reader's bridge holds every other key back until its
    // registry has seen it. The Alt press of an Alt+Left then came after the
    // step back, and with its release read to the menu bar as Alt pressed on
    // its own: the menu bar took the keyboard, unseen, and the next Esc only
    // gave it back instead of going back.
    new KeysAhead(this, [this](QWidget *to, const QKeyEvent &key) {
        const bool altLeft =
            key.key() == Qt::Key_Left && (key.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
        // The window's own key presses are the window filter's.
        if (!altLeft || to->isWindow() || to->window() != window()) {
            return false;
        }
        // As every key does, it ends the navigation tour first.
        return endTourForKeys() || handleBackKey(key);
    });
}

void AdaptiveScaffold::keyPressEvent(QKeyEvent *event) {
    if (handleBackKey(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdaptiveScaffold::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Without a focused control the window itself gets the keys.
    QWidget *keys = window();
    if (keys == keyWindow_ || keys == this) {
        return;
    }
    if (keyWindow_ != nullptr) {
        keyWindow_->removeEventFilter(this);
    }
    keyWindow_ = keys;
    keyWindow_->installEventFilter(this);
}

std::vector<QWidget *> AdaptiveScaffold::readingRegions() const {
    return {side_, handle_, contentSlot_, playBar_};
}

// Every key ends the tour. A Tab it did not have the keyboard for (a screen
// reader's press put the focus elsewhere) would otherwise walk the window
// behind the dimmed overlay.
bool AdaptiveScaffold::endTourForKeys() {
    if (tour_ == nullptr || !tour_->isVisible()) {
        return false;
    }
    static_cast<NavigationTour *>(tour_.data())->finish();
    return true;
}

// Tab with nothing focused (a screen reader's press, a page that took the
// focused control with it) starts at the first control as the window reads,
// or Shift+Tab at its last, rather than at the control made first.
bool AdaptiveScaffold::enterReadingOrder(bool next) {
    const std::vector<QWidget *> order = ui::ReadingOrder::controls(this, readingRegions());
    if (order.empty()) {
        return false;
    }
    QWidget *to = next ? order.front() : order.back();
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool AdaptiveScaffold::focusNextPrevChild(bool next) {
    QWidget *focus = QApplication::focusWidget();
    if (focus != tour_ && endTourForKeys()) {
        focus = QApplication::focusWidget();
    }
    // The open drawer keeps the keyboard its own way.
    const bool overlay = drawer_ != nullptr && drawer_->isVisible();
    if (overlay || (focus != nullptr && !isAncestorOf(focus))) {
        return QWidget::focusNextPrevChild(next);
    }
    if (focus == nullptr) {
        return enterReadingOrder(next) || QWidget::focusNextPrevChild(next);
    }
    // The window's focus chain is the order in which controls were made
    // and moved: a page made after the side bar, its tiles made when their
    // shelf loaded.
    return ui::ReadingOrder::moveOn(focus, next) || QWidget::focusNextPrevChild(next);
}

bool AdaptiveScaffold::eventFilter(QObject *watched, QEvent *event) {
    if (watched == keyWindow_ && event->type() == QEvent::KeyPress &&
        handleBackKey(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    // The window gets Tab itself only when no control has the keyboard; its
    // own walk would start at the control made first.
    if (watched == keyWindow_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        QWidget *focus = QApplication::focusWidget();
        if (tab && plain && (focus == nullptr || focus == keyWindow_) &&
            (drawer_ == nullptr || !drawer_->isVisible()) && isVisible()) {
            endTourForKeys();
            if (QApplication::focusWidget() == nullptr ||
                QApplication::focusWidget() == keyWindow_) {
                enterReadingOrder(key->key() == Qt::Key_Tab &&
                                  (key->modifiers() & Qt::ShiftModifier) == 0);
            }
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AdaptiveScaffold::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), ui_.theme.theme().scaffoldBackground);
}

} // namespace lirva::app::components::scaffold
