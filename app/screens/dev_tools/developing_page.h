#pragma once

#include "app/screens/dev_tools/developing_screen.h"

namespace lirva::app::screens::dev_tools {

// The page of the "developing" route: the developer tools in the frame,
// marked as the "/developing" destination.
class DevelopingPage final : public QWidget {
    Q_OBJECT
public:
    DevelopingPage(ui::UiContext ui, DevelopingScreenDeps deps, QWidget *parent = nullptr);

    [[nodiscard]] DevelopingScreen *screen() const { return m_screen; }

private:
    DevelopingScreen *m_screen = nullptr;
};

} // namespace lirva::app::screens::dev_tools
