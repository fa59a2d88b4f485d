/*
 * Fills one gallery page with badges, state panels, buttons, list load states, notices, progress
 * bars and a snack bar. The page function adds section after section to the host, and each section
 * is a widget whose layout takes the samples. Rows end in a stretch that keeps the samples at the
 * leading edge, while the sections that stack their samples swap the row for a column first.
 * Callbacks are empty, so a click changes nothing beyond the control itself. The host must already
 * have a layout.
 */
#include "app/components/custom_snack_bar.h"
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/kit_button.h"
#include "app/components/linear_progress.h"
#include "app/components/list_load_slot.h"
#include "app/components/modern_action_button.h"
#include "app/components/state_panels.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

using gallery_pages::gallerySample;

namespace {

// A view over a list that loads elsewhere, before its list: waiting, or
// failed with a retry.
class ListLoadSample final : public QWidget {
public:
    // Keys, an empty retry and the failure are all the slot gets, as no list is loaded here. An
    // empty failure gives the waiting sample, a text gives the failed one.
    ListLoadSample(ui::UiContext ui, std::optional<QString> failure, QWidget *parent)
        : QWidget(parent)
        , slot_(ui, this,
                {.loadingKey = QStringLiteral("gallery_list_loading"),
                 .errorKey = QStringLiteral("gallery_list_error"),
                 .onRetry = [] {}}) {
        (void)slot_.accept(false, false, failure);
        // Comes after accept, which hands the slot the failure, so that the placeholder is asked
        // for once the slot knows its state.
        slot_.show(slot_.placeholder(this));
    }

private:
    // Held by value, so the slot lives as long as the sample whose placeholder it made.
    ListLoadSlot slot_;
};

} // namespace

void addPanelsGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *badges = addGallerySection(host, ui, QStringLiteral("Icon badges"));
    // The three badges step down in size, 58, 48 and 36, and the optional arguments vary: the
    // first sets the last flag, the third passes 24 after an empty optional, and the second keeps
    // the defaults.
    badges->layout()->addWidget(
        new ModernIconBadge(ui, Glyph::group, 58, std::nullopt, std::nullopt, true));
    badges->layout()->addWidget(new ModernIconBadge(ui, Glyph::wifiOff, 48));
    badges->layout()->addWidget(new ModernIconBadge(ui, Glyph::devices, 36, std::nullopt, 24));
    // layout() returns a plain QLayout, which has no addStretch, hence the cast. It relies on the
    // section having a QHBoxLayout; with another kind the cast would give null.
    qobject_cast<QHBoxLayout *>(badges->layout())->addStretch();

    auto *panels = addGallerySection(host, ui, QStringLiteral("State panels: full, compact"));
    panels->layout()->addWidget(new ModernStatePanel(
        ui, Glyph::group, gallerySample(host, "Listen together", "استمعوا معًا"),
        gallerySample(host, "Sign in to share what you play with friends and family.",
                      "سجّل الدخول لتشارك ما تشغّله مع الأصدقاء والعائلة."),
        nullptr, {}, false));
    // The message is three spaces rather than an empty string, so this sample also covers a text
    // that has characters but nothing to see.
    panels->layout()->addWidget(new ModernStatePanel(ui, Glyph::wifiOff,
                                                     gallerySample(host, "Offline", "غير متصل"),
                                                     QStringLiteral("   "), nullptr, {}, true));

    auto *buttons =
        addGallerySection(host, ui, QStringLiteral("Buttons: filled, outlined, focused"));
    buttons->layout()->addWidget(
        new KitButton(ui, gallerySample(host, "Please try again", "حاول مرة أخرى"),
                      KitButton::Kind::filled, [] {}));
    buttons->layout()->addWidget(new KitButton(ui, gallerySample(host, "Home", "الرئيسية"),
                                               KitButton::Kind::outlined, [] {}));
    auto *focused =
        new KitButton(ui, gallerySample(host, "Focused", "محدد"), KitButton::Kind::filled, [] {});
    buttons->layout()->addWidget(focused);
    // Qt keeps focus on one widget at a time, so the focused look is brought on by sending the
    // event by hand. sendEvent delivers before it returns, which lets the event live on the stack.
    // No FocusOut follows here, and the application's real focus does not move.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(focused, &focusIn);
    qobject_cast<QHBoxLayout *>(buttons->layout())->addStretch();
    // The kit's labelled button, the one action a panel offers.
    auto *withAction =
        addGallerySection(host, ui, QStringLiteral("State panel with an action button"));
    // The panel takes its buttons as a list; one has a glyph and the other passes nullopt, to show
    // both forms side by side.
    withAction->layout()->addWidget(new ModernStatePanel(
        ui, Glyph::searchOff, QStringLiteral("There’s nothing here"),
        QStringLiteral("This page may have moved, or it isn’t part of this version yet."), nullptr,
        {new ModernActionButton(ui, QStringLiteral("Home"), Glyph::home, [] {}),
         new ModernActionButton(ui, QStringLiteral("Try again"), std::nullopt, [] {})},
        false));
    qobject_cast<QHBoxLayout *>(withAction->layout())->addStretch();

    auto *loads = addGallerySection(host, ui, QStringLiteral("List load: waiting, failed"));
    // A widget can have only one layout, and Qt refuses a second while the first is in place. The
    // section's row must therefore go before the column is made, and before samples are added to
    // it.
    delete loads->layout();
    auto *loadColumn = ui::marginlessColumn(loads, ui::theme::kit::page.itemGap);
    loadColumn->addWidget(new ListLoadSample(ui, std::nullopt, loads));
    loadColumn->addWidget(new ListLoadSample(
        ui, gallerySample(host, "The invitations could not be loaded.", "تعذّر تحميل الدعوات."),
        loads));

    auto *notices = addGallerySection(host, ui, QStringLiteral("Inline notices"));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui::theme::kit::page.itemGap);
    // As in the list load section, the old row is deleted before setLayout, which would otherwise
    // leave it in place and ignore the column.
    delete notices->layout();
    notices->setLayout(column);
    column->addWidget(
        new ModernInlineNotice(ui,
                               gallerySample(host, "Invitations expire after seven days.",
                                             "تنتهي صلاحية الدعوات بعد سبعة أيام."),
                               Glyph::info));
    column->addWidget(
        new ModernInlineNotice(ui,
                               gallerySample(host, "The session ended on the other device.",
                                             "انتهت الجلسة على الجهاز الآخر."),
                               Glyph::error, true));
    // A download under way, one just started and one done.
    for (const double fraction : {0.42, 0.0, 1.0}) {
        auto *progress = new LinearProgress(ui);
        // The value is a share from 0 to 1, so 0.42 stands for 42 percent, and the other two
        // rounds show both ends of the range.
        progress->setValue(fraction);
        column->addWidget(progress);
    }

    // Room at the page's foot for the snack bar, which floats over the
    // window's bottom edge.
    auto *foot = new QWidget(host);
    // The height is derived from the snack bar's own margin, so the room follows when that margin
    // changes.
    foot->setFixedHeight(ui::theme::kit::snackBar.margin * 6);
    host->layout()->addWidget(foot);

    // A snack bar over this page, as the messenger shows it.
    auto *messenger = new SnackBarMessenger(ui, host, host);
    messenger->showMessage(
        gallerySample(host, "Added 12 songs to the queue", "أُضيفت 12 أغنية إلى قائمة الانتظار"));
}

} // namespace lirva::app::components::gallery
