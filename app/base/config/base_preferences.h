#pragma once

#include "app/base/config/preference_store.h"

#include <QtCore/QString>

#include <memory>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::base::config {

// The base preferences: the device id of the test environments and the
// update-feed address, kept apart from the settings in the "basePref" cache
// database. They outlive sign-outs.
using BasePreferences = PreferenceStore;

// The base preferences in `dataFolder` (the application's data folder when
// empty). Entries of "base_pref.ini", the store of earlier versions in the
// same folder, move in on first use.
[[nodiscard]] std::shared_ptr<BasePreferences> openBasePreferences(const QString &dataFolder = {});
[[nodiscard]] std::shared_ptr<BasePreferences> openBasePreferences(const QString &dataFolder,
                                                                   utils::Scheduler &scheduler);

// The application's data folder, where the cache databases live
// (~/.local/share/Lirva for the program); made when missing and readable by
// its owner only.
[[nodiscard]] QString applicationDataFolder();

} // namespace lirva::app::base::config
