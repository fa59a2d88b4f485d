/*
 * Shows the navigation drawer open inside a frame of fixed height, over a striped backdrop. The
 * backdrop fills the frame through a layout, while the drawer gets both as arguments and stays out
 * of that layout, so it can lie on top.
 */
#include "app/components/gallery_pages/navigation_gallery_pages.h"
#include "app/components/scaffold/navigation_drawer.h"
#include "app/ui/theme/custom_theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

namespace {

// Stripes of the theme's accents behind the drawer, to see its blur.
class DrawerGalleryBackdrop final : public QWidget {
public:
    DrawerGalleryBackdrop(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const auto &colors = ui_.theme.colors();
        const QColor stripes[] = {colors.primary, colors.surface, colors.tertiary, colors.surface};
        // Steps by one stripe of 40 pixels: a width of 100 gives stripes at 0, 40 and 80, the last
        // cut off at the edge. The index modulo 4 repeats the colours, with the surface colour
        // between the two accents.
        for (int x = 0, i = 0; x < width(); x += 40, ++i) {
            painter.fillRect(QRect(x, 0, 40, height()), stripes[i % 4]);
        }
    }

private:
    ui::UiContext ui_;
};

} // namespace

void addDrawerGalleryPage(QWidget *host, ui::UiContext ui) {
    namespace nav = components::scaffold;
    auto *frame = new QWidget(host);
    frame->setFixedHeight(760);
    auto *backdrop = new DrawerGalleryBackdrop(ui, frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(backdrop);
    const auto items = nav::NavigationMenu::ordered(nav::NavigationMenu::menus({}));
    auto *drawer = new nav::NavigationDrawer(ui, items, 4, frame, backdrop);
    drawer->open();
    qobject_cast<QVBoxLayout *>(host->layout())->addWidget(frame);
}

} // namespace lirva::app::components::gallery_pages
