/*
 * Keeps a wrapping heading's accessible name equal to its text, and raises alerts for assistive
 * tools.
 */
#include "app/components/onboarding/heading_label.h"

#include <QtGui/QAccessible>

namespace lirva::app::components::onboarding {

HeadingLabel::HeadingLabel(const QString &text, QWidget *parent) : QLabel(parent) {
    ui::installKitAccessibility();
    setWordWrap(true);
    setHeading(text);
}

void HeadingLabel::setHeading(const QString &text) {
    setText(text);
    setAccessibleName(text);
}

void announceLiveRegion(QWidget *widget) {
    // Without an active accessibility client there is nobody to tell, so no event is built; a null
    // widget is accepted and ignored.
    if (widget == nullptr || !QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace lirva::app::components::onboarding
