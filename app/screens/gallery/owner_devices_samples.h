#pragma once

#include "app/screens/owner_devices/owner_devices_content.h"

#include <QtCore/QString>

#include <vector>

namespace lirva::app::screens::gallery {

// One state of the owner devices content, by name.
struct OwnerDevicesSample {
    QString name;
    owner_devices::OwnerDevicesContentInputs inputs;
};

// Every state the owner devices screen shows: the first load, no devices,
// a failed load, the list (this computer playing, steering another device,
// refreshing), this computer connecting or left unconnected, and the
// sign-in offer (idle, running, failed). The gallery and the screenshot
// test show the same ones.
[[nodiscard]] std::vector<OwnerDevicesSample> ownerDevicesSamples();

} // namespace lirva::app::screens::gallery
