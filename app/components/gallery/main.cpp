// lirva-gallery: every kit component in its states. Pick the page from the
// tabs, the theme with the switch on top; resize the window to see the
// layouts at each width.
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery/gallery_window.h"
#include "app/components/segmented_control.h"
#include "app/components/settings_list.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/qt_scheduler.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace lirva::app;

// Starts the Qt application, builds one window with a tab for each entry of galleryPages, and runs
// the event loop until it ends. addScreenGalleryPages is called before that list is read. Tab i,
// stack page i and GalleryPageView i share one index, so the controller's indexChanged can drive
// the stack directly. The theme and the scheduler are declared before the window, so they are
// destroyed after it and the widgets built on them.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    ui::theme::CustomTheme theme;
    lirva::utils::QtScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    components::gallery::addScreenGalleryPages();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Lirva gallery"));
    window.setFont(theme.theme().font(theme.text().bodyMedium));
    auto *column = new QVBoxLayout(&window);
    // Declared apart from its creation because the callback needs the pointer before the
    // constructor has returned. The callback captures the variable by reference and so sees the
    // switch that is assigned next.
    components::LirvaSwitch *dark = nullptr;
    dark = new components::LirvaSwitch(ui, false, [&theme, &dark](bool on) {
        // The owner sets the value after the change.
        dark->setValue(on);
        theme.setBrightness(on ? ui::theme::Brightness::dark : ui::theme::Brightness::light);
    });
    dark->setAccessibleName(QStringLiteral("Dark theme"));
    auto *stack = new QStackedWidget(&window);
    std::vector<components::LirvaSegmentTab> tabs;
    for (std::size_t i = 0; i < components::gallery::galleryPages().size(); ++i) {
        tabs.push_back({components::gallery::galleryPages()[i].name, std::nullopt, std::nullopt});
        auto *scroll = new QScrollArea(stack);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        ui::OverlayScrollBar::install(theme, scroll);
        // The view needs no parent here, since setWidget hands it to the scroll area, which owns
        // and deletes it.
        scroll->setWidget(new components::gallery::GalleryPageView(ui, static_cast<int>(i)));
        stack->addWidget(scroll);
    }
    // Takes the tab count, so it has to come after the loop that fills the list.
    components::TabController controller(static_cast<int>(tabs.size()));
    column->addWidget(new components::LirvaSegmentedTabBar(ui, tabs, controller));
    column->addWidget(dark, 0, Qt::AlignRight);
    column->addWidget(stack, 1);
    QObject::connect(&controller, &components::TabController::indexChanged, stack,
                     &QStackedWidget::setCurrentIndex);
    window.resize(1024, 800);
    window.show();
    return QApplication::exec();
}
