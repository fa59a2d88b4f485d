#pragma once

#include "app/apple/common/resource_json.h"
#include "app/catalogue/read_context.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

namespace lirva::app::catalogue {

// The genre names of the songs a read on the cache's thread meets, each once
// in the order first met. The app's sink lives on the UI thread and goes
// when the app tears its services down, which may be while the read is still
// on the cache's thread: the read only collects the names, and the UI thread
// hands them to whatever sink there is once the resource is back.
class CollectedGenreNames final : public apple::GenreNameSink {
public:
    void add(const QStringList &names) override {
        for (const QString &name : names) {
            if (!m_seen.contains(name)) {
                m_seen.insert(name);
                m_names.push_back(name);
            }
        }
    }
    [[nodiscard]] QStringList take() { return std::move(m_names); }

private:
    QSet<QString> m_seen;
    QStringList m_names;
};

// What the cache's thread makes of a stored row: the resource, and the genre
// names its songs named.
template <typename Resource>
struct StoredWithGenres {
    std::optional<Resource> resource;
    QStringList genreNames;

    // On the UI thread, once the read is back: the names go to whatever sink
    // the app has now, and the resource to the caller.
    [[nodiscard]] std::optional<Resource> deliverGenres() && {
        if (!genreNames.isEmpty()) {
            if (apple::GenreNameSink *sink = apple::GenreNameSink::app()) {
                sink->add(genreNames);
            }
        }
        return std::move(resource);
    }
};

// The decoder a stored row is read with in the cache's own job: the resource
// is built there by `fromMap(map, context)`, collecting its songs' genre names
// (only while the app has a sink to give them to); it touches nothing of the
// UI thread's. Keep the decoder in a named local: g++ 12 destroys a lambda
// built inside a co_await expression twice.
template <typename Resource, typename FromMap>
[[nodiscard]] auto genreCollectingDecoder(QString storeFront, FromMap fromMap) {
    const bool collect = apple::GenreNameSink::app() != nullptr;
    return [storeFront = std::move(storeFront), collect, fromMap](const apple::Json &map) {
        CollectedGenreNames genres;
        apple::ReadContext context = storeFrontReadContext(storeFront);
        context.genres = collect ? &genres : nullptr;
        StoredWithGenres<Resource> result{fromMap(map, context), {}};
        result.genreNames = genres.take();
        return result;
    };
}

} // namespace lirva::app::catalogue
