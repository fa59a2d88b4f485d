#pragma once

#include "app/base/di/di_delegate.h"

#include <QtCore/QString>

namespace lirva::app::core::playback_adapters {

// Registers the roads from the UI kit to current play: the play buttons of
// album and playlist groups. They live here, at the composition root, so
// that the playback engine never has to know the kit.
class PlaybackAdaptersDi final : public base::di::ScreenUserDIDelegate {
public:
    [[nodiscard]] QString delegateName() const override {
        return QStringLiteral("PlaybackAdaptersDi");
    }
    void registerScreenUserScope(base::di::ServiceContainer &container,
                                 base::di::Environment environment) override;
};

} // namespace lirva::app::core::playback_adapters
