/*
 * Tests a browser sign-in from the page that is opened to the credential read from the returning
 * link. The first tests call the static functions with hand-built links and need no running flow.
 * The fixture tests run a whole flow against a fake browser, an in-process link channel and a
 * virtual clock, so a wait of 300 seconds passes at once. In those, the callback comes either from
 * inside the browser launch or from the test after the flow has started. Failures arrive as one
 * exception type, told apart by kind and text.
 */
#include "app/auth/common/browser_launcher.h"
#include "app/auth/lirva/apple_sign_in_web_flow.h"
#include "app/base/deep_link/incoming_links.h"
#include "tests/app/auth/auth_test_support.h"

#include <QtCore/QUrlQuery>

namespace lirva::app::auth::lirva {
namespace {

const QString kWebFlowState = QStringLiteral("lirva_dmg.expected-state");

// The query is appended as it stands, so a caller must percent-encode a JSON value first, as in
// "%7B" for "{".
QUrl webFlowCallback(const QString &query) {
    return QUrl(QStringLiteral("lirvaapp://auth/apple/callback?") + query);
}

// Opens nothing; hands back the page it was asked for and, when told to, the
// browser's return link at once.
class WebFlowFakeBrowser final : public BrowserLauncher {
public:
    QCoro::Task<bool> launchAsync(QUrl uri) override {
        opened.push_back(uri);
        // The link goes out before the launch gives its answer, so the flow gets its callback
        // while its own launch call is still pending.
        if (links != nullptr && returnLink) {
            links->deliver(*returnLink);
        }
        co_return answer;
    }

