#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/play_resource_group.h"

#include <optional>

namespace lirva::app::components {

// The brand-mark button that plays a whole group of albums and playlists.
// Without resources it ignores taps.
class PlayIconButton final : public AppleInteractiveSurface {
    Q_OBJECT

public:
    PlayIconButton(ui::UiContext ui, ResourceGroupPlayback *playback, QString name, QString type,
                   std::optional<ResourceList> resources, QWidget *parent = nullptr);

private:
    ResourceGroupPlayback *playback_;
    QString name_;
    QString type_;
    std::optional<ResourceList> resources_;
};

} // namespace lirva::app::components
