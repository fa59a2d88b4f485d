#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::screens::unknown {

// The not-found page: shown for the "unknown" route, for every link no route
// matches and for routes whose screens are not built yet. It tells the user
// in their language that the page is not here and offers the way home; the
// route itself goes to the log, never on screen. In the frame it has a bar
// of its own (the back arrow, which leads home too, and the title), no mini
// player and no inset beside the side bar.
class UnknownPage final : public QWidget {
    Q_OBJECT
public:
    // `onHome` replaces the page with the home page; `route` is the route
    // that was asked for.
    UnknownPage(ui::UiContext ui, std::function<void()> onHome, const QString &route = {},
                QWidget *parent = nullptr);

    // The bar's title.
    [[nodiscard]] QString title() const;

private:
    void setupFrame();
    void setupContent();
    void goHome();

    ui::UiContext m_ui;
    std::function<void()> m_onHome;
};

} // namespace lirva::app::screens::unknown
