/*
 * Builds the HTTPS client that the REST tests use, pointed at the fixture's own loopback server
 * and trusting its test certificate. The constructor signs one in with a counted token, and
 * onlyRequest reads back what the server received.
 */
#include "tests/api/rest/rest_api_fixture.h"

namespace lirva::api::rest {

RestApiFixture::RestApiFixture() {
    const std::shared_ptr<int> asked = m_tokenAsked;
    m_client = clientWithToken(std::function<QString()>([asked]() {
        ++*asked;
        return QStringLiteral("tok");
    }));
}

std::shared_ptr<ApiClient> RestApiFixture::clientWithToken(HttpBearerAuth::TokenSource source) {
    ApiClientOptions options;
    options.sslConfiguration = test::TestCertificate::instance().clientConfiguration();
    QString base = m_server.baseUrl().toString();
    // Operation paths begin with a slash, so a base ending in one would send "//api/share/clock".
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return ApiClient::create(HttpBearerAuth(std::move(source)), base, options);
}

const test::ScriptedRequest &RestApiFixture::onlyRequest() const {
    EXPECT_EQ(m_server.requests().size(), 1U);
    return m_server.requests().back();
}

} // namespace lirva::api::rest
