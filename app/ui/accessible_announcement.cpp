/*
 * Raises Qt's name-changed event for an object, then hands the same object to one process-wide
 * observer kept in a function-local static, which is empty until someone sets it.
 */
#include "app/ui/accessible_announcement.h"

#include <QtGui/QAccessible>

#include <utility>

namespace lirva::app::ui {

namespace {

AccessibleAnnouncementObserver &observer() {
    static AccessibleAnnouncementObserver current;
    return current;
}

} // namespace

void announceAccessibleNameChange(QObject *object) {
    if (object == nullptr) {
        return;
    }
    QAccessibleEvent changed(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    if (observer()) {
        observer()(object);
    }
}

AccessibleAnnouncementObserver
setAccessibleAnnouncementObserver(AccessibleAnnouncementObserver replacement) {
    // The old observer is handed back so that a caller can restore it.
    return std::exchange(observer(), std::move(replacement));
}

} // namespace lirva::app::ui
