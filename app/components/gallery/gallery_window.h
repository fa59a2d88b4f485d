#pragma once

#include "app/core/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::components::gallery {

// One gallery page on the theme's background, scrolling when taller.
class GalleryPageView final : public QWidget {
    Q_OBJECT
public:
    GalleryPageView(core::ui::UiContext ui, int pageIndex, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    core::ui::UiContext ui_;
};

} // namespace lirva::app::components::gallery
