/*
 * Gives the pipeline tests a service that runs the real client against two loopback HTTPS servers,
 * with a virtual clock, a recording logger and credential sources that count their calls. A test
 * fills a PipelineRequestDef, wraps it in one of the request classes and passes it to the service
 * from makeService(). Failures are fetched with pipelineFailureOf, which runs the task and hands
 * back the typed exception. The service uses the fixture's scheduler, logger and credentials, so
 * it must not outlive the fixture.
 */
#pragma once

#include "app/services/network/https/base_https_service.h"
#include "app/services/network/https/error_interceptors.h"
#include "app/services/network/https/http_client_builder.h"
#include "app/services/network/https/response_cache_store.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/recording_logger.h"
#include "tests/support/run_task.h"
#include "utils/shared_completion.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::services::network {

using PipelineRecordingLogger = ::lirva::test::RecordingLogger;

// The defaults describe a GET that wants an anonymous token, may be answered from the store and is
// not resent.
struct PipelineRequestDef {
    QUrl uri;
    HttpsMethod method = HttpsMethod::get;
    RequestBody data;
    bool authorized = false;
    // True by default, so a plain request carries the token once the service has credentials. A
    // test for a bare request has to turn it off.
    bool anonymous = true;
    int retries = 0;
    bool refresh = false;
    QString className = QStringLiteral("PipelineTestRequest");
};

// A request whose result is the reply's JSON object as it is.
class PipelineJsonRequest : public HttpsRequest<utils::Json> {
public:
    explicit PipelineJsonRequest(PipelineRequestDef def) : m_def(std::move(def)) {}
    [[nodiscard]] QString className() const override { return m_def.className; }
    [[nodiscard]] QUrl uri() const override { return m_def.uri; }
    [[nodiscard]] HttpsMethod method() const override { return m_def.method; }
    [[nodiscard]] RequestBody data() const override { return m_def.data; }
    [[nodiscard]] bool authorized() const override { return m_def.authorized; }
    [[nodiscard]] bool anonymousTokenRequired() const override { return m_def.anonymous; }
    [[nodiscard]] int retries() const override { return m_def.retries; }
    [[nodiscard]] bool refresh() const override { return m_def.refresh; }
    [[nodiscard]] Transform transform() const override {
        return [](const utils::Json &map) { return map; };
    }

private:
    PipelineRequestDef m_def;
};

// The same, but an absent result is allowed.
class PipelineOptionalRequest : public HttpsRequest<std::optional<utils::Json>> {
public:
    // Only the class name, address and method of the definition are used here. Its body,
    // credential flags, retries and refresh have no effect, so a test that needs those must use
    // PipelineJsonRequest.
    explicit PipelineOptionalRequest(PipelineRequestDef def) : m_def(std::move(def)) {}
    [[nodiscard]] QString className() const override { return m_def.className; }
    [[nodiscard]] QUrl uri() const override { return m_def.uri; }
    [[nodiscard]] HttpsMethod method() const override { return m_def.method; }
    [[nodiscard]] bool authorized() const override { return false; }
    [[nodiscard]] int retries() const override { return 0; }
    [[nodiscard]] Transform transform() const override {
        return [](const utils::Json &map) { return std::optional<utils::Json>(map); };
    }

private:
    PipelineRequestDef m_def;
};

// Credential sources that count their calls.
struct PipelineCredentials {
    int anonymousCalls = 0;
    int authorizedCalls = 0;
    std::optional<QString> anonymousToken = QStringLiteral("anon-secret-token");
    QString authorizedToken = QStringLiteral("user-secret-token");
    // When set, the anonymous token comes only once the test completes it (a
    // token still being fetched).
    std::optional<utils::SharedCompletion<bool>> anonymousGate;

