#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace lirva::app::ui {

// What a routed page asks of the frame around it (the adaptive scaffold):
// actions of its own in the app bar, a bar of its own or none, and whether
// the mini player shows under it. A page attaches its frame once, when it
// is built; the frame applies it each time the page comes on top. Views the
// frame shows for the page are built then, by the functions here, and owned
// by the frame until another page comes on top.
struct PageFrame {
    // Actions that come first in the standard app bar, before the page
    // actions of the destination.
    std::function<std::vector<QWidget *>(QWidget *parent)> appBarActions;
    // Replaces the standard app bar. Given whether the bar is the way into
    // the navigation drawer (narrow windows) and how to open it; returning
    // null falls back to the standard bar.
    std::function<QWidget *(bool showDrawer, std::function<void()> openDrawer, QWidget *parent)>
        customAppBarBuilder;
    // A view right after the page title in the standard app bar.
    std::function<QWidget *(QWidget *parent)> titleTrailing;
    // In the side-bar mode the page keeps 16 pixels from the side bar; when
    // not, the content touches it and the title moves 16 pixels in instead.
    bool insetExpandedContent = true;
    // The destination the navigation marks (the page's own by default).
    std::optional<QString> navigationRouteName;
    // The view key (object name) of the page's scaffold: the box of the app
    // bar and the page.
    QString scaffoldKey;
    bool showAppBar = true;
    bool showPlayControl = true;

    // Attaches `frame` to `page` (replacing an earlier one).
    static void attach(QWidget &page, PageFrame frame);
    // The frame attached to `page`, or none.
    [[nodiscard]] static const PageFrame *of(const QWidget *page);
};

} // namespace lirva::app::ui
