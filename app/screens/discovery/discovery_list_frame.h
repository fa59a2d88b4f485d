#pragma once

#include "app/components/segmented_control.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QShortcut;
class QStackedWidget;
class QVBoxLayout;

namespace lirva::app::components {
class ExpandableSearch;
}
namespace lirva::app::ui {
class CustomRefresher;
}

namespace lirva::app::screens::discovery {

class DiscoveryList;

// One tab of a searchable list page: its title, glyph and keys.
struct DiscoveryTab {
    QString title;
    components::Glyph glyph;
    QString tabKey;
    QString countKey;
};

// The frame the feed and notifications pages share: the search control (in
// the app bar from a window width of 1024, else above the content; Ctrl+F
// expands and focuses it; its text arrives 600 ms after the last key, at
// once on Return), a content column at most 780 wide with the segmented
// tabs and their full counts, and a body that is either the list inside
// the refresher (F5, Ctrl+R, pulling past the top) or a state panel.
class DiscoveryListFrame : public QWidget {
    Q_OBJECT

public:
    struct Keys {
        // "feed" or "notifications": the prefix of the search keys.
        QString prefix;
        QString content;
        QString list;
        QString scaffold;
    };

    DiscoveryListFrame(ui::UiContext ui, Keys keys, std::vector<DiscoveryTab> tabs,
                       QWidget *parent = nullptr);
    ~DiscoveryListFrame() override;

    [[nodiscard]] const QString &query() const { return m_query; }
    [[nodiscard]] int tabIndex() const { return m_controller->index(); }
    void setTabIndex(int index) { m_controller->setIndex(index); }
    [[nodiscard]] const std::vector<int> &counts() const { return m_counts; }
    [[nodiscard]] DiscoveryList *list() const { return m_list; }
    [[nodiscard]] ui::CustomRefresher *refresher() const { return m_refresher; }
    // The search control above the content (narrow windows).
    [[nodiscard]] components::ExpandableSearch *contentSearch() const { return m_search; }
    // What the body shows: the list or the current state panel's key.
    [[nodiscard]] QString shownBody() const;
    // Takes the query as the search control reports it.
    void setQuery(const QString &text);
    void focusSearch();
    // Runs the page's load (the refresher and the retries call it).
    void refresh();

protected:
    [[nodiscard]] ui::UiContext ui() const { return m_ui; }
    void setCounts(std::vector<int> counts);
    // The list in the refresher.
    void showList();
    // A state panel in place of the list; owned by the frame from now on.
    void showPanel(QWidget *panel);
    // Redraws the body for the current state, query and tab.
    virtual void render() = 0;
    virtual void load() = 0;

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupFrame();
    void setupContent();
    void setupTabs();
    void relayout();
    [[nodiscard]] components::ExpandableSearch *makeSearch(bool compact, QWidget *parent);
    [[nodiscard]] bool searchInHeader() const;

    ui::UiContext m_ui;
    Keys m_keys;
    std::vector<DiscoveryTab> m_tabs;
    std::vector<int> m_counts;
    QString m_query;
    components::TabController *m_controller = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_filterBar = nullptr;
    QVBoxLayout *m_filterRow = nullptr;
    components::LirvaSegmentedTabBar *m_tabBar = nullptr;
    components::ExpandableSearch *m_search = nullptr;
    QPointer<components::ExpandableSearch> m_headerSearch;
    QStackedWidget *m_body = nullptr;
    DiscoveryList *m_list = nullptr;
    ui::CustomRefresher *m_refresher = nullptr;
    QWidget *m_panel = nullptr;
    QShortcut *m_refreshKey = nullptr;
    QShortcut *m_refreshKeyAlt = nullptr;
};

} // namespace lirva::app::screens::discovery
