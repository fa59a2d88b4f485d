#pragma once

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <optional>

namespace lirva::app::components::song {

// Loads the picture of a URL decoded at an exact pixel edge. Throws when it
// cannot (the row then shows its placeholder).
using SongArtworkLoad = std::function<QCoro::Task<QImage>(QString url, int pixelEdge)>;

// The pictures of painted song rows: catalogue artwork loaded through the
// kit's image loader at the exact pixel edge of the row's device, with its
// corners rounded off the UI thread, and the app's own pictures decoded once
// per size. At most a few loads run at once; the rows asked for last go
// first, and a request nobody repeats falls out of a short queue, so a fast
// scroll does not queue up the whole list. Loaded pictures stay in a memory
// budget, the least recently used going first.
class SongRowArtwork final : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxLoads = 6;
    static constexpr int kMaxQueued = 48;
    static constexpr int kBudgetKiB = 24 * 1024;

    enum class State {
        loading,
        ready,
        failed
    };
    struct Lookup {
        State state = State::loading;
        QImage image;
    };

    // Without `load`, the app's shared image loader.
    explicit SongRowArtwork(SongArtworkLoad load = {}, QObject *parent = nullptr);
    ~SongRowArtwork() override;

    // The artwork of `urlTemplate` for a square of `edge` logical pixels at
    // `ratio`, its corners rounded by `radius`; asks for it when it is not at
    // hand.
    [[nodiscard]] Lookup artwork(const QString &urlTemplate, int edge, qreal ratio, qreal radius);
    // The app's own pictures a row shows.
    enum class Picture : quint8 {
        splash,
        loading
    };
    // One of the app's pictures, decoded to cover the square, tinted when
    // asked and rounded; kept per size.
    [[nodiscard]] QImage picture(Picture asset, std::optional<QColor> tint, int edge, qreal ratio,
                                 qreal radius);
    // Artwork that failed is asked for again the next time it is painted.
    void forgetFailures();

    [[nodiscard]] int loadsRunning() const { return running_; }
    [[nodiscard]] int loadsQueued() const { return static_cast<int>(queue_.size()); }

signals:
    // A picture arrived or failed: the rows that show it paint again.
    void changed();

private:
    // Artwork is kept by its URL template and pixel edge: the address
    // itself is made only to load it.
    struct Key {
        QString urlTemplate;
        int pixels = 0;
        bool operator==(const Key &other) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) {
        return qHashMulti(seed, key.urlTemplate, key.pixels);
    }
    struct Request {
        Key key;
        QString url;
        qreal radius = 0;
    };

    void pump();
    QCoro::Task<void> loadAsync(Request request);

    SongArtworkLoad load_;
    QCache<Key, QImage> ready_;
    QSet<Key> failed_;
    QSet<Key> wanted_;
    std::deque<Request> queue_;
    int running_ = 0;
    QHash<quint64, QImage> pictures_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// `image` with its corners cut to `radius` device pixels (transparent).
[[nodiscard]] QImage songRowRounded(const QImage &image, qreal radius);

} // namespace lirva::app::components::song
