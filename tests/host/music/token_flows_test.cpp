/*
 * Runs TokenFlows against a fake authorisation, fake cloud service controllers and a virtual
 * clock, then checks the login result, the user token, the posted results and the requests made.
 * fetchUserToken returns before its flow has finished; the flow takes a new controller and asks it
 * for capabilities, a user token and a storefront. Answers normally arrive on pool threads, so a
 * test has to settle the fixture before it reads an outcome. The authorisation and its controllers
 * share one record, which lets a test count requests and answer a held one after its flow was
 * replaced. Time-outs are reached by advancing the virtual clock.
 */
#include "host/music/token_flows.h"
#include "host/platform/player_error.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace lirva::host::music::test {
namespace {

using platform::AuthorizationStatus;
using platform::CloudServiceController;
using platform::CloudServiceReply;
using toolkit::Value;

// How the fake controller answers the capability and token requests.
enum class TokenFlowsMode {
    Success,             // catalogue playback, a token, a storefront
    NoCatalogCapability, // capabilities without catalogue playback
    CapabilityError,     // the capability request fails
    TokenError,          // the token request fails
    Neither,             // the token completion carries neither token nor error
    NeverCompletes,      // the token completion never comes
    Held,                // the token completion waits for the test
};

struct TokenFlowsRecord {
    // Completions given to the pool that have not finished yet; settle waits for zero. It is
    // atomic because pool threads lower it while the test thread reads it.
    std::atomic<int> pending{0};
    std::atomic<int> capabilityRequests{0};
    std::atomic<int> tokenRequests{0};
    QStringList developerTokens;
    // Filled in Held mode only. It is kept here and not in the controller, so the test can call it
    // after a newer flow has taken over.
    CloudServiceController::Completion<QString> heldToken;
};

// Completes on a pool thread, as a platform controller may.
class TokenFlowsFakeController final : public CloudServiceController {
public:
    TokenFlowsFakeController(TokenFlowsMode mode, std::shared_ptr<TokenFlowsRecord> record,
                             QString token, bool onWorker)
        : m_mode(mode)
        , m_record(std::move(record))
        , m_token(std::move(token))
        , m_onWorker(onWorker) {}

    void requestCapabilities(Completion<quint64> completion) override {
        ++m_record->capabilityRequests;
        CloudServiceReply<quint64> reply;
        if (m_mode == TokenFlowsMode::CapabilityError) {
            reply.error = platform::PlayerError(QStringLiteral("TestDomain"), 5,
                                                QStringLiteral("No network"));
        } else {
            // The two values differ only in the lowest bit (257 = 256 + 1). Since 256 must end in
            // the capability error, a flow cannot take just any nonzero value as permission.
            reply.value = m_mode == TokenFlowsMode::NoCatalogCapability ? 256 : 257;
        }
        deliver([completion, reply]() { completion(reply); });
    }

    void requestUserToken(QString developerToken, Completion<QString> completion) override {
        ++m_record->tokenRequests;
        // Recorded before the mode is looked at, so a request that is never answered still counts.
        m_record->developerTokens << developerToken;
        CloudServiceReply<QString> reply;
        switch (m_mode) {
        case TokenFlowsMode::NeverCompletes:
            // The pending count is not raised, so settle does not wait for an answer that will not
            // come.
            return;
        case TokenFlowsMode::Held:
            // Also leaves the pending count alone; a test that calls the held completion from the
            // pool has to raise and lower it itself.
            m_record->heldToken = completion;
            return;
        case TokenFlowsMode::TokenError:
            reply.error = platform::PlayerError(QStringLiteral("TestDomain"), 9,
                                                QStringLiteral("Denied by test"));
            break;
        // Sends the reply as it was made, with neither value nor error.
        case TokenFlowsMode::Neither:
            break;
        // Success ends here. The two capability modes would too if a flow asked for a token in
        // spite of them, and the table expects no user token for those.
        default:
            reply.value = m_token;
        }
        deliver([completion, reply]() { completion(reply); });
    }

