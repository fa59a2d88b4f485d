#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::components::gallery {

// One gallery page on the theme's background, scrolling when taller.
class GalleryPageView final : public QWidget {
    Q_OBJECT
public:
    // The page is built in `direction`, so its samples are in a script of
    // that direction.
    GalleryPageView(ui::UiContext ui, int pageIndex,
                    Qt::LayoutDirection direction = Qt::LeftToRight, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
};

} // namespace lirva::app::components::gallery
