#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QAbstractScrollArea;

namespace lirva::app::ui {

class Motion;

// Refresh around a scrolling view, in the desktop's idiom: the refresh key
// (F5, or Ctrl+R), or pulling on past the top with the wheel or touchpad,
// runs the refresh action; pulling on past the end runs the load-more
// action when there is one (no footer otherwise). Each shows a round
// indicator (primary disc, on-primary arc) that turns once and goes: the
// actions are started and not awaited, and the view shows new data when its
// own state changes.
class CustomRefresher final : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    CustomRefresher(UiContext ui, QAbstractScrollArea *child, Action refresh, Action loadMore = {},
                    QWidget *parent = nullptr);
    ~CustomRefresher() override;

    [[nodiscard]] bool hasFooter() const { return static_cast<bool>(m_loadMore); }
    [[nodiscard]] bool isHeaderShown() const;
    [[nodiscard]] bool isFooterShown() const;

    void triggerRefresh();
    void triggerLoadMore();
    // Moves the top indicator down by `inset`: a view drawn over the top of
    // the scrolling view (a collapsing header) would hide it otherwise.
    void setHeaderInset(int inset);
    // Off: pulls and the refresh keys do nothing (a view with nothing to
    // refresh). On by default.
    void setRefreshEnabled(bool enabled) { m_refreshEnabled = enabled; }
    [[nodiscard]] bool isRefreshEnabled() const { return m_refreshEnabled; }
    // Holds the top indicator in view, still, without running anything (the
    // gallery's picture of a refresh in progress).
    void holdHeaderForPreview();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Indicator;
    void placeIndicators();

    UiContext m_ui;
    QAbstractScrollArea *m_child;
    Action m_refresh;
    Action m_loadMore;
    Indicator *m_header = nullptr;
    Indicator *m_footer = nullptr;
    int m_pullTop = 0;
    int m_pullEnd = 0;
    int m_headerInset = 0;
    bool m_refreshEnabled = true;
};

} // namespace lirva::app::ui
