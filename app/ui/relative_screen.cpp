/*
 * Wraps the theme page in a marginless layout and reports its own size to two callbacks. Show and
 * resize events both end in build(), which calls the context hook first and then, if the
 * orientation is new, the theme loader.
 */
#include "app/ui/relative_screen.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::ui {

RelativeScreen::RelativeScreen(QWidget *themePage,
                               BuildContextDependencies buildContextDependencies,
                               LoadTheme loadTheme, QWidget *parent)
    : QWidget(parent)
    , m_buildContextDependencies(std::move(buildContextDependencies))
    , m_loadTheme(std::move(loadTheme)) {
    setObjectName(QStringLiteral("relative_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(themePage);
}

base::di::ScreenInfo RelativeScreen::screenInfo() const {
    return {width(), height(), devicePixelRatioF()};
}

void RelativeScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    build();
}

void RelativeScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Sizes set while hidden are skipped; showEvent() builds with the size reached by then.
    if (isVisible()) {
        build();
    }
}

void RelativeScreen::build() {
    if (m_buildContextDependencies) {
        m_buildContextDependencies(screenInfo());
    }
    // The theme is loaded again only when the screen turns (or first shows),
    // not on every pixel of a window drag.
    if (m_builtLandscape != isLandscape()) {
        // Noted before the call, so a build() started from within the loader does not load again.
        // A square counts as portrait, and going from 800x600 to 900x600 loads nothing.
        m_builtLandscape = isLandscape();
        if (m_loadTheme) {
            m_loadTheme();
        }
    }
}

} // namespace lirva::app::ui
