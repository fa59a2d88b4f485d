#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace lirva::app::base::device {

// What the operating system knows about this computer.
class DeviceInformation {
public:
    virtual ~DeviceInformation() = default;

    // The computer's name as its user sees it in the system's settings, or
    // an empty text when the system has none to give. Never fails.
    [[nodiscard]] virtual QCoro::Task<QString> computerNameAsync() = 0;
};

} // namespace lirva::app::base::device
