/*
 * Holds helpers that pages share: one keeps a page's palette in step with the theme, one binds the
 * find keys, one measures the window. The first two tie their work to the page, as connection
 * context or as parent, so it ends when the page is destroyed.
 */
#include "app/ui/page_chrome.h"

#include "app/ui/theme/custom_theme.h"

#include <QtGui/QKeySequence>
#include <QtGui/QPalette>
#include <QtGui/QShortcut>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {

void paintScaffoldGround(QWidget &page, const theme::CustomTheme &theme, bool withText) {
    page.setAutoFillBackground(true);
    const auto apply = [&page, &theme, withText]() {
        // Starts from the page's current palette, so roles set elsewhere survive a theme change.
        QPalette ground = page.palette();
        ground.setColor(QPalette::Window, theme.theme().scaffoldBackground);
        if (withText) {
            ground.setColor(QPalette::WindowText, theme.theme().colors.onSurface);
        }
        page.setPalette(ground);
    };
    apply();
    QObject::connect(&theme, &theme::CustomTheme::themeChanged, &page, apply);
}

void addFindShortcuts(QWidget &page, std::function<void()> focusSearch) {
    QList<QKeySequence> findKeys{QKeySequence(Qt::CTRL | Qt::Key_F),
                                 QKeySequence(Qt::META | Qt::Key_F)};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Find)) {
        if (!findKeys.contains(key)) {
            findKeys.push_back(key);
        }
    }
    for (const QKeySequence &key : findKeys) {
        auto *shortcut = new QShortcut(key, &page);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &page, focusSearch);
    }
}

bool windowAtLeast(const QWidget &page, int width) {
    const QWidget *top = page.window();
    // A widget without a parent is its own window, so its own width counts then.
    return top != nullptr && top != &page ? top->width() >= width : page.width() >= width;
}

} // namespace lirva::app::ui
