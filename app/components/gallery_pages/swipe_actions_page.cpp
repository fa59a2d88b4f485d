/*
 * Builds a gallery page of swipeable rows, each fixed in one state so that the closed row and both
 * open sides can be seen together. The entry function makes the column first and then adds one
 * labelled sample at a time, top to bottom. Each sample wraps a plain two-line row in a slidable
 * wrapper, and the handlers it passes separate a song row from an artist row. The handlers do
 * nothing when called.
 */
#include "app/components/apple_interactive_surface.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/gallery_pages/ui_kit_c_pages.h"
#include "app/components/settings_list.h"
#include "app/components/slidable_wrapper.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

namespace {

namespace kit = ui::theme::kit;

// A plain list row to slide: the title on the page's background.
QWidget *swipePageRow(ui::UiContext ui, const QString &title, const QString &subtitle) {
    auto *row = new AppleInteractiveSurface(ui);
    row->setIdleFill(ui.theme.theme().scaffoldBackground);
    row->setOnTap([] {});
    auto *text = new QWidget;
    auto *column = new QVBoxLayout(text);
    column->setContentsMargins(kit::page.stackGap, kit::page.itemGap, kit::page.stackGap,
                               kit::page.itemGap);
    column->setSpacing(4);
    // Captures by reference, which holds because it is used only within this function. The order
    // of its calls is the order on screen, title above subtitle.
    const auto line = [&](const QString &value, const ui::theme::TextStyle &style,
                          const QColor &color) {
        auto *label = new QLabel(value);
        label->setFont(ui.theme.theme().font(style));
        ui::setTextColor(*label, color);
        column->addWidget(label);
    };
    line(title, ui.theme.text().bodyMedium, ui.theme.colors().onSurface);
    line(subtitle, ui.theme.text().bodySmall, ui.theme.theme().hint);
    row->setChild(text);
    // Must follow setChild, since a layout can align only a widget it already contains. An empty
    // alignment lets the text fill its whole cell instead of shrinking to its size hint.
    row->layout()->setAlignment(text, Qt::Alignment());
    return row;
}

void swipePageAdd(QWidget *page, ui::UiContext ui, const QString &label, bool ratings,
                  SlidableWrapper::Pane open) {
    // The page needs its column before this is called, as the label and the row are both appended
    // to it.
    auto *column = qobject_cast<QVBoxLayout *>(page->layout());
    column->addWidget(new LirvaSectionLabel(ui, label, gallerySectionLabelMargins(),
                                            ui::theme::kit::settings.labelSize, page));
    // Like and dislike start as empty functions and are filled only for a song row. An artist row
    // keeps them empty and so offers follow and unfollow alone, as its labels say.
    SlidableHandlers handlers{.like = {}, .dislike = {}, .follow = [] {}, .unfollow = [] {}};
    if (ratings) {
        handlers.like = [] {};
        handlers.dislike = [] {};
    }
    auto *row = new SlidableWrapper(
        ui,
        swipePageRow(
            ui,
            ratings ? gallerySample(page, "Midnight Avenue", "جادة منتصف الليل")
                    : gallerySample(page, "Nora Vale", "نورا فال"),
            ratings ? gallerySample(page, "Nora Vale · Neon Harbour", "نورا فال · ميناء النيون")
                    : gallerySample(page, "Artist", "فنان")),
        handlers, page);
    // Sets the starting side once the wrapper exists; Pane::none leaves the row closed.
    row->open(open);
    column->addWidget(row);
}

} // namespace

void addSwipeActionsGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *page = new QWidget(host);
    auto *column = ui::marginlessColumn(page);
    swipePageAdd(page, ui, QStringLiteral("Song row"), true, SlidableWrapper::Pane::none);
    swipePageAdd(page, ui, QStringLiteral("Swiped toward the end: love and follow"), true,
                 SlidableWrapper::Pane::start);
    swipePageAdd(page, ui, QStringLiteral("Swiped toward the start: unfollow and dislike"), true,
                 SlidableWrapper::Pane::end);
    swipePageAdd(page, ui, QStringLiteral("Artist row: follow only"), false,
                 SlidableWrapper::Pane::start);
    swipePageAdd(page, ui, QStringLiteral("Artist row: unfollow only"), false,
                 SlidableWrapper::Pane::end);
    // Takes up the spare height below the last row, so the samples keep their own heights and stay
    // at the top.
    column->addStretch(1);
    qobject_cast<QVBoxLayout *>(host->layout())->addWidget(page);
}

} // namespace lirva::app::components::gallery_pages
