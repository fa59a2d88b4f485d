#pragma once

#include "app/apple/song/song.h"
#include "app/catalogue/song_access.h"
#include "app/catalogue/song_store.h"
#include "app/components/song/card/song_card_host.h"
#include "app/components/song/list/song_row_artwork.h"
#include "tests/support/fake_services/fake_generated_catalog.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <nlohmann/json.hpp>

namespace lirva::app::screens {

// The fixture catalogue of the fakes with the artist page's additions, its
// described albums generated; the artwork base is a name only (no image is
// fetched in tests).
inline nlohmann::ordered_json resourcePageCatalogue() {
    // The fixtures are read from the source tree, so LIRVA_SOURCE_ROOT has to be set in the test's
    // environment.
    const QString root = QString::fromLocal8Bit(qgetenv("LIRVA_SOURCE_ROOT"));
    const auto read = [&root](const char *path) {
        QFile file(root + QStringLiteral("/tests/support/fake_services/fixtures/") +
                   QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly)) {
            return nlohmann::ordered_json::object();
        }
        QByteArray text = file.readAll();
        // The placeholder is replaced in the raw text before parsing, so it is filled in wherever
        // it stands, however deeply nested.
        text.replace("{artwork}", "test://artwork");
        return nlohmann::ordered_json::parse(text.toStdString());
    };
    nlohmann::ordered_json catalogue = read("music_catalog.json");
    const nlohmann::ordered_json extra = read("catalog/artist.json");
    for (const auto &[key, value] : extra.items()) {
        for (const auto &item : value) {
            // Appending keeps the base entries first. An id present in both files stays twice, and
            // resourcePageFind then returns the base one.
            catalogue[key].push_back(item);
        }
    }
    // Expansion comes after the merge so that albums described in the artist additions are
    // generated too.
    test::fakeExpandGeneratedAlbums(catalogue);
    return catalogue;
}

// The pointer leads into the given list, so it holds only while that list lives unchanged. An
// entry without an id compares as an empty string; no match gives nullptr.
inline const nlohmann::ordered_json *resourcePageFind(const nlohmann::ordered_json &list,
                                                      const std::string &id) {
    for (const auto &item : list) {
        if (item.value("id", std::string()) == id) {
            return &item;
        }
    }
    return nullptr;
}

// Ratings go nowhere; the rows show what the songs carry.
class ResourcePageSongs final : public catalogue::SongAccess {
public:
    QCoro::Task<apple::SongPtr> refreshSongByCacheAsync(apple::SongPtr song) override {
        // The same pointer goes straight back, so a refresh leaves the song as the fixture
        // described it.
        co_return song;
    }
    void fillSong(const apple::SongPtr &, const apple::SongPtr &) override {}
    void fillCachedSong(const apple::SongPtr &,
                        const QHash<QString, catalogue::IsrcSong> &) override {}
    QCoro::Task<void> setLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> setDisLikeAsync(QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> deleteRatingAsync(QString, std::optional<QString>) override { co_return; }
};

// Every song plays; nothing plays yet.
class ResourcePageHost final : public components::song::SongCardHost {
public:
    using SongCardHost::SongCardHost;
    [[nodiscard]] bool hasCurrentPlay() const override { return false; }
    [[nodiscard]] apple::SongPtr currentSong() const override { return {}; }
    [[nodiscard]] services::common::PlayerStateType playerState() const override {
        return services::common::PlayerStateType::stop;
    }
    void setCurrentSongRating(int) override {}
    void dislikeCurrentSong(const apple::SongPtr &) override {}
    void openNowPlaying() override {}
    void logSongTap(const std::optional<QString> &) override {}
    void showRatingHint(const apple::SongPtr &, int) override {}
    void setArtistRating(const apple::SongPtr &, int) override {}
    [[nodiscard]] bool isPlayable(const apple::Song &) const override { return true; }
};

// Row artwork drawn at once: a gradient of the artwork's key.
inline components::song::SongArtworkLoad resourcePageRowArtwork() {
    return [](QString url, int edge) -> QCoro::Task<QImage> {
        QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // The remainder keeps the hue within 0 to 359, and equal urls give equal tones, so
        // pictures can be compared between rows.
        const QColor tone = QColor::fromHsv(int(qHash(url) % 360), 120, 200);
        QLinearGradient gradient(0, 0, edge, edge);
        gradient.setColorAt(0, tone.lighter(130));
        gradient.setColorAt(1, tone.darker(140));
        painter.fillRect(image.rect(), gradient);
        co_return image;
    };
}

} // namespace lirva::app::screens
