#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::components::song_slider {
class OutputVolumeControl;
}

namespace lirva::app::services::common {
class SharedVolumeController;
}

namespace lirva::app::screens::now_playing {

// What the volume row needs of its controller beyond the volume model:
// re-reading the output, and whether a change is on its way or failed.
struct OutputVolumeExtras {
    std::function<void()> refresh;
    std::function<bool()> syncing;
    std::function<bool()> hasError;
    std::function<void(const QString &url)> openUrl;
};

// The now-playing header's output volume row over the process's volume
// controller: rebuilt on each of its changes, absent while there is no
// output (or it has no id).
class CurrentOutputVolume final : public QWidget {
    Q_OBJECT
public:
    CurrentOutputVolume(ui::UiContext ui, services::common::SharedVolumeController &volume,
                        OutputVolumeExtras extras, QWidget *parent = nullptr);
    [[nodiscard]] components::song_slider::OutputVolumeControl *control() const { return control_; }

private:
    void render();

    QPointer<services::common::SharedVolumeController> volume_;
    OutputVolumeExtras extras_;
    components::song_slider::OutputVolumeControl *control_ = nullptr;
};

} // namespace lirva::app::screens::now_playing
