#pragma once

#include "app/components/cards/card_text_line.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace lirva::app::apple {
class Song;
}
namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::components::cards {

// A song's title: body medium, bold, one line with an ellipsis, in the
// disabled colour when greyed. Key "song_name".
class SongName final : public CardTextLine {
    Q_OBJECT

public:
    SongName(const ui::theme::CustomTheme &theme, const std::optional<QString> &name,
             bool greyed = false, QWidget *parent = nullptr);
    // The song's name, else its ISRC key; greyed when the song cannot play
    // (`Song::isPlayable`).
    [[nodiscard]] static SongName *fromSong(const ui::theme::CustomTheme &theme,
                                            const apple::Song &song, QWidget *parent = nullptr);

    [[nodiscard]] bool greyed() const { return m_greyed; }

private:
    bool m_greyed;
};

// A song's album: body small, one line with an ellipsis. Key "album_name".
class AlbumName final : public CardTextLine {
    Q_OBJECT

public:
    AlbumName(const ui::theme::CustomTheme &theme, const std::optional<QString> &name,
              QWidget *parent = nullptr);
    [[nodiscard]] static AlbumName *fromSong(const ui::theme::CustomTheme &theme,
                                             const apple::Song &song, QWidget *parent = nullptr);
};

// A song's release date in the hint colour, one line with an ellipsis.
// `fromSong` gives none for a song without a release text, so that its row
// keeps no gap for it. Key "release_date".
class ReleaseDate final : public CardTextLine {
    Q_OBJECT

public:
    ReleaseDate(const ui::theme::CustomTheme &theme, const QString &text,
                QWidget *parent = nullptr);
    [[nodiscard]] static ReleaseDate *fromSong(const ui::theme::CustomTheme &theme,
                                               const apple::Song &song, QWidget *parent = nullptr);
};

// A song row's text column: the title (with a "×n" badge for a song that
// stands n > 1 times in the list), the artist, and the release date beside
// the album. `height` is the row's text height (the theme's song card
// height for the desktop's text scaling).
class SongDescription final : public QWidget {
    Q_OBJECT

public:
    SongDescription(const ui::theme::CustomTheme &theme, const apple::Song &song, qreal height,
                    int duplicateCount = 1, QWidget *parent = nullptr);
};

// The "×n" badge of a repeated song: label small, bold, primary, on the
// primary colour at 12 % with radius 8. Key "song_duplicate_count".
class DuplicateCountBadge final : public QWidget {
    Q_OBJECT

public:
    DuplicateCountBadge(const ui::theme::CustomTheme &theme, int count, QWidget *parent = nullptr);
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QFont badgeFont() const;

    const ui::theme::CustomTheme &m_theme;
    QString m_text;
};

} // namespace lirva::app::components::cards
