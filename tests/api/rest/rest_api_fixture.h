#pragma once

#include "api/rest/api_client.h"
#include "api/rest/public_share_api.h"
#include "api/rest/relationship_invites_api.h"
#include "api/rest/relationships_api.h"
#include "api/rest/share_link_api.h"
#include "tests/support/loopback_https_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::api::rest {

// The four API classes around one client, as their users build them.
struct RestApiSet {
    ShareLinkApi share;
    RelationshipsApi relationships;
    RelationshipInvitesApi invites;
    PublicShareApi publicShare;

    explicit RestApiSet(const std::shared_ptr<ApiClient> &client)
        : share(client), relationships(client), invites(client), publicShare(client) {}
};

// A loopback product backend and a client signed in with the token "tok"
// (the token source counts how often it was asked).
class RestApiFixture : public ::testing::Test {
protected:
    RestApiFixture();

    [[nodiscard]] std::shared_ptr<ApiClient> clientWithToken(HttpBearerAuth::TokenSource source);
    [[nodiscard]] RestApiSet apis() const { return RestApiSet(m_client); }
    // The only request the server read.
    [[nodiscard]] const test::ScriptedRequest &onlyRequest() const;

    test::LoopbackHttpsServer m_server;
    std::shared_ptr<int> m_tokenAsked = std::make_shared<int>(0);
    std::shared_ptr<ApiClient> m_client;
};

template <class T>
QString restApiSummary(const std::optional<T> &result) {
    return result ? QStringLiteral("model") : QStringLiteral("none");
}

template <class T>
QString restApiSummary(const std::optional<std::vector<T>> &result) {
    return result ? QStringLiteral("list:%1").arg(result->size()) : QStringLiteral("none");
}

} // namespace lirva::api::rest
