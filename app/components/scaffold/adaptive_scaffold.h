#pragma once

#include "app/components/scaffold/custom_app_bar.h"
#include "app/components/scaffold/custom_drawer.h"
#include "app/components/scaffold/navigation_drawer.h"
#include "app/components/scaffold/navigation_menu.h"
#include "app/ui/page_frame.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace lirva::app::components::scaffold {

class AdaptiveNavigationBodyTransition;
class AdaptiveSideNavigation;
class NavigationResizeHandle;

// The slot under the content for the mini player bar; it spans the rail or
// side bar and the content, and takes no height while empty.
class PlayControlWrapper final : public QWidget {
    Q_OBJECT

public:
    explicit PlayControlWrapper(QWidget *parent = nullptr);
    // The mini player bar (owned from now on); null empties the slot.
    void setPlayControl(QWidget *playControl);
    [[nodiscard]] QWidget *playControl() const { return playControl_; }
    [[nodiscard]] int barHeight() const;

signals:
    // A bar came or went: the frame lays itself out again.
    void playControlChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The bar asked for another height (it came, went or changed its look).
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> playControl_;
};

// The frame of the app's pages: the navigation beside or above the content
// by the width it gets (the drawer below 600, the 80-pixel rail below 1024,
// else the side bar, resizable from 208 to 360 and remembered), the app bar
// over the content, the play-bar slot under it, and the content transition.
class AdaptiveScaffold final : public QWidget {
    Q_OBJECT

public:
    // The frame of the page shown at first (and of the content when no
    // router binding changes it).
    using Options = ui::PageFrame;

    AdaptiveScaffold(ui::UiContext ui, NavigationPreferences &preferences, MenuEnvironment menu,
                     AppBarEnvironment appBar, QWidget *content, Options options,
                     QWidget *parent = nullptr);
    ~AdaptiveScaffold() override;

    // The page now shown: its key in the menu table (none for a page without
    // an entry) and the route the navigation marks (its key by default).
    void setRoute(std::optional<QString> routeKey,
                  std::optional<QString> navigationRouteName = std::nullopt);
    // What the page now shown asks of the frame: its own app-bar actions
    // and title trailing (built now), a custom app bar or none, the mini
    // player, the inset beside the side bar, the key of its scaffold.
    void setPageFrame(ui::PageFrame frame);
    // The standard app bar's Back, for a page pushed over another (none: no
    // Back there).
    void setBack(std::function<void()> back);
    [[nodiscard]] const ui::PageFrame &pageFrame() const { return frame_; }
    // A new page came in: the content area plays its transition.
    void playContentTransition();
    // A page left (a pop, a back step): `leaving`, its picture, fades and
    // slides out over the page below.
    void playLeaveTransition(const QPixmap &leaving);

    [[nodiscard]] AdaptiveNavigationMode mode() const { return mode_; }
    [[nodiscard]] double expandedWidth() const { return expandedWidth_; }
    [[nodiscard]] int navigationWidth() const;
    [[nodiscard]] int selectedIndex() const { return selectedIndex_; }
    [[nodiscard]] const std::vector<MenuModel> &items() const { return items_; }
    [[nodiscard]] const std::optional<MenuModel> &destination() const { return destination_; }
    [[nodiscard]] AdaptiveSideNavigation *sideNavigation() const { return side_; }
    [[nodiscard]] CustomAppBar *appBar() const { return appBar_; }
    [[nodiscard]] NavigationResizeHandle *resizeHandle() const { return handle_; }
    [[nodiscard]] NavigationDrawer *drawer() const { return drawer_; }
    [[nodiscard]] QWidget *contentArea() const { return contentArea_; }
    [[nodiscard]] QWidget *contentSlot() const { return contentSlot_; }
    [[nodiscard]] AdaptiveNavigationBodyTransition *bodyTransition() const { return body_; }
    [[nodiscard]] PlayControlWrapper *playControlSlot() const { return playBar_; }
    // The box of the app bar and the page (its key is the page's scaffold
    // key); the page's custom app bar when it has one.
    [[nodiscard]] QWidget *pageScaffold() const { return page_; }
    [[nodiscard]] QWidget *customAppBar() const { return customBar_; }
    // Whether the drawer can open now: a narrow window, an app bar, and a
    // way into it (a marked destination, or the standard bar's pill).
    [[nodiscard]] bool drawerAvailable() const;

    // The side bar's width moves by `delta` pixels of pointer travel (away
    // from the side bar widens it, in either direction of text).
    void resizeBy(double delta);
    // Stores the width (not awaited).
    void commitWidth();
    // Opens the drawer (drawer mode only).
    void openDrawer();
    // The first-run tour: shown while "homeSc" has no value, over the page
    // pill of a narrow window or else the first entry of the rail or side
    // bar; its end stores "homeSc". Returns whether it is showing.
    bool startNavigationTour();
    [[nodiscard]] QWidget *navigationTour() const { return tour_; }
    // Goes back as the Back control of the page on screen does (a tap on
    // it); false when the page shows none. The keyboard's back keys (Esc,
    // Alt+Left, Backspace outside text fields, the Back key) come here while
    // the keyboard is in the frame or nowhere; with the drawer open they
    // close it instead.
    bool goBack();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Tab and Shift+Tab go in reading order: the side bar, its resize
    // handle, the page (its bar, then its content), the player bar.
    bool focusNextPrevChild(bool next) override;
    // The window's own key presses: those that no control had the keyboard for.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupContentArea(QWidget *content);
    void setupHandle();
    void relayout();
    void rebuildSideNavigation();
    void refreshAppBar();
    void rebuildCustomAppBar();
    bool handleBackKey(const QKeyEvent &event);
    void takeAltLeftAhead();
    [[nodiscard]] std::vector<QWidget *> readingRegions() const;
    bool endTourForKeys();
    bool enterReadingOrder(bool next);

    ui::UiContext ui_;
    NavigationPreferences &preferences_;
    MenuEnvironment menuEnvironment_;
    ui::PageFrame frame_;
    MenuTable table_;
    std::vector<MenuModel> items_;
    std::optional<QString> routeKey_;
    std::optional<QString> navigationRoute_;
    std::optional<MenuModel> destination_;
    int selectedIndex_ = -1;
    AdaptiveNavigationMode mode_ = AdaptiveNavigationMode::expanded;
    bool modeKnown_ = false;
    double expandedWidth_;
    AdaptiveSideNavigation *side_ = nullptr;
    QWidget *contentSlot_ = nullptr;
    QWidget *contentArea_ = nullptr;
    QWidget *page_ = nullptr;
    CustomAppBar *appBar_ = nullptr;
    QPointer<QWidget> customBar_;
    AdaptiveNavigationBodyTransition *body_ = nullptr;
    NavigationResizeHandle *handle_ = nullptr;
    PlayControlWrapper *playBar_ = nullptr;
    QPointer<NavigationDrawer> drawer_;
    QPointer<QWidget> tour_;
    QPointer<QWidget> keyWindow_;
};

} // namespace lirva::app::components::scaffold
