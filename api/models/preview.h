/*
 * Pairs a clip's url with optional artwork; MusicVideoAttributes keeps a vector of these under
 * previews.
 */
#pragma once

#include "api/models/artwork.h"
#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// A song's preview clip.
struct Preview {
    std::optional<Artwork> artwork;
    std::optional<QString> url;

    LIRVA_API_MODEL(Preview);
    static constexpr auto fields() {
        return std::tuple{field("artwork", &Preview::artwork), field("url", &Preview::url)};
    }
};

} // namespace lirva::api::models
