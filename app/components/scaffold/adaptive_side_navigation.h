#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/scaffold/navigation_menu.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <vector>

namespace lirva::app::components::scaffold {

class NavigationEntry;
class RememberedNavigationList;

// A hairline between groups of the navigation, inset at both sides.
class NavigationDivider final : public QWidget {
public:
    NavigationDivider(ui::UiContext ui, int sideInset, int above, int below, double opacity,
                      QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    int side_;
    int above_;
    double opacity_;
};

// The rail (icons only, 80 wide) and the side bar (icons, titles and
// section labels, resizable) at the page's leading edge.
class AdaptiveSideNavigation final : public QWidget {
    Q_OBJECT

public:
    AdaptiveSideNavigation(ui::UiContext ui, std::vector<MenuModel> items, int selectedIndex,
                           bool expanded, QWidget *parent = nullptr);

    [[nodiscard]] bool isExpanded() const { return expanded_; }
    [[nodiscard]] const std::vector<NavigationEntry *> &entries() const { return entries_; }
    [[nodiscard]] RememberedNavigationList *list() const { return list_; }
    // The word-mark (side bar) or brand mark (rail) that leads home.
    [[nodiscard]] AppleInteractiveSurface *homeLink() const { return homeLink_; }
    // Marks the entry of the destination at `index` (none for -1 or one
    // outside the list).
    void setSelectedIndex(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupHeader(QWidget *header);
    void setupList();
    void openHome();

    ui::UiContext ui_;
    std::vector<MenuModel> items_;
    int selectedIndex_;
    bool expanded_;
    RememberedNavigationList *list_ = nullptr;
    AppleInteractiveSurface *homeLink_ = nullptr;
    std::vector<NavigationEntry *> entries_;
};

// The app's mark as the way home, as on a web site: a tap does what the
// home entry of the menu does. Read out as the app's name, with the home
// page's title as its description and tooltip.
class NavigationHomeLink final : public AppleInteractiveSurface {
    Q_OBJECT

public:
    // `mark` fills the link (owned from now on).
    NavigationHomeLink(ui::UiContext ui, QWidget *mark, double radius, Handler goHome,
                       QWidget *parent = nullptr);
};

// The route the navigation marks for a selected index: none outside the list.
[[nodiscard]] std::optional<QString> selectedRouteOf(const std::vector<MenuModel> &items,
                                                     int selectedIndex);

// The word-mark at up to `maxHeight`, smaller when the width cannot hold
// it (a narrow side bar), aligned to the leading side.
class NavigationLogoBox final : public QWidget {
public:
    NavigationLogoBox(qreal maxHeight, QString key, QWidget *parent = nullptr);
    [[nodiscard]] QWidget *logo() const { return logo_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild(qreal height);

    qreal maxHeight_;
    qreal shownHeight_ = 0;
    QString key_;
    QWidget *logo_ = nullptr;
};

// The brand mark of the rail's header: the app glyph on the brand gradient.
class NavigationBrandMark final : public QWidget {
public:
    NavigationBrandMark(ui::UiContext ui, int edge, double radius, int glyph,
                        QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    double radius_;
    int glyph_;
};

} // namespace lirva::app::components::scaffold
