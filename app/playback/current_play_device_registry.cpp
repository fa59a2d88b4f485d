/*
 * Maps trimmed device ids to playback blocs and tracks two ids beside the map: this computer's and
 * the selected one. Lookups create device blocs on demand through the factory, while this
 * computer's id is bound to the one primary bloc. The active bloc is worked out from the ids on
 * each call and never stored, so changing an id is enough to redirect commands. Blocs dropped from
 * the map are closed in a detached task.
 */
#include "app/playback/current_play_device_registry.h"

#include "api/models/owner_playback_device_dto.h"
#include "app/playback/current_play_bloc.h"
#include "utils/spawn.h"

namespace lirva::app::playback {

namespace {

// Keeps the bloc alive until it has closed (its last cache write included).
QCoro::Task<void> deviceRegistryClose(std::shared_ptr<CurrentPlayBloc> bloc) {
    co_await bloc->closeAsync();
}

} // namespace

CurrentPlayDeviceRegistry::CurrentPlayDeviceRegistry(BlocPtr primaryBloc, CreateBloc createBloc,
                                                     QObject *parent)
    : QObject(parent), primaryBloc_(std::move(primaryBloc)), createBloc_(std::move(createBloc)) {}

CurrentPlayDeviceRegistry::~CurrentPlayDeviceRegistry() = default;

CurrentPlayDeviceRegistry::BlocPtr CurrentPlayDeviceRegistry::activeBloc() const {
    // An id without an entry yields a null pointer from value(), so a selection whose bloc is gone
    // falls through to the next choice.
    if (selectedDeviceId_) {
        if (const auto bloc = blocsByDevice_.value(*selectedDeviceId_)) {
            return bloc;
        }
    }
    if (primaryDeviceId_) {
        if (const auto bloc = blocsByDevice_.value(*primaryDeviceId_)) {
            return bloc;
        }
    }
    return primaryBloc_;
}

bool CurrentPlayDeviceRegistry::owns(const CurrentPlayBloc *bloc) const {
    if (bloc == nullptr) {
        return false;
    }
    if (bloc == primaryBloc_.get()) {
        return true;
    }
    for (const auto &owned : blocsByDevice_) {
        if (owned.get() == bloc) {
            return true;
        }
    }
    return false;
}

CurrentPlayDeviceRegistry::BlocPtr CurrentPlayDeviceRegistry::blocFor(const QString &deviceId,
                                                                      bool isCurrentDevice) {
    const QString id = deviceId.trimmed();
    if (id.isEmpty()) {
        return primaryBloc_;
    }
    if (isCurrentDevice) {
        bindPrimary(id);
        return primaryBloc_;
    }
    if (auto bloc = blocsByDevice_.value(id)) {
        return bloc;
    }
    auto bloc = createBloc_(id);
    blocsByDevice_.insert(id, bloc);
    return bloc;
}

CurrentPlayDeviceRegistry::BlocPtr CurrentPlayDeviceRegistry::activate(const QString &deviceId,
                                                                       bool isCurrentDevice) {
    // The bloc is fetched first because this may create it or rebind the primary id, and the
    // comparison below needs the updated map.
    auto bloc = blocFor(deviceId, isCurrentDevice);
    const QString id = deviceId.trimmed();
    // An empty id hands back the primary bloc but leaves the selection as it was.
    if (id.isEmpty()) {
        return bloc;
    }
    if (selectedDeviceId_ != id || bloc != activeBloc()) {
        selectedDeviceId_ = id;
        Q_EMIT changed();
    }
    return bloc;
}

CurrentPlayDeviceRegistry::BlocPtr CurrentPlayDeviceRegistry::activatePrimary() {
    // Before this computer's id is known both ids are unset and compare equal; activeBloc() then
    // ends at the primary bloc and nothing is signalled.
    if (selectedDeviceId_ == primaryDeviceId_ && activeBloc() == primaryBloc_) {
        return primaryBloc_;
    }
    selectedDeviceId_ = primaryDeviceId_;
    Q_EMIT changed();
    return primaryBloc_;
}

bool CurrentPlayDeviceRegistry::bindPrimary(const QString &deviceId) {
    if (auto existing = blocsByDevice_.value(deviceId); existing && existing != primaryBloc_) {
        // Made while this id was not yet known as this computer's.
        blocsByDevice_.remove(deviceId);
        closeDeviceBloc(std::move(existing));
    }
    const bool changedId = primaryDeviceId_ != deviceId;
    // With primary and selection both "A", binding "B" drops the "A" entry, moves the selection to
    // "B" and returns true. A selection of some other device stays.
    if (primaryDeviceId_ && changedId) {
        blocsByDevice_.remove(*primaryDeviceId_);
        if (selectedDeviceId_ == primaryDeviceId_) {
            selectedDeviceId_ = deviceId;
        }
    }
    primaryDeviceId_ = deviceId;
    blocsByDevice_.insert(deviceId, primaryBloc_);
    return changedId;
}

void CurrentPlayDeviceRegistry::removeDevice(const QString &deviceId) {
    const QString id = deviceId.trimmed();
    if (id.isEmpty()) {
        return;
    }
    // The primary bloc itself survives; only its id is forgotten. Clearing a matching selection
    // lets activeBloc() fall back to that bloc.
    if (primaryDeviceId_ == id) {
        blocsByDevice_.remove(id);
        primaryDeviceId_.reset();
        if (selectedDeviceId_ == id) {
            selectedDeviceId_.reset();
        }
    } else {
        auto bloc = blocsByDevice_.take(id);
        if (!bloc) {
            return;
        }
        closeDeviceBloc(std::move(bloc));
        if (selectedDeviceId_ == id) {
            selectedDeviceId_ = primaryDeviceId_;
        }
    }
    Q_EMIT changed();
}

void CurrentPlayDeviceRegistry::syncDevices(
    const std::vector<api::models::OwnerPlaybackDeviceDto> &devices) {
    // Changes are collected so that one sync signals at most once. Devices absent from the list
    // keep their blocs; removal goes through removeDevice().
    bool changedSet = false;
    for (const auto &device : devices) {
        const QString id = device.deviceId.value_or(QString()).trimmed();
        if (id.isEmpty()) {
            continue;
        }
        if (device.isCurrentDevice.value_or(false)) {
            // bindPrimary() stands first because || would skip it, and its binding, once
            // changedSet is true.
            changedSet = bindPrimary(id) || changedSet;
        } else if (!blocsByDevice_.contains(id)) {
            blocsByDevice_.insert(id, createBloc_(id));
            changedSet = true;
        }
    }
    // The first sync that reveals this computer's id also selects it, unless a device was chosen
    // before.
    if (!selectedDeviceId_ && primaryDeviceId_) {
        selectedDeviceId_ = primaryDeviceId_;
        Q_EMIT changed();
    } else if (changedSet) {
        Q_EMIT changed();
    }
}

void CurrentPlayDeviceRegistry::closeDeviceBloc(BlocPtr bloc) {
    // This guard lets callers pass whatever the map held without the primary bloc being closed.
    if (!bloc || bloc == primaryBloc_) {
        return;
    }
    utils::spawn(deviceRegistryClose(std::move(bloc)));
}

} // namespace lirva::app::playback