    void requestStorefrontCountryCode(Completion<QString> completion) override {
        CloudServiceReply<QString> reply;
        reply.value = QStringLiteral("us");
        deliver([completion, reply]() { completion(reply); });
    }

private:
    // Without a worker the completion runs inside the request, before the request has returned to
    // the flow. With one it runs later on a pool thread.
    void deliver(std::function<void()> fn) {
        if (!m_onWorker) {
            fn();
            return;
        }
        // Raised before the job starts; otherwise settle could read zero while the job was still
        // waiting for a thread.
        ++m_record->pending;
        // The job holds the record and not the controller, so it can still lower the count if the
        // controller is gone by then.
        QThreadPool::globalInstance()->start([fn, record = m_record]() {
            fn();
            // Lowered only after the completion has returned, so a count of zero means that
            // whatever it posted to the main thread is already queued.
            --record->pending;
        });
    }

    TokenFlowsMode m_mode;
    std::shared_ptr<TokenFlowsRecord> m_record;
    QString m_token;
    bool m_onWorker;
};

class TokenFlowsFakeAuthorization final : public platform::MusicAuthorization {
public:
    [[nodiscard]] AuthorizationStatus status() const override { return current; }
    [[nodiscard]] QCoro::Task<AuthorizationStatus> requestAsync() override {
        ++requests;
        // The status changes along with the answer, so a flow that reads it again after asking
        // sees the same decision.
        current = afterRequest;
        co_return afterRequest;
    }
    [[nodiscard]] QCoro::Task<bool> canPlayCatalogContentAsync() override { co_return true; }
    [[nodiscard]] QCoro::Task<QString> userTokenAsync(QString) override {
        // The flows get their token from a controller; one that came here would meet this error.
        // The co_return below is never reached but makes the function a coroutine, so the
        // exception travels in the task instead of leaving the call directly.
        throw platform::PlayerError(QStringLiteral("TestDomain"), 1, QStringLiteral("unused"));
        co_return QString();
    }
    [[nodiscard]] std::shared_ptr<CloudServiceController> createCloudServiceController() override {
        ++controllersMade;
        // Queued modes are used up first. With {Held, Success} the first controller holds its
        // token answer, the second succeeds, and later ones follow `mode`.
        const TokenFlowsMode current = modes.isEmpty() ? mode : modes.takeFirst();
        // The count was raised just above, so the first controller gives "user-token-1" and the
        // second "user-token-2". The number shows which flow a token came from.
        const QString token = QStringLiteral("user-token-%1").arg(controllersMade);
        return std::make_shared<TokenFlowsFakeController>(current, record, token, onWorker);
    }

    AuthorizationStatus current = AuthorizationStatus::Authorized;
    AuthorizationStatus afterRequest = AuthorizationStatus::Authorized;
    TokenFlowsMode mode = TokenFlowsMode::Success;
    // Modes of the next controllers, in order; then `mode`.
    QList<TokenFlowsMode> modes;
    bool onWorker = true;
    int requests = 0;
    int controllersMade = 0;
    std::shared_ptr<TokenFlowsRecord> record = std::make_shared<TokenFlowsRecord>();
};

// Token flows on a fake authorisation, a virtual clock and a bundle with the
// usage description.
struct TokenFlowsFixture {
    TokenFlowsFixture() {
        bundle.setValue(QStringLiteral("NSAppleMusicUsageDescription"),
                        QStringLiteral("Plays your music."));
        flows = std::make_unique<TokenFlows>(authorization, bundle, scheduler,
                                             [this]() { ++observationStarts; });
        // The lambda captures the fixture's address, so a fixture must stay where it was made.
        QObject::connect(flows.get(), &TokenFlows::loginResultPosted, flows.get(),
                         [this](const Value &result) { posted.push_back(result); });
    }

    // Lets every worker completion cross to the main thread and the flow
    // run on, until nothing is outstanding.
    void settle() {
        // One pass is not enough, because an answer can lead the flow to its next request. A full
        // flow makes three, for capabilities, token and storefront, so eight rounds leave room for
        // the steps between them.
        for (int round = 0; round < 8; ++round) {
            EXPECT_TRUE(lirva::test::pumpUntil(
                [this]() { return authorization.record->pending.load() == 0; }));
            QCoreApplication::sendPostedEvents();
            // Runs what is due without using up virtual time: the time-out test settles first and
            // still counts its full sixty seconds afterwards.
            scheduler.runPending();
        }
    }

