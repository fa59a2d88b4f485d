#pragma once

#include "tests/support/fake_services/fake_http_host.h"

#include <optional>

namespace lirva::test {

// The streaming service's user authorisation as the app meets it.
struct FakeStreamingAccount {
    // The client id the configuration names for the authorisation page.
    static constexpr auto kClientId = "fake-streaming-client";
    // The one code the authorisation page hands out and the backend takes.
    static constexpr auto kCode = "fake-streaming-code";
    static constexpr auto kUserToken = "fake-streaming-user";
};

// The accounts host's "/authorize": with the configured client id, a code
// response type and an app redirect address ("lirvaapp:" only) it sends the
// browser straight back with the code and the state it was given, as a user
// who agrees at once; anything else is refused with 400.
[[nodiscard]] std::optional<FakeHttpReply> fakeStreamingAuthorize(const FakeHttpRequest &request);

// The backend's "spotify/exchange" and "spotify/refresh" (`rest` is the path
// below "api/"): the code of the page above gives a user token (an hour,
// with a refresh token); any other code, or no state, is refused with 400.
[[nodiscard]] std::optional<FakeHttpReply> fakeStreamingTokens(const FakeHttpRequest &request,
                                                               const QString &rest);

} // namespace lirva::test
