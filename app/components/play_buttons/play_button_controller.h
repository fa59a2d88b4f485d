#pragma once

#include "app/components/play_buttons/play_button_source.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

namespace lirva::app::components::play_buttons {

// What a play button shows and sends, apart from painting. A tap shows the
// requested state at once (the pending target) and sends it; only the
// completion of the newest request, for the current source, clears the
// pending target. Older completions, and those of a replaced source, change
// nothing.
class PlayButtonController final : public QObject {
    Q_OBJECT

public:
    explicit PlayButtonController(PlayButtonSource *source, QObject *parent = nullptr);

    [[nodiscard]] PlayButtonSource *source() const { return source_; }
    // Another source: requests in flight no longer touch this button.
    void setSource(PlayButtonSource *source);

    [[nodiscard]] bool hasPlayerState() const;
    [[nodiscard]] std::optional<services::common::PlayerStateType> pendingTarget() const {
        return pending_;
    }
    // The pending target, else the source's state.
    [[nodiscard]] services::common::PlayerStateType shownState() const;
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] int generation() const { return generation_; }

    // A tap. Nothing without a player state.
    void toggle();

    std::function<void()> tapFeedback;

signals:
    // The shown state may have changed: redraw and animate toward it.
    void changed();

private:
    QCoro::Task<void> sendAsync(QPointer<PlayButtonSource> source,
                                services::common::PlayerStateType target, int generation);

    QPointer<PlayButtonSource> source_;
    QMetaObject::Connection subscription_;
    std::optional<services::common::PlayerStateType> pending_;
    int generation_ = 0;
};

} // namespace lirva::app::components::play_buttons