    bool answer = true;
    std::vector<QUrl> opened;
    // Not owned. While it is null the browser only records the page, even with a return link set.
    base::deep_link::IncomingLinks *links = nullptr;
    std::optional<QUrl> returnLink;
};

struct CallbackCase {
    const char *name;
    QString query;
    // Empty: a credential is expected.
    QString message{};
    // Read only when a message is set. The default fits the state, code and user failures, so just
    // the two rows with a provider error name another kind.
    AppleSignInErrorKind kind = AppleSignInErrorKind::invalidResponse;
};

class AppleCallbackTest : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(AppleCallbackTest, TheStateIsCheckedFirstThenErrorCodeAndUser) {
    const CallbackCase &c = GetParam();
    if (c.message.isEmpty()) {
        const AppleIdCredential credential =
            AppleSignInWebFlow::credentialFromCallback(kWebFlowState, webFlowCallback(c.query));
        EXPECT_EQ(credential.authorizationCode, QStringLiteral("c1"));
        EXPECT_EQ(credential.state, kWebFlowState);
        return;
    }
    try {
        (void)AppleSignInWebFlow::credentialFromCallback(kWebFlowState, webFlowCallback(c.query));
        // FAIL() records the failure and returns without throwing, so the handler below cannot
        // swallow it. An exception of another type escapes the test and fails it as well.
        FAIL() << "no failure";
    } catch (const AppleSignInException &error) {
        EXPECT_EQ(error.text(), c.message);
        EXPECT_EQ(error.kind(), c.kind);
    }
}

const QString kInvalidState = QStringLiteral("Sign in with Apple returned an invalid state.");
const QString kInvalidUser = QStringLiteral("Sign in with Apple returned invalid user data.");

// The row "wrong_state_before_error" carries two faults, and the message it expects proves that
// the state is compared before the error is read. An empty code is treated like a missing one. The
// encoded user values are [], {"name":"A"}, {"email":1} and a lone "{": a wrong type at the top,
// in the name or in the email gives the same message as text that is not JSON.
INSTANTIATE_TEST_SUITE_P(
    Links, AppleCallbackTest,
    ::testing::Values(
        CallbackCase{"good", QStringLiteral("state=lirva_dmg.expected-state&code=c1&id_token=t")},
        CallbackCase{"wrong_state_before_error",
                     QStringLiteral("state=other&error=user_cancelled_authorize"), kInvalidState},
        CallbackCase{"wrong_state_with_code", QStringLiteral("state=other&code=c1"), kInvalidState},
        CallbackCase{"no_state", QStringLiteral("code=c1"), kInvalidState},
        CallbackCase{
            "user_cancelled",
            QStringLiteral("state=lirva_dmg.expected-state&error=user_cancelled_authorize"),
            QStringLiteral("Sign in with Apple failed: user_cancelled_authorize"),
            AppleSignInErrorKind::cancelled},
        CallbackCase{"other_error",
                     QStringLiteral("state=lirva_dmg.expected-state&error=invalid_client"),
                     QStringLiteral("Sign in with Apple failed: invalid_client"),
                     AppleSignInErrorKind::failed},
        CallbackCase{"missing_code", QStringLiteral("state=lirva_dmg.expected-state&id_token=t"),
                     QStringLiteral("Sign in with Apple did not return an authorization code.")},
        CallbackCase{"empty_code", QStringLiteral("state=lirva_dmg.expected-state&code="),
                     QStringLiteral("Sign in with Apple did not return an authorization code.")},
        CallbackCase{"user_array",
                     QStringLiteral("state=lirva_dmg.expected-state&code=c1&user=%5B%5D"),
                     kInvalidUser},
        CallbackCase{"user_name_text",
                     QStringLiteral(
                         "state=lirva_dmg.expected-state&code=c1&user=%7B%22name%22%3A%22A%22%7D"),
                     kInvalidUser},
        CallbackCase{"user_not_json",
                     QStringLiteral("state=lirva_dmg.expected-state&code=c1&user=%7B"),
                     kInvalidUser},
        CallbackCase{
            "user_email_number",
            QStringLiteral("state=lirva_dmg.expected-state&code=c1&user=%7B%22email%22%3A1%7D"),
            kInvalidUser}),
    [](const ::testing::TestParamInfo<CallbackCase> &info) {
        return std::string(info.param.name);
    });

TEST(AppleCallbackFieldsTest, TheUserObjectGivesEmailAndNamesAndItsAbsenceGivesNone) {
    const QString user = QString::fromLatin1(QUrl::toPercentEncoding(
        R"({"email":"a@b.example","name":{"firstName":"Ann","lastName":null}})"));
    const AppleIdCredential full = AppleSignInWebFlow::credentialFromCallback(
        kWebFlowState,
        webFlowCallback(QStringLiteral("state=lirva_dmg.expected-state&code=c1&id_token=t1&user=") +
                        user));
    EXPECT_EQ(full.email, QStringLiteral("a@b.example"));
    EXPECT_EQ(full.givenName, QStringLiteral("Ann"));
    // A JSON null for lastName gives an absent name, not an empty one and not an invalid user.
    EXPECT_FALSE(full.familyName.has_value());
    EXPECT_EQ(full.identityToken, QStringLiteral("t1"));
    EXPECT_TRUE(full.userIdentifier.isEmpty());

    const AppleIdCredential bare = AppleSignInWebFlow::credentialFromCallback(
        kWebFlowState, webFlowCallback(QStringLiteral("state=lirva_dmg.expected-state&code=c1")));
    // The user object and the identity token are optional at this level; a state and a code are
    // enough for a credential.
    EXPECT_FALSE(bare.email.has_value());
    EXPECT_FALSE(bare.givenName.has_value());
    EXPECT_FALSE(bare.identityToken.has_value());
}

TEST(AppleCallbackFieldsTest, OnlyTheCallbackPathOfTheAppSchemeIsTheCallback) {
    EXPECT_TRUE(
        AppleSignInWebFlow::isCallback(QUrl(QStringLiteral("lirvaapp://auth/apple/callback"))));
    EXPECT_FALSE(
        AppleSignInWebFlow::isCallback(QUrl(QStringLiteral("lirvaapp://auth/apple/other"))));
    EXPECT_FALSE(
        AppleSignInWebFlow::isCallback(QUrl(QStringLiteral("lirvaapp://share/apple/callback"))));
    EXPECT_FALSE(
        AppleSignInWebFlow::isCallback(QUrl(QStringLiteral("https://auth/apple/callback"))));
}

TEST(AppleCallbackFieldsTest, TheAuthorizationPageAsksForAFormPostWithNonceAndStateInOrder) {
    const QUrl page = AppleSignInWebFlow::authorizationUri(
        QStringLiteral("app.lirva.web"), QStringLiteral("n+1"),
        QStringLiteral("https://lirva.app/api/auth/apple/callback"), kWebFlowState);
    EXPECT_EQ(page.scheme(), QStringLiteral("https"));
    EXPECT_EQ(page.path(), QStringLiteral("/auth/authorize"));
    const QUrlQuery query(page);
    const QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    // Must be an ASSERT: it ends the test on another count, and the loop below indexes the list up
    // to 6.
    ASSERT_EQ(items.size(), 7);
    const QStringList keys{"client_id",     "redirect_uri", "scope", "response_type",
                           "response_mode", "nonce",        "state"};
    const QStringList values{"app.lirva.web", "https://lirva.app/api/auth/apple/callback",
                             "email name",    "code id_token",
                             "form_post",     "n+1",
                             kWebFlowState};
    // Comparing by index pins the order of the parameters as well as their values, which a lookup
    // by key would not do.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(items[i].first, keys[i]);
        EXPECT_EQ(items[i].second, values[i]);
    }
}

class AppleSignInWebFlowTest : public ::testing::Test {
protected:
    // The link channel is attached before a test can start a flow or deliver a link.
    AppleSignInWebFlowTest() {
        (void)links.attach();
        browser.links = &links;
    }

