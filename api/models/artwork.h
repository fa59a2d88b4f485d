/*
 * Describes an image by its addresses, size and colours, with no image data, and maps each
 * optional member to its JSON key.
 */
#pragma once

#include "api/models/model_codec.h"

#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace lirva::api::models {

// An image description; colours and addresses stay the texts received.
struct Artwork {
    std::optional<QString> bgColor;
    // Declared before width, so code that fills the members by position must give the height
    // first. Either size can be unset, so test both before working out an aspect ratio.
    std::optional<qint64> height;
    std::optional<qint64> width;
    std::optional<QString> textColor1;
    std::optional<QString> textColor2;
    std::optional<QString> textColor3;
    std::optional<QString> textColor4;
    // Held apart from urlShare under its own key; neither stands in for the other in this struct.
    std::optional<QString> url;
    std::optional<QString> urlShare;

    LIRVA_API_MODEL(Artwork);
    static constexpr auto fields() {
        return std::tuple{
            field("bgColor", &Artwork::bgColor),       field("height", &Artwork::height),
            field("width", &Artwork::width),           field("textColor1", &Artwork::textColor1),
            field("textColor2", &Artwork::textColor2), field("textColor3", &Artwork::textColor3),
            field("textColor4", &Artwork::textColor4), field("url", &Artwork::url),
            field("urlShare", &Artwork::urlShare)};
    }
};

} // namespace lirva::api::models
