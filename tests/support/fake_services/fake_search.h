#pragma once

#include <QtCore/QString>
#include <QtCore/QUrlQuery>

#include <nlohmann/json.hpp>

#include <optional>

namespace lirva::test {

// The catalogue search of the fake music service: items of the asked
// "types" whose name (or artist name) contains the term, case ignored, in
// pages of "limit" (at most 25) from "offset", with a next link while more
// remain; a kind without a match is left out, as the service does. The
// term "fail" answers nothing: the caller turns none into a server error.
[[nodiscard]] std::optional<nlohmann::ordered_json>
fakeSearch(const nlohmann::ordered_json &catalog, const QString &storefront,
           const QUrlQuery &query);

} // namespace lirva::test