    std::optional<QString> fetch(std::optional<QString> developer, bool interactive) {
        // Taken before settling, so it is what the call itself returned and not the later outcome.
        auto answer = flows->fetchUserToken(std::move(developer), interactive);
        settle();
        return answer;
    }

    utils::VirtualScheduler scheduler;
    TokenFlowsFakeAuthorization authorization;
    platform::BundleInfo bundle;
    std::unique_ptr<TokenFlows> flows;
    std::vector<Value> posted;
    int observationStarts = 0;
};

// Builds the result expected for a failed request. For "No network", "TestDomain" and 5, both
// description entries read: Error Domain=TestDomain Code=5 "No network".
Value errorResult(const char *description, const char *domain, int code) {
    Value result = Value::object();
    result["error"] = description;
    result["error.localizedDescription"] = description;
    const std::string full = std::string("Error Domain=") + domain +
                             " Code=" + std::to_string(code) + " \"" + description + "\"";
    result["error.description"] = full;
    result["error.debugDescription"] = full;
    result["error.code"] = code;
    return result;
}

struct TokenFlowsCase {
    const char *name;
    bool interactive;
    AuthorizationStatus status;
    // What a request for authorisation would answer. The silent refusals set it to Authorized, so
    // a silent flow that wrongly asked would not end in the expected refusal.
    AuthorizationStatus afterRequest;
    TokenFlowsMode mode;
    bool withDeveloper;
    Value loginRes;
    // When true, the token must be "user-token-1", since each case has a fresh fixture and its
    // first controller is number 1.
    bool tokenIssued;
    // How often loginResultPosted is emitted.
    int posts;
    int authorizationRequests;
};

// A hex escape goes on for as long as hex digits follow; the letter t after the last one ends it,
// so the literal needs no split there.
const char *const kCapabilityText =
    "The operation couldn\xe2\x80\x99t be completed. (SKErrorDomain error 7.)";

Value issued() {
    return Value{{"user_token", "user-token-1"}, {"dev_token", "dev"}};
}

class TokenFlowsTable : public ::testing::TestWithParam<TokenFlowsCase> {};

TEST_P(TokenFlowsTable, LeavesTheSpecifiedResult) {
    const TokenFlowsCase &c = GetParam();
    TokenFlowsFixture fixture;
    fixture.authorization.current = c.status;
    fixture.authorization.afterRequest = c.afterRequest;
    fixture.authorization.mode = c.mode;
    const auto answer = fixture.fetch(
        c.withDeveloper ? std::optional<QString>(QStringLiteral("dev")) : std::nullopt,
        c.interactive);

    // The call itself never has the token: the flow runs on.
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(fixture.flows->loginResult(), c.loginRes) << fixture.flows->loginResult().dump();
    EXPECT_EQ(fixture.flows->userToken(),
              c.tokenIssued ? std::optional<QString>(QStringLiteral("user-token-1"))
                            : std::nullopt);
    ASSERT_EQ(static_cast<int>(fixture.posted.size()), c.posts);
    for (const Value &result : fixture.posted) {
        // The flows keep the tokens in loginResult but must leave them out of what they post, so
        // every posted result is searched for both keys.
        EXPECT_FALSE(result.contains("user_token")) << "a posted result carries a token";
        EXPECT_FALSE(result.contains("dev_token")) << "a posted result carries a token";
    }
    EXPECT_EQ(fixture.authorization.requests, c.authorizationRequests);
    // An interactive flow starts observation once, even if it is refused or fails later; a silent
    // flow does not start it.
    EXPECT_EQ(fixture.observationStarts, c.interactive ? 1 : 0);
    if (c.tokenIssued) {
        EXPECT_EQ(fixture.flows->storefrontCountryCode(), QStringLiteral("us"));
        // Comparing the whole list also shows that the flow asked for a token only once.
        EXPECT_EQ(fixture.authorization.record->developerTokens,
                  QStringList{QStringLiteral("dev")});
    }
}

using S = AuthorizationStatus;
using M = TokenFlowsMode;

// A success or a reported service error posts once. A refused authorisation, a missing developer
// token or a reply with neither token nor error posts nothing, and the last two leave an empty
// result. Only an interactive flow that starts at NotDetermined asks for authorisation:
// "interactiveDenied" asks once, gets Denied and ends with that error. An unknown status gives a
// different text in the two kinds of flow.
const TokenFlowsCase kTokenFlowsCases[] = {
    {"interactiveSuccess", true, S::Authorized, S::Authorized, M::Success, true, issued(), true, 1,
     0},
    {"silentSuccess", false, S::Authorized, S::Authorized, M::Success, true, issued(), true, 1, 0},
    {"interactiveAskedThenGranted", true, S::NotDetermined, S::Authorized, M::Success, true,
     issued(), true, 1, 1},
    {"interactiveNoCatalogCapability", true, S::Authorized, S::Authorized, M::NoCatalogCapability,
     true, errorResult(kCapabilityText, "SKErrorDomain", 7), false, 1, 0},
    {"silentNoCatalogCapability", false, S::Authorized, S::Authorized, M::NoCatalogCapability, true,
     errorResult(kCapabilityText, "SKErrorDomain", 7), false, 1, 0},
    {"interactiveCapabilityError", true, S::Authorized, S::Authorized, M::CapabilityError, true,
     errorResult("No network", "TestDomain", 5), false, 1, 0},
    {"silentTokenError", false, S::Authorized, S::Authorized, M::TokenError, true,
     errorResult("Denied by test", "TestDomain", 9), false, 1, 0},
    {"interactiveTokenError", true, S::Authorized, S::Authorized, M::TokenError, true,
     errorResult("Denied by test", "TestDomain", 9), false, 1, 0},
    {"interactiveNeitherTokenNorError", true, S::Authorized, S::Authorized, M::Neither, true,
     Value::object(), false, 0, 0},
    {"silentNeitherTokenNorError", false, S::Authorized, S::Authorized, M::Neither, true,
     Value::object(), false, 0, 0},
    {"interactiveWithoutDeveloperToken", true, S::Authorized, S::Authorized, M::Success, false,
     Value::object(), false, 0, 0},
    {"silentWithoutDeveloperToken", false, S::Authorized, S::Authorized, M::Success, false,
     Value::object(), false, 0, 0},
    {"silentNotDetermined", false, S::NotDetermined, S::Authorized, M::Success, true,
     Value{{"error", "MusicAuthorizationNotDetermined"}}, false, 0, 0},
    {"silentDenied", false, S::Denied, S::Authorized, M::Success, true,
     Value{{"error", "SKCloudServiceAuthorizationStatusDenied"}}, false, 0, 0},
    {"silentRestricted", false, S::Restricted, S::Authorized, M::Success, true,
     Value{{"error", "SKCloudServiceAuthorizationStatusRestricted"}}, false, 0, 0},
    {"silentOtherStatus", false, S::Other, S::Authorized, M::Success, true,
     Value{{"error", "MusicAuthorizationUnknown"}}, false, 0, 0},
    {"interactiveDenied", true, S::NotDetermined, S::Denied, M::Success, true,
     Value{{"error", "SKCloudServiceAuthorizationStatusDenied"}}, false, 0, 1},
    {"interactiveStillNotDetermined", true, S::NotDetermined, S::NotDetermined, M::Success, true,
     Value{{"error", "MusicAuthorizationNotDetermined"}}, false, 0, 1},
    {"interactiveOtherStatus", true, S::NotDetermined, S::Other, M::Success, true,
     Value{{"error", "status: other"}}, false, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Modes, TokenFlowsTable, ::testing::ValuesIn(kTokenFlowsCases),
                         [](const ::testing::TestParamInfo<TokenFlowsCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(TokenFlows, ACompletionThatNeverComesEndsWithATimeOutAfterSixtySeconds) {
    TokenFlowsFixture fixture;
    fixture.authorization.mode = TokenFlowsMode::NeverCompletes;
    fixture.fetch(QStringLiteral("dev"), true);
    // Proves that the flow got as far as the token request, so the wait measured below is the one
    // for the token.
    EXPECT_EQ(fixture.authorization.record->tokenRequests.load(), 1);
    // One millisecond short of the limit nothing may have changed; the single millisecond added
    // below makes 60'000 and ends the wait.
    fixture.scheduler.advance(59'999);
    EXPECT_EQ(fixture.flows->loginResult(), Value::object());
    EXPECT_TRUE(fixture.posted.empty());
    fixture.scheduler.advance(1);
    const Value result = fixture.flows->loginResult();
    EXPECT_EQ(result["error.code"], Value(2));
    EXPECT_EQ(result["error"], Value("The music service did not answer in time."));
    EXPECT_EQ(fixture.posted.size(), 1U);
    EXPECT_FALSE(fixture.flows->userToken().has_value());
}

TEST(TokenFlows, AnOlderFlowsLateTokenNeverReplacesTheNewerOutcome) {
    TokenFlowsFixture fixture;
    fixture.authorization.modes = {TokenFlowsMode::Held, TokenFlowsMode::Success};
    fixture.fetch(QStringLiteral("old-dev"), false);
    // Without a held completion there would be nothing to answer late with.
    ASSERT_TRUE(static_cast<bool>(fixture.authorization.record->heldToken));
    fixture.fetch(QStringLiteral("dev"), false);
    EXPECT_EQ(fixture.flows->userToken(), QStringLiteral("user-token-2"));

    // The first controller answers now, from another thread.
    CloudServiceReply<QString> late;
    late.value = QStringLiteral("user-token-1");
    auto held = fixture.authorization.record->heldToken;
    // Does by hand what the fake's deliver does, so that settle waits for this job as well.
    ++fixture.authorization.record->pending;
    QThreadPool::globalInstance()->start([held, late, record = fixture.authorization.record]() {
        held(late);
        --record->pending;
    });
    fixture.settle();
    EXPECT_EQ(fixture.flows->userToken(), QStringLiteral("user-token-2"));
    EXPECT_EQ(fixture.flows->loginResult(),
              (Value{{"user_token", "user-token-2"}, {"dev_token", "dev"}}));
    // The timer of the dropped wait may fire; it changes nothing.
    fixture.scheduler.advance(60'000);
    EXPECT_EQ(fixture.flows->userToken(), QStringLiteral("user-token-2"));
}

TEST(TokenFlows, ANewFlowClearsTheLastTokenAndResultAtOnce) {
    TokenFlowsFixture fixture;
    fixture.fetch(QStringLiteral("dev"), false);
    ASSERT_TRUE(fixture.flows->userToken().has_value());
    fixture.authorization.mode = TokenFlowsMode::NeverCompletes;
    // Calls the flow directly and not through fetch, which would settle first; the checks below
    // are about the moment right after the call.
    EXPECT_FALSE(fixture.flows->fetchUserToken(QStringLiteral("dev"), false).has_value());
    EXPECT_FALSE(fixture.flows->userToken().has_value());
    EXPECT_EQ(fixture.flows->loginResult(), Value::object());
    // The capability answer is on its way; let it arrive while the clock
    // it waits on still exists, and let the unanswered flow reach its 60 s
    // limit so that it ends before the test does.
    fixture.settle();
    fixture.scheduler.advance(60'000);
    fixture.settle();
}

TEST(TokenFlows, ACompletionOnTheCallingThreadIsHandledLikeALaterOne) {
    TokenFlowsFixture fixture;
    fixture.authorization.onWorker = false;
    fixture.fetch(QStringLiteral("dev"), true);
    EXPECT_EQ(fixture.flows->loginResult(), issued());
    // The post for a success is an empty object, although loginResult holds both tokens.
    EXPECT_EQ(fixture.posted, std::vector<Value>{Value::object()});
}

TEST(TokenFlows, WithoutTheUsageDescriptionOnlyTheInteractiveFlowPosts) {
    for (const bool interactive : {true, false}) {
        TokenFlowsFixture fixture;
        // The flows already have the bundle at this point, so the expected error requires them to
        // look the key up when a flow starts.
        fixture.bundle.remove(QStringLiteral("NSAppleMusicUsageDescription"));
        fixture.fetch(QStringLiteral("dev"), interactive);
        EXPECT_EQ(fixture.flows->loginResult(),
                  (Value{{"error", "MissingNSAppleMusicUsageDescription"}}));
        EXPECT_EQ(fixture.posted.size(), interactive ? 1U : 0U);
        // The flow must end before it makes a controller, so no request can have reached the
        // service either.
        EXPECT_EQ(fixture.authorization.controllersMade, 0);
        EXPECT_EQ(fixture.authorization.record->capabilityRequests.load(), 0);
    }
}

} // namespace
} // namespace lirva::host::music::test
