#pragma once

#include "app/core/ui/ui_context.h"

#include <QtWidgets/QWidget>

class QScrollArea;
class QVBoxLayout;

namespace lirva::app::components::resource_header {

class CollapsingResourceHeader;

// The frame of a resource page: one vertical scroll area whose content
// starts with room for the expanded header, and the collapsing header over
// its top. The page adds its sections to `content()` and its header views
// to `header()`; `layoutChanged` tells it when the window crossed the
// wide/narrow line or changed the expanded height, so that it can rebuild
// its header body (the list is never rebuilt for it).
class ResourceScrollPage final : public QWidget {
    Q_OBJECT

public:
    // `fallbackHeight` gives the narrow header's height for a window size.
    using FallbackHeight = int (*)(QSize window);

    ResourceScrollPage(core::ui::UiContext ui, const QString &scrollKey,
                       FallbackHeight fallbackHeight, QWidget *parent = nullptr);

    [[nodiscard]] QScrollArea *scrollArea() const { return m_area; }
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

signals:
    void layoutChanged(bool wide, int expandedHeight);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyTheme();

    core::ui::UiContext m_ui;
    FallbackHeight m_fallback;
    QScrollArea *m_area = nullptr;
    QWidget *m_contentWidget = nullptr;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_spacer = nullptr;
    CollapsingResourceHeader *m_header = nullptr;
    bool m_wide = false;
    int m_expanded = -1;
};

} // namespace lirva::app::components::resource_header
