#pragma once

#include "app/screens/update/update_screen.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace lirva::app::screens::update {

// The page of the "update" route: the update screen in the frame, without
// the mini player and without the inset beside the side bar.
class UpdatePage final : public QWidget {
    Q_OBJECT
public:
    UpdatePage(ui::UiContext ui, const std::optional<QString> &message,
               UpdateScreen::Actions actions, QWidget *parent = nullptr);

    [[nodiscard]] UpdateScreen *screen() const { return m_screen; }

private:
    UpdateScreen *m_screen = nullptr;
};

} // namespace lirva::app::screens::update
