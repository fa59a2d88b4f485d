#include "app/screens/share_link/shared_listening_page.h"

#include "app/base/navigation/navigates.h"
#include "app/screens/share_link/shared_listening_style.h"
#include "app/ui/page_frame.h"
#include "router/base_router_delegate.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

namespace {

// Every page of the feature shows the title and the marked entry of the
// share-links destination.
const QString kSharedListeningMenuKey = QStringLiteral("/shareLinks");

// What the app bar holds beside the title: the app bar shows it whatever
// happens, so the bar inside hides itself while the window is narrow (the
// page then shows its own above the screen).
QWidget *sharedListeningTrailing(SharedListeningSectionBar *bar, QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("shared_listening_title_trailing"));
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(bar);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return holder;
}

} // namespace

SharedListeningPage::SharedListeningPage(ui::UiContext ui, SharedListeningSection section,
                                         std::unique_ptr<QWidget> screen,
                                         SharedListeningSectionBar::Select onSelect,
                                         QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("shared_listening_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    inlineBox_ = new QWidget(this);
    auto *barRow = new QHBoxLayout(inlineBox_);
    barRow->setContentsMargins(kSharedListening.inlineBarSide, kSharedListening.inlineBarTop,
                               kSharedListening.inlineBarSide, kSharedListening.inlineBarBottom);
    inlineBar_ = new SharedListeningSectionBar(ui_, section, onSelect, inlineBox_);
    barRow->addWidget(inlineBar_);
    column->addWidget(inlineBox_);
    screen_ = screen.release();
    if (screen_ == nullptr) {
        screen_ = new QWidget;
    }
    screen_->setParent(this);
    column->addWidget(screen_, 1);
    setupFrame(section, std::move(onSelect));
    place();
}

bool SharedListeningPage::barAboveScreenFor(double windowWidth) {
    return windowWidth < kSharedListening.barInAppBarFrom;
}

void SharedListeningPage::setupFrame(SharedListeningSection section,
                                     SharedListeningSectionBar::Select onSelect) {
    const ui::PageFrame *own = ui::PageFrame::of(screen_);
    ui::PageFrame frame = own != nullptr ? *own : ui::PageFrame{};
    // The page's name gives the title (the share-links destination's, see
    // menuKeyForPage); the mark follows it.
    frame.navigationRouteName = kSharedListeningMenuKey;
    QPointer<SharedListeningPage> self(this);
    const ui::UiContext ui = ui_;
    frame.titleTrailing = [self, ui, section, onSelect](QWidget *parent) -> QWidget * {
        auto *bar = new SharedListeningSectionBar(ui, section, onSelect);
        QWidget *holder = sharedListeningTrailing(bar, parent);
        if (self) {
            self->appBarBar_ = bar;
            self->place();
        }
        return holder;
    };
    ui::PageFrame::attach(*this, std::move(frame));
}

void SharedListeningPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void SharedListeningPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    place();
}

void SharedListeningPage::place() {
    // The window's width, not the page's: beside the rail or the side bar
    // the page is narrower than the window it decides by.
    const QWidget *outer = window();
    above_ = barAboveScreenFor(outer != nullptr ? outer->width() : width());
    inlineBox_->setVisible(above_);
    if (appBarBar_ != nullptr) {
        appBarBar_->setVisible(!above_);
    }
}

SharedListeningSectionBar::Select sharedListeningSelect(router::BaseRouterDelegate &home) {
    return [stack = QPointer<router::BaseRouterDelegate>(&home)](SharedListeningSection section) {
        if (stack == nullptr) {
            return;
        }
        base::navigation::tapFeedback(*stack);
        stack->replace(sectionRoute(section));
    };
}

std::unique_ptr<QWidget> sharedListeningPage(ui::UiContext ui, SharedListeningSection section,
                                             std::unique_ptr<QWidget> screen,
                                             router::BaseRouterDelegate &home) {
    return std::make_unique<SharedListeningPage>(ui, section, std::move(screen),
                                                 sharedListeningSelect(home));
}

} // namespace lirva::app::screens::share_link
