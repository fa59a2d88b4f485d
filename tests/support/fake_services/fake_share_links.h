#pragma once

#include "tests/support/fake_services/fake_http_host.h"

#include <optional>

namespace lirva::test {

// The backend's "playlists/link/create/true|false" (`rest` is the path below
// "api/"): the share id of the user's liked or disliked list, as a JSON text.
[[nodiscard]] std::optional<FakeHttpReply> fakeRatedListShare(const QString &rest);

} // namespace lirva::test
