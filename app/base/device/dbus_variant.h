#pragma once

#include <QtCore/QVariant>

namespace lirva::app::base::device {

// The value inside a D-Bus answer: Properties.Get and the settings portal's
// ReadOne answer one variant, the portal's older Read two, and a peer may nest
// one more; up to three wrappings are taken off.
[[nodiscard]] QVariant innermostDBusValue(QVariant value);

} // namespace lirva::app::base::device