    // A QCoro task starts running when it is called, not when it is awaited. On return the flow
    // has already run to its first suspension, which is why tests may deliver links or move the
    // clock straight after this call.
    QCoro::Task<AppleIdCredential> start() {
        return flow.authenticate(QStringLiteral("nonce-1"),
                                 QStringLiteral("https://lirva.app/api/auth/apple/callback"),
                                 kWebFlowState);
    }

    base::deep_link::IncomingLinks links;
    WebFlowFakeBrowser browser;
    utils::VirtualScheduler scheduler;
    // Declared last, so it is built after the three objects passed to it and destroyed before
    // them.
    AppleSignInWebFlow flow{links, browser, scheduler, QStringLiteral("app.lirva.web")};
};

TEST_F(AppleSignInWebFlowTest, ACallbackThatComesWhileTheBrowserOpensIsNotLost) {
    browser.returnLink =
        webFlowCallback(QStringLiteral("state=lirva_dmg.expected-state&code=c1&id_token=t"));
    const AppleIdCredential credential = test::runTask(start());
    EXPECT_EQ(credential.authorizationCode, QStringLiteral("c1"));
    ASSERT_EQ(browser.opened.size(), 1U);
    // The page carries the nonce exactly as the caller gave it, not a hash of it.
    EXPECT_EQ(QUrlQuery(browser.opened.front()).queryItemValue(QStringLiteral("nonce")),
              QStringLiteral("nonce-1"));
}

TEST_F(AppleSignInWebFlowTest, OtherLinksAreIgnoredAndOnlyTheFirstCallbackCounts) {
    auto task = start();
    // No return link is set on the browser, so these four are the only links the flow sees. The
    // first has a state but the wrong path and the second another host; neither may end the wait
    // or fail it. The fourth is a valid callback that comes too late to replace "first".
    links.deliver(QUrl(QStringLiteral("lirvaapp://auth/apple/other?state=x")));
    links.deliver(QUrl(QStringLiteral("lirvaapp://share/abc")));
    links.deliver(webFlowCallback(QStringLiteral("state=lirva_dmg.expected-state&code=first")));
    links.deliver(webFlowCallback(QStringLiteral("state=lirva_dmg.expected-state&code=second")));
    EXPECT_EQ(test::runTask(std::move(task)).authorizationCode, QStringLiteral("first"));
}

TEST_F(AppleSignInWebFlowTest, ABrowserThatCannotOpenFailsAtOnce) {
    browser.answer = false;
    try {
        (void)test::runTask(start());
        FAIL() << "no failure";
    } catch (const AppleSignInException &error) {
        EXPECT_EQ(error.kind(), AppleSignInErrorKind::notHandled);
        EXPECT_EQ(error.text(), QStringLiteral("Could not open the Sign in with Apple page."));
    }
    // A failed launch must not leave the timeout behind: a timer still pending here would outlive
    // the flow it belongs to.
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST_F(AppleSignInWebFlowTest, NoCallbackWithin300SecondsEndsTheFlowAsCancelled) {
    auto task = start();
    // 299,999 ms leaves the flow waiting one millisecond before its limit. The unrelated link must
    // not restart the wait, because the single millisecond that follows has to complete the
    // 300,000 and end it.
    scheduler.advance(299'999);
    links.deliver(QUrl(QStringLiteral("lirvaapp://auth/apple/other")));
    scheduler.advance(1);
    try {
        (void)test::runTask(std::move(task));
        FAIL() << "no failure";
    } catch (const AppleSignInException &error) {
        // The timeout has the same kind as a user who cancels, so callers that look at the kind
        // treat both alike; the text tells them apart.
        EXPECT_EQ(error.kind(), AppleSignInErrorKind::cancelled);
        EXPECT_EQ(error.text(), QStringLiteral("Sign in with Apple did not return to the app."));
    }
    // The wait's timer is gone with the flow.
    EXPECT_EQ(scheduler.pendingCount(), 0U);
}

TEST_F(AppleSignInWebFlowTest, ACallbackOfAnotherFlowFailsThisOneWithTheInvalidState) {
    auto task = start();
    // The foreign state shares the prefix "lirva_dmg." with the expected one, so comparing the
    // prefix is not enough. The flow ends with the exception instead of skipping the link and
    // waiting for a better one.
    links.deliver(webFlowCallback(QStringLiteral("state=lirva_dmg.someone-else&code=c1")));
    EXPECT_THROW((void)test::runTask(std::move(task)), AppleSignInException);
}

} // namespace
} // namespace lirva::app::auth::lirva
