#pragma once

#include "app/components/scaffold/navigation_menu.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <vector>

namespace lirva::app::ui {
class BackdropBlur;
}

namespace lirva::app::components::scaffold {

class NavigationEntry;
class RememberedNavigationList;

// The slide-in navigation of narrow windows: a panel 82 % as wide as the
// window at the leading edge, over a dimmed, blurred page. A tap on an entry
// closes it and opens the destination (unless its page is already shown); a
// tap beside it or Escape closes it.
class NavigationDrawer final : public QWidget {
    Q_OBJECT

public:
    // Covers `host`; `behind` is what the panel blurs.
    NavigationDrawer(ui::UiContext ui, std::vector<MenuModel> items, int selectedIndex,
                     QWidget *host, QWidget *behind);

    [[nodiscard]] QWidget *panel() const { return panel_; }
    [[nodiscard]] const std::vector<NavigationEntry *> &entries() const { return entries_; }
    [[nodiscard]] RememberedNavigationList *list() const { return list_; }
    [[nodiscard]] ui::BackdropBlur *backdrop() const { return backdrop_; }
    [[nodiscard]] bool isClosing() const { return closing_; }
    [[nodiscard]] int panelWidth() const;

    void open();
    // Slides out, then deletes itself.
    void close();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupPanel();
    void setupList(QWidget *panel);
    // As a tap on the home entry: the drawer closes, then home opens unless
    // it is shown.
    void openHome();
    void placePanel();

    ui::UiContext ui_;
    std::vector<MenuModel> items_;
    int selectedIndex_;
    QWidget *panel_ = nullptr;
    RememberedNavigationList *list_ = nullptr;
    ui::BackdropBlur *backdrop_ = nullptr;
    std::vector<NavigationEntry *> entries_;
    ui::Motion slide_;
    bool closing_ = false;
};

} // namespace lirva::app::components::scaffold