    // The closure keeps a pointer to this object, so the object must outlive every client built
    // with it.
    HeadersSource anonymous() {
        return [this]() -> QCoro::Task<std::optional<HttpHeaders>> {
            // The closure goes with its client, which may go during the
            // wait: past it only the frame's own copy is read.
            PipelineCredentials *const credentials = this;
            // Counted before the gate, so a test can tell that the token was asked for while the
            // answer is still held back.
            ++credentials->anonymousCalls;
            if (credentials->anonymousGate) {
                // The local copy keeps the gate usable during the wait even if the test resets the
                // member.
                const utils::SharedCompletion<bool> gate = *credentials->anonymousGate;
                (void)co_await gate.waitAsync();
            }
            // Looked at only after the wait, so a token that was changed or removed in the
            // meantime is the one that counts.
            if (!credentials->anonymousToken) {
                co_return std::nullopt;
            }
            co_return BearerInterceptor::getToken(*credentials->anonymousToken);
        };
    }
    // Nothing is awaited in this source, so the closure's members can be read directly. A wait
    // added here would need the same local copy of the pointer as in anonymous().
    HeadersSource authorized() {
        return [this]() -> QCoro::Task<std::optional<HttpHeaders>> {
            ++authorizedCalls;
            HttpHeaders headers = BearerInterceptor::getToken(authorizedToken);
            headers.set(QStringLiteral("Music-User-Token"), QStringLiteral("music-user-secret"));
            co_return headers;
        };
    }
};

class PipelineFixture : public ::testing::Test {
protected:
    // The second address makes the two servers different hosts to the client, and not just
    // different ports, which the redirect and version header tests depend on.
    PipelineFixture() : otherHost(QHostAddress(QStringLiteral("127.0.0.2"))) {}

    // Every call makes a new client with its own empty store, so replies cached by one service are
    // not seen by the next. The flag decides whether the client gets both credential sources or
    // none.
    std::unique_ptr<BaseHttpsService> makeService(bool withCredentials = false) {
        ClientEnvironment environment;
        // Timeouts, back-off and cache age follow this clock, which moves when a test advances it.
        environment.scheduler = &scheduler;
        environment.settings.sslConfiguration =
            test::TestCertificate::instance().clientConfiguration();
        // The music service's API host stands in as 127.0.0.1; the product
        // backend as 127.0.0.2.
        environment.musicApiHost = QStringLiteral("127.0.0.1");
        // The headers are tied to the second server's base address, so requests to the first one
        // go without them.
        environment.versionHeaders =
            AppVersionHeaders{otherHost.baseUrl().toString(), QStringLiteral("7.1.3477+1142"),
                              QStringLiteral("1142")};
        CacheOptions cache;
        cache.store = std::make_shared<ResponseCacheStore>();
        std::vector<std::unique_ptr<BaseErrorInterceptor>> errors;
        errors.push_back(std::make_unique<CatalogAppleErrorInterceptor>(
            std::make_shared<const HttpsExceptionParser>(&logger)));
        std::unique_ptr<HttpClient> client =
            withCredentials
                ? HttpClientBuilder(logger).build(environment, cache, std::move(errors),
                                                  credentials.anonymous(), credentials.authorized())
                : HttpClientBuilder(logger).build(environment, cache, std::move(errors));
        return std::make_unique<BaseHttpsService>(nullptr, std::move(client),
                                                  QStringLiteral("PipelineTest"), logger);
    }

    // Always addresses the first server, the one that plays the music service. Requests to the
    // other host need a definition filled in by hand.
    std::shared_ptr<const PipelineJsonRequest> get(const QString &path, int retries = 0) {
        PipelineRequestDef def;
        def.uri = server.url(path);
        def.retries = retries;
        return std::make_shared<const PipelineJsonRequest>(def);
    }

    // Lets the loop run until `condition` holds (real sockets need real turns).
    void pumpUntil(const std::function<bool()> &condition) {
        // A fatal assertion needs a void function and leaves only this helper, so the calling test
        // carries on after a wait that failed.
        ASSERT_TRUE(test::pumpUntil(condition));
    }

    utils::VirtualScheduler scheduler;
    PipelineRecordingLogger logger;
    PipelineCredentials credentials;
    test::LoopbackHttpsServer server;
    test::LoopbackHttpsServer otherHost;
};

// The failure a task ended with, as the given type; fails the test otherwise.
template <typename E, typename T>
E pipelineFailureOf(QCoro::Task<T> task) {
    try {
        (void)test::runTask(std::move(task));
    } catch (const E &error) {
        // Returned by value, so the type must be copyable. An exception derived from it is caught
        // too, but only the part belonging to the named type is kept.
        return error;
    } catch (const std::exception &other) {
        // The failure is recorded with its text and thrown on, which ends the test, as there is no
        // value of the wanted type to return.
        ADD_FAILURE() << "unexpected failure: " << other.what();
        throw;
    }
    // Reached only when the task succeeded. The throw below stands in for the return value that
    // does not exist.
    ADD_FAILURE() << "the task did not fail";
    throw std::runtime_error("no failure");
}

} // namespace lirva::app::services::network
