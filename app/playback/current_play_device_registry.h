#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::api::models {
struct OwnerPlaybackDeviceDto;
}

namespace lirva::app::playback {

class CurrentPlayBloc;

// One current-play bloc per owner playback device of the account: this
// computer's device gets the primary bloc (bound to the system player), every
// other device a bloc of its own that only mirrors. Playback commands go to
// the selected device's bloc. Device ids are compared trimmed; an empty id
// names no device. The registry closes the blocs it made when their device
// goes, never the primary bloc.
class CurrentPlayDeviceRegistry : public QObject {
    Q_OBJECT
public:
    using BlocPtr = std::shared_ptr<CurrentPlayBloc>;
    using CreateBloc = std::function<BlocPtr(const QString &deviceId)>;

    CurrentPlayDeviceRegistry(BlocPtr primaryBloc, CreateBloc createBloc,
                              QObject *parent = nullptr);
    ~CurrentPlayDeviceRegistry() override;

    [[nodiscard]] const BlocPtr &primaryBloc() const { return primaryBloc_; }
    [[nodiscard]] const std::optional<QString> &primaryDeviceId() const { return primaryDeviceId_; }
    [[nodiscard]] const std::optional<QString> &selectedDeviceId() const {
        return selectedDeviceId_;
    }
    [[nodiscard]] int deviceCount() const { return static_cast<int>(blocsByDevice_.size()); }

    // The selected device's bloc, else the primary device's, else the primary.
    [[nodiscard]] BlocPtr activeBloc() const;
    [[nodiscard]] bool owns(const CurrentPlayBloc *bloc) const;
    BlocPtr blocFor(const QString &deviceId, bool isCurrentDevice = false);
    BlocPtr activate(const QString &deviceId, bool isCurrentDevice = false);
    BlocPtr activatePrimary();
    void removeDevice(const QString &deviceId);
    void syncDevices(const std::vector<api::models::OwnerPlaybackDeviceDto> &devices);

Q_SIGNALS:
    // The selection or the set of devices changed.
    void changed();

private:
    // Binds this computer's device id; true when the primary id changed.
    bool bindPrimary(const QString &deviceId);
    void closeDeviceBloc(BlocPtr bloc);

    BlocPtr primaryBloc_;
    CreateBloc createBloc_;
    QHash<QString, BlocPtr> blocsByDevice_;
    std::optional<QString> primaryDeviceId_;
    std::optional<QString> selectedDeviceId_;
};

} // namespace lirva::app::playback
