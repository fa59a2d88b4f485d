#pragma once

#include "app/base/device/device_information.h"

#include <QtCore/QString>

#include <stdexcept>

namespace lirva::test {

// A computer whose system gives a fixed name, or fails to answer.
class FixedDeviceInformation final : public app::base::device::DeviceInformation {
public:
    explicit FixedDeviceInformation(QString name) : name(std::move(name)) {}

    QCoro::Task<QString> computerNameAsync() override {
        ++reads;
        if (fails) {
            throw std::runtime_error("no device information");
        }
        co_return name;
    }

    QString name;
    bool fails = false;
    int reads = 0;
};

} // namespace lirva::test
