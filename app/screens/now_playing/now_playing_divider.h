#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::screens::now_playing {

// A thin line between regions of the now-playing views, in the theme's
// divider colour: `thickness` high, or wide when `vertical`.
class NowPlayingDivider final : public QWidget {
public:
    NowPlayingDivider(ui::UiContext ui, bool vertical, int thickness, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
};

} // namespace lirva::app::screens::now_playing
