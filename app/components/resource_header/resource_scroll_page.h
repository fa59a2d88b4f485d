#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QAbstractScrollArea;
class QVBoxLayout;

namespace lirva::app::ui {
class CustomRefresher;
}

namespace lirva::app::components::resource_header {

class CollapsingResourceHeader;

// The frame of a resource page: one vertical scroll area whose content
// starts with room for the expanded header, and the collapsing header over
// its top. The page adds its sections to `content()` and its header views
// to `header()`; `layoutChanged` tells it when the window crossed the
// wide/narrow line or changed the expanded height, so that it can rebuild
// its header body (the list is never rebuilt for it). A page that is one
// list hands the frame its own scroll area instead, which keeps the room
// itself (`SetRoom`); that frame has no `content()`.
class ResourceScrollPage final
    : public QWidget
    , public ui::AccessibleChildOrder {
    Q_OBJECT

public:
    // The header is raised over the list it scrolls, and read before it.
    [[nodiscard]] QList<const QObject *> readFirst() const override;

    // `fallbackHeight` gives the narrow header's height for a window size.
    using FallbackHeight = int (*)(QSize window);

    // Gives the room for the expanded header (0 while the header is hidden).
    using SetRoom = std::function<void(int room)>;

    ResourceScrollPage(ui::UiContext ui, const QString &scrollKey, FallbackHeight fallbackHeight,
                       QWidget *parent = nullptr);
    // Around `area`, which it takes; `setRoom` makes the room in its content.
    ResourceScrollPage(ui::UiContext ui, QAbstractScrollArea *area, SetRoom setRoom,
                       FallbackHeight fallbackHeight, QWidget *parent = nullptr);

    [[nodiscard]] QAbstractScrollArea *scrollArea() const { return m_area; }
    [[nodiscard]] QVBoxLayout *content() const { return m_content; }
    [[nodiscard]] QWidget *contentWidget() const { return m_contentWidget; }
    [[nodiscard]] CollapsingResourceHeader *header() const { return m_header; }
    [[nodiscard]] bool wide() const { return m_wide; }
    [[nodiscard]] int expandedHeight() const;
    // The window the rule reads (the top-level widget's size).
    [[nodiscard]] QSize windowSize() const;
    // Whether the header shows at all (pages hide it for their error view).
    void setHeaderShown(bool shown);
    // Re-reads the window size; called on resizes.
    void relayout();
    // Pulling the list down past its top (or the refresh key) runs
    // `refresh`; its indicator shows under the expanded header. Once only.
    void setRefresh(std::function<void()> refresh);
    // The pull-to-refresh around the list; none until `setRefresh`.
    [[nodiscard]] ui::CustomRefresher *refresher() const { return m_refresher; }

    // The page's keyboard controls in reading order: the header's leading
    // button, its actions, its body, then the content in the order it was
    // built. Only those Tab can reach now.
    [[nodiscard]] std::vector<QWidget *> tabOrder() const;

signals:
    void layoutChanged(bool wide, int expandedHeight);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Tab and Shift+Tab inside the page follow `tabOrder`; past its ends the
    // focus leaves the page as the window's chain goes on.
    bool focusNextPrevChild(bool next) override;
    // Tab coming from outside the page enters at the start of `tabOrder`,
    // Shift+Tab at its end, wherever the window's chain would land.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupHeader();
    void applyRoom();
    void applyTheme();
    // Puts the page's part of the window's focus chain in reading order as
    // far as the chain lets it, and watches the controls for focus that
    // comes from outside: the header's pieces are set after the content was
    // built (and some are made elsewhere and moved in), which leaves them
    // last in the chain.
    void orderFocusChain();
    // Every widget of the page in the window's focus chain, reading order.
    [[nodiscard]] std::vector<QWidget *> chainInReadingOrder() const;

    ui::UiContext m_ui;
    FallbackHeight m_fallback;
    QAbstractScrollArea *m_area = nullptr;
    SetRoom m_setRoom;
    bool m_headerShown = true;
    QWidget *m_contentWidget = nullptr;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_spacer = nullptr;
    CollapsingResourceHeader *m_header = nullptr;
    ui::CustomRefresher *m_refresher = nullptr;
    bool m_wide = false;
    // The focus was inside the page at its last change.
    bool m_focusInside = false;
    int m_expanded = -1;
};

} // namespace lirva::app::components::resource_header
