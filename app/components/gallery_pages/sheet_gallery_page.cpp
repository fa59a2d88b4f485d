/*
 * Shows a bottom sheet over a small sample page inside a frame of fixed height. The page has a
 * title and an opener button; a lambda builds the sheet, is set as the button's tap handler and is
 * also run once, so the sheet is open from the start. The sheet asks a callback for its content,
 * which is a title, a line of text and two buttons that close it with or without a result. Texts
 * are picked by the layout direction of the frame or host.
 */
#include "app/components/gallery_pages/sheet_gallery_page.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/kit_button.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

namespace {

namespace kit = ui::theme::kit;

QLabel *sheetGalleryLabel(ui::UiContext ui, const QString &text, const ui::theme::TextStyle &style,
                          const QColor &color) {
    // Made without a parent; the layout it is added to gives it one, so a caller must not leave it
    // unplaced.
    auto *label = new QLabel(text);
    label->setFont(ui.theme.theme().font(style));
    label->setWordWrap(true);
    // The colour is taken when the label is built, so a label does not follow a later theme change
    // by itself.
    ui::setTextColor(*label, color);
    return label;
}

// What a sheet of the app holds: a title, a line of text and its two ways out.
QWidget *sheetGalleryContent(QWidget *page, ui::UiContext ui, sheet::BottomSheet &sheet) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kit::page.inset, 0, kit::page.inset, kit::page.bottom);
    column->setSpacing(kit::page.stackGap);
    column->addWidget(sheetGalleryLabel(ui, gallerySample(page, "Join a session", "انضم إلى جلسة"),
                                        ui.theme.text().titleMedium, ui.theme.colors().onSurface));
    column->addWidget(
        sheetGalleryLabel(ui,
                          gallerySample(page, "Paste a link or a code to listen along.",
                                        "الصق رابطًا أو رمزًا للاستماع معًا."),
                          ui.theme.text().bodyMedium, ui.theme.colors().onSurfaceVariant));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(kit::page.itemGap);
    actions->addStretch(1);
    // The handlers run long after this function has returned. A QPointer turns null when the sheet
    // is destroyed, so a late tap does nothing, where a captured reference would dangle.
    QPointer<sheet::BottomSheet> owner(&sheet);
    actions->addWidget(new KitButton(ui, gallerySample(page, "Cancel", "إلغاء"),
                                     KitButton::Kind::outlined, [owner] {
                                         if (owner != nullptr) {
                                             owner->dismiss();
                                         }
                                     }));
    actions->addWidget(
        new KitButton(ui, gallerySample(page, "Join", "انضمام"), KitButton::Kind::filled, [owner] {
            if (owner != nullptr) {
                // Join ends the sheet with a result, true, while Cancel above dismisses it without
                // one.
                owner->finish(true);
            }
        }));
    column->addLayout(actions);
    column->addStretch(1);
    return content;
}

} // namespace

void addBottomSheetGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *frame = new QWidget(host);
    frame->setFixedHeight(560);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(kit::page.inset, kit::page.top, kit::page.inset, kit::page.bottom);
    layout->setSpacing(kit::page.stackGap);
    // Created with an empty handler because the real one captures this button and so can only be
    // set after it exists.
    auto *opener = new KitButton(ui, gallerySample(host, "Open sheet", "افتح اللوحة"),
                                 KitButton::Kind::filled, {}, frame);
    layout->addWidget(
        sheetGalleryLabel(ui, gallerySample(host, "The page under the sheet", "الصفحة تحت اللوحة"),
                          ui.theme.text().titleLarge, ui.theme.colors().onSurface));
    layout->addWidget(opener, 0, Qt::AlignLeading);
    layout->addStretch(1);
    qobject_cast<QVBoxLayout *>(host->layout())->addWidget(frame);
    // Captures by value, since the button keeps the lambda after this function ends and references
    // to the locals would dangle. The texts are chosen at each opening, so a sheet follows the
    // frame's direction at that moment.
    const auto open = [frame, opener, ui] {
        new sheet::BottomSheet(
            opener, ui,
            {.heightFraction = 0.5,
             .accessibleName = gallerySample(frame, "Join a session", "انضم إلى جلسة"),
             .host = frame},
            [frame, ui](sheet::BottomSheet &sheet) {
                return sheetGalleryContent(frame, ui, sheet);
            });
    };
    opener->setOnTap(open);
    // Runs last, when the frame already sits in the host's column with its content.
    open();
}

} // namespace lirva::app::components::gallery_pages
