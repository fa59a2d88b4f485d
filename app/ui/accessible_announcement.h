#pragma once

#include <functional>

class QObject;

namespace lirva::app::ui {

// Tells assistive technology that the accessible name of `object` changed,
// so that a screen reader reads a live line (a connection status) again.
void announceAccessibleNameChange(QObject *object);

// Sees every announcement as it is made, whether or not an accessibility
// bus listens (the offscreen platform of the tests has none). Returns the
// observer it replaces; an empty one removes it.
using AccessibleAnnouncementObserver = std::function<void(QObject *object)>;
AccessibleAnnouncementObserver
setAccessibleAnnouncementObserver(AccessibleAnnouncementObserver observer);

} // namespace lirva::app::ui
