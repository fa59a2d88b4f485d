#pragma once

#include "app/apple/common/resource_values.h"
#include "app/apple/song/song.h"
#include "app/ui/ui_context.h"
#include "app/ui/widget_mode.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace lirva::app::components::song {

// An artist line: the artist's rating mark, when a maker for it is given,
// then the name on one line in the theme's artist style (compact and greyed
// when disabled for primary rows, large for headers, in the artwork's
// colours for other), the whole row tappable when `onTap` is given.
class ArtistName final : public QWidget {
    Q_OBJECT

public:
    // Makes the artist's rating mark (the artist pages' rating icon).
    using RatingMark = std::function<QWidget *(const QString &artistId, int size, QWidget *parent)>;

    struct Params {
        bool disabled = false;
        std::optional<QString> artistId{};
        QString name;
        std::optional<apple::Artwork> artwork{};
        ui::WidgetMode mode = ui::WidgetMode::primary;
        bool shadow = false;
        std::function<void()> onTap{};
        RatingMark ratingMark{};
    };

    ArtistName(ui::UiContext ui, Params params, QWidget *parent = nullptr);
    // The song's artist; disabled when the song cannot play.
    [[nodiscard]] static Params paramsFromSong(const apple::Song &song);

    [[nodiscard]] const Params &params() const { return params_; }
    [[nodiscard]] QColor textColor() const;

private:
    Params params_;
    QColor color_;
};

} // namespace lirva::app::components::song
