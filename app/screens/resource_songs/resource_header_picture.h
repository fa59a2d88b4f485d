#pragma once

#include "app/apple/common/resource_values.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace lirva::app::components::images {
class ImageLoader;
class MusicImage;
} // namespace lirva::app::components::images

namespace lirva::app::screens::resource_songs {

// The narrow header's picture: the artwork as a square as wide as the
// header, centred over its height (cover). With `paintsGround` the
// artwork's colour (the surface without one) lies under it, for a picture
// still loading or none at all.
class ResourceHeaderPicture final : public QWidget {
public:
    ResourceHeaderPicture(ui::UiContext ui, const QString &key,
                          std::optional<apple::Artwork> artwork,
                          components::images::ImageLoader *loader, bool paintsGround,
                          QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext m_ui;
    std::optional<apple::Artwork> m_artwork;
    bool m_paintsGround = false;
    components::images::MusicImage *m_image = nullptr;
};

} // namespace lirva::app::screens::resource_songs
