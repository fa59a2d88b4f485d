#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// Body of creating a shared custom playlist from ISRCs, in playlist order.
struct CreateCustomPlaylistRequest {
    QString name;
    QString storeFront;
    QStringList songIsrcs;

    LIRVA_API_MODEL(CreateCustomPlaylistRequest);
    static constexpr auto fields() {
        return std::tuple{field("name", &CreateCustomPlaylistRequest::name),
                          field("storeFront", &CreateCustomPlaylistRequest::storeFront),
                          field("songIsrcs", &CreateCustomPlaylistRequest::songIsrcs)};
    }
};

} // namespace lirva::api::models
