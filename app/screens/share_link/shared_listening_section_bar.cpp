/*
 * Shows the sections as a segmented control that drops its labels when the bar gets narrow.
 * Crossing the width limit or changing the locale rebuilds the control, since its segments are
 * fixed when it is created. Choosing a section calls `onSelect_`, which may replace the page and
 * this bar with it, so keyboard focus is handed to the next bar through a value shared by all
 * bars.
 */
#include "app/screens/share_link/shared_listening_section_bar.h"

#include "app/components/segmented_control.h"
#include "app/screens/share_link/shared_listening_style.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/navigation_accents.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>

#include <cmath>
#include <optional>

namespace lirva::app::screens::share_link {

namespace {

namespace kit = ui::theme::kit;

const QString kBarKey = QStringLiteral("shared_listening_section_tabs");

// The label is filled in even in compact form and only hidden through `showLabel`. The segment's
// value is the section cast to int, which the handlers below cast back.
std::vector<components::LirvaSegment> sectionBarSegments(const QLocale &locale, bool compact) {
    std::vector<components::LirvaSegment> segments;
    for (const SharedListeningSection section : kSharedListeningSections) {
        components::LirvaSegment segment;
        segment.value = static_cast<int>(section);
        segment.label = sectionLabel(locale, section);
        segment.icon = sectionGlyph(section);
        segment.key = QStringLiteral("shared_listening_section_tab_") + sectionName(section);
        segment.enabled = true;
        segment.showLabel = !compact;
        segments.push_back(std::move(segment));
    }
    return segments;
}

// The section whose tab was chosen from the keyboard. Choosing a section
// replaces the page, and with it this bar; the bar of the page that comes
// gives the keyboard to the chosen tab, as if it had stayed where it was
// (the stack would give it to the new page's first control, the first tab).
// It lasts until the events of the choice have run.
std::optional<SharedListeningSection> &keyboardChoice() {
    // Shared by all the bars, because the bar that writes the choice and the one that reads it are
    // different objects.
    static std::optional<SharedListeningSection> choice;
    return choice;
}

} // namespace

SharedListeningSectionBar::SharedListeningSectionBar(ui::UiContext ui,
                                                     SharedListeningSection selected,
                                                     Select onSelect, QWidget *parent)
    : QWidget(parent), ui_(ui), selected_(selected), onSelect_(std::move(onSelect)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kit::segmented.height);
    measure();
    // Starts with labels, as the final width isn't known yet; `resizeEvent` switches to icons if
    // the bar turns out narrow.
    rebuild(false);
}

bool SharedListeningSectionBar::compactFor(double width) {
    // A NaN width counts as wide, and a width exactly at the limit keeps its labels.
    return !std::isnan(width) && width < kSharedListening.compactBarBelow;
}

QSize SharedListeningSectionBar::sizeHint() const {
    // As wide as the labelled segments side by side: where there is room,
    // the bar asks for it.
    return {naturalWidth_, kit::segmented.height};
}

QSize SharedListeningSectionBar::minimumSizeHint() const {
    // The minimum is that of the icons alone. Reporting the labelled width here would stop a
    // layout from shrinking the bar far enough to turn compact.
    return {minimumWidth_, kit::segmented.height};
}

// Builds two temporary controls just to ask for their sizes, one with labels and one with icons
// only. Both are destroyed on return; the results stay valid until the labels change.
void SharedListeningSectionBar::measure() {
    const QVariant selected(static_cast<int>(selected_));
    const components::LirvaSegmentedControl labelled(ui_, sectionBarSegments(locale(), false),
                                                     selected, {});
    const components::LirvaSegmentedControl iconsOnly(ui_, sectionBarSegments(locale(), true),
                                                      selected, {}, {}, true);
    naturalWidth_ = labelled.sizeHint().width();
    minimumWidth_ = iconsOnly.minimumSizeHint().width();
}

void SharedListeningSectionBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool compact = compactFor(width());
    // Rebuilds only when the limit is crossed, so ordinary resizing keeps the existing buttons.
    if (compact != compact_) {
        rebuild(compact);
    }
}

void SharedListeningSectionBar::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // Translated labels have other widths, so the sizes are measured again and
        // `updateGeometry` makes the parent layout read the new hints.
        measure();
        rebuild(compact_);
        updateGeometry();
    }
}

void SharedListeningSectionBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // An empty choice equals no section, so a bar shown without a pending keyboard choice leaves
    // the focus alone. The choice is cleared before it is used, so it serves one bar only.
    if (keyboardChoice() == selected_) {
        keyboardChoice().reset();
        focusSection(selected_);
    }
}

void SharedListeningSectionBar::focusSection(SharedListeningSection section) {
    if (control_ == nullptr) {
        return;
    }
    for (components::LirvaSegmentButton *button : control_->buttons()) {
        if (button->segment().value.toInt() == static_cast<int>(section)) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void SharedListeningSectionBar::rebuild(bool compact) {
    compact_ = compact;
    // The keyboard stays on its tab when the bar is laid out anew.
    QWidget *focus = QApplication::focusWidget();
    // The focused tab has to be read before the old content is deleted, because the focus is lost
    // along with the button.
    std::optional<SharedListeningSection> focused;
    if (focus != nullptr && content_ != nullptr && content_->isAncestorOf(focus)) {
        if (auto *button = qobject_cast<components::LirvaSegmentButton *>(focus)) {
            focused = static_cast<SharedListeningSection>(button->segment().value.toInt());
        }
    }
    // This also destroys the old control, which is either the content itself or a child of the
    // scroll area. `control_` must not be read until it is assigned again below.
    delete content_;
    content_ = nullptr;
    auto onChanged = [this](const QVariant &value) {
        const auto section = static_cast<SharedListeningSection>(value.toInt());
        QWidget *now = QApplication::focusWidget();
        // Focus inside the bar at the moment of the change is what counts as a keyboard choice. It
        // is stored before `onSelect_` runs, since the next bar may be shown during that call.
        if (now != nullptr && isAncestorOf(now)) {
            keyboardChoice() = section;
            // Clears the choice on a later pass of the event loop, in case no new bar picked it
            // up. The timer is tied to `qApp` because this bar may be gone by then.
            QTimer::singleShot(0, qApp, [] { keyboardChoice().reset(); });
        }
        if (onSelect_) {
            onSelect_(section);
        }
    };
    control_ = new components::LirvaSegmentedControl(
        ui_, sectionBarSegments(locale(), compact), QVariant(static_cast<int>(selected_)),
        std::move(onChanged), QColor(kit::navigationAccents.shareLinks), compact);
    // Each section is a page of its own: a screen reader reads page tabs.
    control_->setAccessibleTabs(true);
    if (compact) {
        control_->setObjectName(kBarKey);
        content_ = control_;
    } else {
        auto *scroll = ui::plainScrollArea();
        scroll->setObjectName(kBarKey);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The control keeps its own width instead of being squeezed to the viewport, so labels
        // that don't fit are scrolled, not cut.
        scroll->setWidgetResizable(false);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setFixedHeight(kit::segmented.height);
        // The scroll area takes ownership of the control, so deleting `content_` is enough in both
        // forms.
        scroll->setWidget(control_);
        content_ = scroll;
    }
    content_->setParent(this);
    layout()->addWidget(content_);
    // A child added to a parent that is already visible stays hidden until it is shown.
    content_->show();
    // Comes last because the new buttons must be in place and shown before one can take the focus
    // back.
    if (focused) {
        focusSection(*focused);
    }
}

} // namespace lirva::app::screens::share_link
