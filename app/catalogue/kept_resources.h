#pragma once

#include "app/apple/song/song.h"

#include <QtCore/QString>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace lirva::app::catalogue {

// A kept album or playlist as a caller gets it: its songs are objects of its
// own, since a page fills and rates the songs it shows and must not change
// what is kept for the next visit.
template <typename Resource>
[[nodiscard]] Resource withOwnSongs(const Resource &kept) {
    Resource copy = kept;
    if (!kept.relationships || !kept.relationships->tracks || !kept.relationships->tracks->data) {
        return copy;
    }
    using Relationships = std::remove_cvref_t<decltype(*kept.relationships)>;
    auto relationships = std::make_shared<Relationships>(*kept.relationships);
    for (apple::SongPtr &song : *relationships->tracks->data) {
        if (song) {
            song = std::make_shared<apple::Song>(*song);
        }
    }
    copy.relationships = std::move(relationships);
    return copy;
}

// The last `Count` resources a repository read or stored, kept parsed under
// their row's key (most recent first), so that opening one again does not
// parse its songs once more. Each stands for its stored row: the repository
// forgets it when the row goes.
template <typename Resource, std::size_t Count>
class KeptResources {
public:
    void keep(const QString &key, const Resource &resource) {
        forget(key);
        m_kept.insert(m_kept.begin(), {key, withOwnSongs(resource)});
        if (m_kept.size() > Count) {
            m_kept.pop_back();
        }
    }

    void forget(const QString &key) {
        std::erase_if(m_kept, [&key](const auto &entry) { return entry.first == key; });
    }

    // The resource kept under `key`, with songs of its own; none when none is.
    [[nodiscard]] std::optional<Resource> find(const QString &key) const {
        const auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                                       [&key](const auto &entry) { return entry.first == key; });
        if (kept == m_kept.end()) {
            return std::nullopt;
        }
        return withOwnSongs(kept->second);
    }

private:
    std::vector<std::pair<QString, Resource>> m_kept;
};

} // namespace lirva::app::catalogue
