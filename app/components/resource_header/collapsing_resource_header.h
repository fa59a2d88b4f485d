#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAbstractScrollArea;
class QHBoxLayout;

namespace lirva::app::components::resource_header {

class ResourceName;

// The tall header of a resource page, lying over the top of the page's
// scroll area: the page's content starts with a gap as high as the expanded
// header, and as the content scrolls the header shrinks onto its pinned
// toolbar. Only the header moves: its body slides up with the content and
// the frosted strip under the toolbar thickens over the last 56 pixels, so
// the list below is never laid out again. The toolbar holds a leading
// button, the resource's title and the page's actions.
class CollapsingResourceHeader final
    : public QWidget
    , public ui::AccessibleChildOrder {
    Q_OBJECT

public:
    // The toolbar (Back first) is raised over the title it collapses into,
    // and read before it.
    [[nodiscard]] QList<const QObject *> readFirst() const override { return {m_toolbar}; }

    CollapsingResourceHeader(ui::UiContext ui, QWidget *parent = nullptr);
    ~CollapsingResourceHeader() override;

    // The header's body, laid out at the full expanded height (the header
    // takes it over). Replaces the previous one.
    void setBody(QWidget *body);
    [[nodiscard]] QWidget *body() const { return m_body; }
    void setLeading(QWidget *leading);
    void addAction(QWidget *action);
    [[nodiscard]] ResourceName *title() const { return m_title; }
    // In the wide layout the title appears only as the header collapses.
    void setTitleFadesIn(bool fades);

    void setExpandedHeight(int height);
    [[nodiscard]] int expandedHeight() const { return m_expanded; }
    [[nodiscard]] int minimumExtent() const;
    [[nodiscard]] int currentExtent() const;
    // Follows `area`'s vertical scrolling and keeps to the top of its
    // viewport, as wide as the viewport.
    void follow(QAbstractScrollArea *area);
    void setScrollOffset(int offset);
    [[nodiscard]] int scrollOffset() const { return m_offset; }
    // 0 while expanded, 1 once collapsed onto the toolbar.
    [[nodiscard]] double glassProgress() const;
    [[nodiscard]] QWidget *glass() const { return m_glass; }
    [[nodiscard]] QWidget *toolbar() const { return m_toolbar; }
    // Where a control of the header comes in reading order: the leading
    // button 0, the actions 1, the body 2; -1 for a widget not in the header.
    [[nodiscard]] int readingGroupOf(const QWidget *widget) const;

signals:
    void progressChanged(double progress);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void applyProgress();

    ui::UiContext m_ui;
    QPointer<QAbstractScrollArea> m_area;
    // The area's viewport as it was followed: the filter compares with it
    // instead of asking the area, which is no scroll area any more while it
    // is being destroyed and its viewport still sends events.
    QPointer<QWidget> m_viewport;
    QPointer<QWidget> m_body;
    QWidget *m_glass = nullptr;
    QWidget *m_toolbar = nullptr;
    QHBoxLayout *m_toolbarRow = nullptr;
    QWidget *m_leadingSlot = nullptr;
    QHBoxLayout *m_actions = nullptr;
    ResourceName *m_title = nullptr;
    bool m_titleFades = false;
    int m_expanded = 0;
    int m_offset = 0;
    double m_lastProgress = -1;
};

} // namespace lirva::app::components::resource_header
