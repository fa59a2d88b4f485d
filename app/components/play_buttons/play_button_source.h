#pragma once

#include "app/services/common/playback_types.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::app::components::play_buttons {

// The player state one play button shows and the play or pause requests it
// sends: one current-play bloc (CurrentPlayBlocButtonSource) or a fake.
class PlayButtonSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // None while the bloc's state carries no view model.
    [[nodiscard]] virtual std::optional<services::common::PlayerStateType> playerState() const = 0;
    // Completes when the request was handled; at once, sending nothing, when
    // there is nobody to handle it.
    [[nodiscard]] virtual QCoro::Task<void>
    requestPlaybackAsync(services::common::PlayerStateType target) = 0;

signals:
    // Every state the source emits.
    void stateChanged();
};

} // namespace lirva::app::components::play_buttons
