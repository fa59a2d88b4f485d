#pragma once

#include "app/core/ui/navigation/custom_app_bar.h"
#include "app/core/ui/navigation/custom_drawer.h"
#include "app/core/ui/navigation/navigation_drawer.h"
#include "app/core/ui/navigation/navigation_menu.h"
#include "app/core/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

namespace lirva::app::core::ui::navigation {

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

protected:
    void resizeEvent(QResizeEvent *event) override;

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
    struct Options {
        // In the side-bar mode, the page keeps 16 pixels from the side bar.
        bool insetExpandedContent = true;
        bool showAppBar = true;
        bool showPlayControl = true;
    };

    AdaptiveScaffold(UiContext ui, NavigationPreferences &preferences, MenuEnvironment menu,
                     AppBarEnvironment appBar, QWidget *content, Options options,
                     QWidget *parent = nullptr);
    ~AdaptiveScaffold() override;

    // The page now shown: its key in the menu table (none for a page without
    // an entry) and the route the navigation marks (its key by default).
    void setRoute(std::optional<QString> routeKey,
                  std::optional<QString> navigationRouteName = std::nullopt);
    // A new page came in: the content area plays its transition.
    void playContentTransition();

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

    // The side bar's width moves by `delta` pixels of pointer travel (away
    // from the side bar widens it, in either direction of text).
    void resizeBy(double delta);
    // Stores the width (not awaited).
    void commitWidth();
    // Opens the drawer (drawer mode only).
    void openDrawer();
    // The first-run tour of the page pill: shown while "homeSc" has no value
    // and the pill is on screen; its end stores "homeSc". Returns whether it
    // is showing.
    bool startNavigationTour();
    [[nodiscard]] QWidget *navigationTour() const { return tour_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupContentArea(QWidget *content);
    void setupHandle();
    void relayout();
    void rebuildSideNavigation();
    void refreshAppBar();

    UiContext ui_;
    NavigationPreferences &preferences_;
    MenuEnvironment menuEnvironment_;
    Options options_;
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
    CustomAppBar *appBar_ = nullptr;
    AdaptiveNavigationBodyTransition *body_ = nullptr;
    NavigationResizeHandle *handle_ = nullptr;
    PlayControlWrapper *playBar_ = nullptr;
    QPointer<NavigationDrawer> drawer_;
    QPointer<QWidget> tour_;
};

} // namespace lirva::app::core::ui::navigation
