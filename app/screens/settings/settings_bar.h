#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace lirva::app::screens::settings {

// The page's own bar: the back arrow and the title.
class SettingsBar final : public QWidget {
    Q_OBJECT
public:
    SettingsBar(ui::UiContext ui, std::function<void()> back, QWidget *parent);

private:
    void applyTheme();

    ui::UiContext ui_;
    QLabel *title_ = nullptr;
};

} // namespace lirva::app::screens::settings
