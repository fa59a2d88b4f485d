#pragma once

#include "app/apple/common/resource_values.h"
#include "app/apple/song/song.h"
#include "app/catalogue/song_state.h"
#include "app/ui/ui_context.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

namespace lirva::app::catalogue {
class SongAccess;
}

namespace lirva::app::components::song {

class SongCardHost;

// The rating colour of a row's artwork: the secondary colour for -1, the
// brand accent for 1, else none (transparent).
[[nodiscard]] QColor songRatingColor(std::optional<qint64> rating,
                                     const ui::theme::CustomTheme &theme);

// The playing mark over a row's artwork: the brand picture while the row's
// song plays, the resting one while it is paused, on a dark veil.
class StateOfSongWidget final : public QWidget {
    Q_OBJECT

public:
    StateOfSongWidget(const ui::theme::CustomTheme &theme, SongCardHost &host, apple::SongPtr song,
                      int edge, QWidget *parent = nullptr);

    // Which picture shows now; none when the mark is hidden.
    [[nodiscard]] std::optional<QString> shownAsset() const;
    // The row's song is the current one: by id first, then by ISRC key.
    [[nodiscard]] static bool isCurrent(const apple::Song &song, const apple::Song &current);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ui::theme::CustomTheme &theme_;
    SongCardHost &host_;
    apple::SongPtr song_;
    int edge_;
    QImage image_;
    QString imageAsset_;
};

// A row's artwork with its rating border, playing mark and explicit mark.
class ImageSong final : public QWidget {
    Q_OBJECT

public:
    struct Params {
        // With a view model the playing mark shows.
        std::optional<catalogue::SongViewModel> viewModel;
        std::optional<qint64> rating;
        std::optional<QString> artworkUrl;
        std::optional<apple::Artwork> artwork{};
        apple::SongPtr song;
        // The shared-element tag.
        std::optional<QString> idHeroCustom;
    };

    ImageSong(ui::UiContext ui, SongCardHost *host, Params params, QWidget *parent = nullptr);
    [[nodiscard]] static ImageSong *
    fromSong(ui::UiContext ui, SongCardHost *host, const apple::SongPtr &song,
             std::optional<catalogue::SongViewModel> viewModel, bool fromCurrent = false,
             std::optional<QString> idHeroCustom = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QString> &heroTag() const { return params_.idHeroCustom; }
    [[nodiscard]] QColor ratingColor() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The explicit mark sits at the leading top corner.
    void placeExplicitMark();

    const ui::theme::CustomTheme &theme_;
    Params params_;
    QWidget *explicitMark_ = nullptr;
};

// The rating mark at the end of a row: a heart for a like, a thumbs-down for
// a dislike, a small beating heart while the rating loads. A click removes
// the rating; a double click gives the artist the song's rating.
class FavoriteIcon final : public QWidget {
    Q_OBJECT

public:
    FavoriteIcon(ui::UiContext ui, catalogue::SongAccess &songProvider, SongCardHost &host,
                 apple::SongPtr song, std::optional<qint64> rating, std::optional<QString> isrc,
                 QWidget *parent = nullptr);
};

// Why the filters will skip a song, at the end of a row: a skip mark, a
// minus for an unavailable song, the beating heart while it resolves.
class FilterIcon final : public QWidget {
    Q_OBJECT

public:
    FilterIcon(ui::UiContext ui, SongCardHost &host, apple::SongPtr song,
               QWidget *parent = nullptr);

private:
    void rebuild();

    ui::UiContext ui_;
    SongCardHost &host_;
    apple::SongPtr song_;
    QWidget *content_ = nullptr;
};

// A row's content: artwork, texts, and the filter and rating marks.
class SongBody final : public QWidget {
    Q_OBJECT

public:
    struct Params {
        std::optional<catalogue::SongViewModel> viewModel;
        apple::SongPtr song;
        bool fromCurrent = false;
        bool isHistory = false;
        int duplicateCount = 1;
    };

    SongBody(ui::UiContext ui, catalogue::SongAccess &songProvider, SongCardHost &host,
             Params params, QWidget *parent = nullptr);
};

} // namespace lirva::app::components::song
