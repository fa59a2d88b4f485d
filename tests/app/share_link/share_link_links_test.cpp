// The user's invitations and past connections through the real bloc against
// the fake backend: listing, renaming, disabling, restoring and deleting
// links with their failure texts in both languages, the link of a running
// session, and failed loads that the screens can show and retry.
#include "app/share_link/links/connection_history_reconnect.h"
#include "app/share_link/links/share_link_links_events.h"
#include "tests/app/share_link/share_link_two_blocs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lirva::app::share_link {
namespace {

using Json = nlohmann::ordered_json;
using rig::ShareLinkTwoBlocsTest;

// Puts the bloc in a given state.
class LinksSetStateEvent final : public ShareLinkEvent {
public:
    // `make` is kept and called only when the event's turn comes, so it must capture what it needs
    // by value.
    explicit LinksSetStateEvent(std::function<ShareLinkState(const ShareLinkState &)> make)
        : make(std::move(make)) {}
    QCoro::Task<void> applyAsync(ShareLinkBloc &bloc,
                                 bloc::Emitter<ShareLinkState> emitter) override {
        // `make` gets the state as it is when the event runs, not when it was added, so changes
        // made by events ahead of it in the queue are kept.
        emitter(make(bloc.state()));
        co_return;
    }
    std::function<ShareLinkState(const ShareLinkState &)> make;
};

// Runs after the events added before it have finished.
class MarkerEvent final : public ShareLinkEvent {
public:
    // The flag is shared with the waiting test, so it stays valid whichever of the two lets go of
    // it first.
    explicit MarkerEvent(std::shared_ptr<bool> reached) : reached(std::move(reached)) {}
    QCoro::Task<void> applyAsync(ShareLinkBloc &, bloc::Emitter<ShareLinkState>) override {
        *reached = true;
        // Nothing is awaited here, so this statement alone makes the function a coroutine; without
        // it the body would end without returning a Task.
        co_return;
    }
    std::shared_ptr<bool> reached;
};

// A's events, each run until the bloc is idle again; the callbacks record
// what they were given.
class ShareLinkLinksTest : public ShareLinkTwoBlocsTest {
protected:
    void SetUp() override {
        // The base set-up has to come first: the lines below, and each test, use the backend and
        // the apps it prepares.
        ShareLinkTwoBlocsTest::SetUp();
        // Two links of A's user, made on the backend.
        fakes.sharedSessions().addSession(QStringLiteral("mix"), QStringLiteral("Mix"));
        // Added second on purpose: the tests compare whole lists, and expect "mix" before "party".
        fakes.sharedSessions().addSession(QStringLiteral("party"), QStringLiteral("Party"));
    }

    // Adds `event` to A and waits until it was handled: events run one at a
    // time, so a marker added after it runs once it has finished.
    void runOnA(std::shared_ptr<ShareLinkEvent> event) { runOn(*a, std::move(event)); }
    // Works for either app. The flag lives on the heap and is captured by value, so a marker that
    // runs only after the wait has given up still writes to valid memory.
    void runOn(rig::ShareLinkBlocRig &app, std::shared_ptr<ShareLinkEvent> event) {
        auto reached = std::make_shared<bool>(false);
        app.bloc->add(std::move(event));
        app.bloc->add(std::make_shared<MarkerEvent>(reached));
        // A wait that fails is reported together with the app's log but does not stop the caller,
        // so the checks after it still run and may fail as well.
        EXPECT_TRUE(until([reached]() { return *reached; })) << app.blocLog.all().toStdString();
    }

    // Fills A's list for tests that compare it later. The callback must have run exactly once,
    // which also shows that the load succeeded, since a failed load does not call it.
    void loadLinks() {
        auto done = std::make_shared<int>(0);
        runOnA(std::make_shared<LoadMyShareLinksEvent>(
            [done](const std::vector<ShareLinkView> &) { ++*done; }));
        // An ASSERT leaves only this helper, not the test that called it; the test goes on with
        // whatever list there is.
        ASSERT_EQ(*done, 1) << a->blocLog.all().toStdString();
    }

    // Writes each link as "shortId=name", for example "mix=Mix", in the order of the bloc's list.
    // A list that was never loaded gives the same empty result as a loaded one without links, so
    // tests that care about the difference check `myLinks` itself.
    [[nodiscard]] QStringList linkNames() const {
        QStringList names;
        for (const ShareLinkView &link :
             a->bloc->links().state().myLinks.value_or(std::vector<ShareLinkView>())) {
            names << link.shortId.value_or(QString()) + QLatin1Char('=') +
                         link.name.value_or(QString());
        }
        return names;
    }

    // The backend's link, null after it was deleted.
    [[nodiscard]] Json backendLink(const QString &shortId) {
        // A JSON null stands for a missing link. Callers must check for it before `value()`, which
        // throws on anything but an object.
        return fakes.sharedSessions().link(shortId).value_or(Json(nullptr));
    }
};

// Checks the list twice, in the bloc's state and in what the callback was given, and then loads as
// B to show that the list belongs to the user who asks.
TEST_F(ShareLinkLinksTest, LoadingTheLinksListsTheUsersOwnAndClearsAnError) {
    auto got = std::make_shared<std::vector<ShareLinkView>>();
    runOnA(std::make_shared<LoadMyShareLinksEvent>(
        [got](const std::vector<ShareLinkView> &links) { *got = links; }));
    EXPECT_EQ(linkNames(), (QStringList{QStringLiteral("mix=Mix"), QStringLiteral("party=Party")}));
    EXPECT_EQ(got->size(), 2U);
    EXPECT_FALSE(a->bloc->links().state().myLinksAccountRequired);
    EXPECT_FALSE(a->bloc->state().error.has_value());
    // B's user has none of them.
    runOn(*b, std::make_shared<LoadMyShareLinksEvent>());
    // The list must be present before it is found empty: an absent one would mean that nothing was
    // loaded.
    ASSERT_TRUE(b->bloc->links().state().myLinks.has_value());
    EXPECT_TRUE(b->bloc->links().state().myLinks->empty());
}

TEST_F(ShareLinkLinksTest, AnAccountRequiredAnswerIsAnEmptyListWithTheFlagNotAnError) {
    // Only the next list request gets this 403. Its code, "account_required", is what sets it
    // apart from the 500 of the load failure tests, which does end in an error text.
    fakes.sharedSessions().failNext(QStringLiteral("links/list"), 403, "account_required");
    // Starts without a value, so that a callback given an empty list (0) can be told from one that
    // never ran.
    auto got = std::make_shared<std::optional<std::size_t>>();
    runOnA(std::make_shared<LoadMyShareLinksEvent>(
        [got](const std::vector<ShareLinkView> &links) { *got = links.size(); }));
    ASSERT_TRUE(a->bloc->links().state().myLinks.has_value());
    EXPECT_TRUE(a->bloc->links().state().myLinks->empty());
    EXPECT_TRUE(a->bloc->links().state().myLinksAccountRequired);
    EXPECT_FALSE(a->bloc->state().error.has_value());
    EXPECT_EQ(*got, std::optional<std::size_t>(0));
}

// A failed load ends in an error the page can show, never in a page that
// loads for ever; the retry then loads.
struct LoadFailureCase {
    const char *name;
    // The key under which the fake backend is told to fail the next request of this kind; it must
    // be the request that the event from `make` sends.
    const char *scriptKey;
    // Builds a new event for each run, one to fail and one to retry. Its success callback must
    // raise `done` by one, because the test counts on that.
    std::function<std::shared_ptr<ShareLinkEvent>(std::shared_ptr<int> done)> make;
    // Asked only after the retry; it tells whether the data has arrived and the error is gone.
    std::function<bool(const ShareLinkBloc &)> loaded;
    // The start of the error text in each language. The backend's own message follows it
    // untranslated, so the trailing colon and space are part of the value.
    const char *english;
    const char *russian;
};

class ShareLinkLoadFailures
    : public ShareLinkLinksTest
    , public ::testing::WithParamInterface<LoadFailureCase> {};

// Runs the same event twice for each language. The scripted failure is used up by the first run,
// so the second reaches the backend's normal answer. The second language starts from a state whose
// error the first retry has cleared, so an old text cannot pass for the new one.
TEST_P(ShareLinkLoadFailures, ShowAnErrorStopLoadingAndARetrySucceeds) {
    const LoadFailureCase &param = GetParam();
    for (const char *language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        // Set before the event is added, since the error text is made while the event runs.
        a->languageCode = QString::fromLatin1(language);
        fakes.sharedSessions().failNext(QString::fromLatin1(param.scriptKey), 500, "server_error");
        auto done = std::make_shared<int>(0);
        runOnA(param.make(done));
        // A copy taken before the retry, so the checks below see the failed state and not a later
        // one.
        const ShareLinkState failed = a->bloc->state();
        EXPECT_FALSE(failed.isLoading);
        // The comparison with a std::string compares the characters; two plain `const char *`
        // would be compared by address. For the links in English the whole text is "Failed to load
        // links: Scripted failure".
        EXPECT_EQ(failed.error,
                  QString::fromUtf8(language == std::string("ru") ? param.russian : param.english) +
                      QStringLiteral("Scripted failure"));
        // The callback is for success only, so a failed load must leave the count at 0.
        EXPECT_EQ(*done, 0);
        EXPECT_GE(a->blocLog.count(QStringLiteral("Scripted failure")), 1);

        // The same counter is used again: 0 after the failure and 1 after the retry shows that
        // only the retry called back.
        runOnA(param.make(done));
        EXPECT_EQ(*done, 1);
        EXPECT_FALSE(a->bloc->state().isLoading);
        EXPECT_TRUE(param.loaded(*a->bloc));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkLoadFailures,
    ::testing::Values(
        LoadFailureCase{"links", "links/list",
                        [](std::shared_ptr<int> done) -> std::shared_ptr<ShareLinkEvent> {
                            return std::make_shared<LoadMyShareLinksEvent>(
                                [done](const std::vector<ShareLinkView> &) { ++*done; });
                        },
                        [](const ShareLinkBloc &bloc) {
                            // A successful list also clears the error it replaces.
                            const ShareLinksState &links = bloc.links().state();
                            // The two links are "mix" and "party" from SetUp.
                            return links.myLinks && links.myLinks->size() == 2 &&
                                   !bloc.state().error;
                        },
                        "Failed to load links: ", "Не удалось загрузить ссылки: "},
        LoadFailureCase{
            "history", "links/history",
            [](std::shared_ptr<int> done) -> std::shared_ptr<ShareLinkEvent> {
                return std::make_shared<LoadConnectionHistoryEvent>(
                    [done](const std::vector<ConnectionHistoryView> &) { ++*done; });
            },
            [](const ShareLinkBloc &bloc) {
                const ShareLinksState &links = bloc.links().state();
                // Nobody has joined a session in this test, so the right answer is a history that
                // is present but empty; an absent one would mean that the load did not finish.
                return links.connectionHistory && links.connectionHistory->empty() &&
                       !bloc.state().error;
            },
            "Failed to load connection history: ", "Не удалось загрузить историю подключений: "}),
    [](const ::testing::TestParamInfo<LoadFailureCase> &info) { return info.param.name; });

// Each management action: what it does on the backend and in the list when
// it succeeds, and the text of its failure in both languages.
struct LinkActionCase {
    const char *name;
    const char *scriptKey;
    // Builds the action for the given link. Its callback must raise `done` by one on success, and
    // it is called again for each attempt.
    std::function<std::shared_ptr<ShareLinkEvent>(QString shortId, std::shared_ptr<int> done)> make;
    // The list after the action on "mix" (short id=name).
    QStringList listAfter;
    // The backend's "mix" after it: absent when deleted; else revoked or not.
    std::optional<bool> revokedAfter;
    const char *english;
    const char *russian;
};

class ShareLinkActions
    : public ShareLinkLinksTest
    , public ::testing::WithParamInterface<LinkActionCase> {};

// Each action first fails once per language and then succeeds once, all on the same link. The
// failures must leave no trace in the list, or the successful run would start from a different
// one.
TEST_P(ShareLinkActions, ChangeTheBackendAndTheListOrShowTheirFailure) {
    const LinkActionCase &param = GetParam();
    // Gives the failures something to lose: without a loaded list, the check that both links are
    // still there could not pass.
    loadLinks();
    for (const char *language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        a->languageCode = QString::fromLatin1(language);
        fakes.sharedSessions().failNext(QString::fromLatin1(param.scriptKey), 500, "server_error");
        auto done = std::make_shared<int>(0);
        runOnA(param.make(QStringLiteral("mix"), done));
        EXPECT_EQ(*done, 0);
        EXPECT_FALSE(a->bloc->state().isLoading);
        EXPECT_EQ(a->bloc->state().error,
                  QString::fromUtf8(language == std::string("ru") ? param.russian : param.english) +
                      QStringLiteral("Scripted failure"));
        // Nothing was lost.
        EXPECT_EQ(linkNames(),
                  (QStringList{QStringLiteral("mix=Mix"), QStringLiteral("party=Party")}));
    }
    // The loop ends in Russian; the language is put back before the run that succeeds.
    a->languageCode = QStringLiteral("en");
    // A fresh counter, so that the expected 1 can only come from the successful run.
    auto done = std::make_shared<int>(0);
    runOnA(param.make(QStringLiteral("mix"), done));
    EXPECT_EQ(*done, 1) << a->blocLog.all().toStdString();
    EXPECT_FALSE(a->bloc->state().isLoading);
    EXPECT_EQ(linkNames(), param.listAfter);
    const Json mix = backendLink(QStringLiteral("mix"));
    // This asks whether a value is given, not whether it is true: rename and restore give false
    // and still take this branch. Only delete, with no value, goes to the other one.
    if (param.revokedAfter) {
        // Stops the test when the link is gone, because `value()` below would throw on a JSON
        // null.
        ASSERT_TRUE(mix.is_object());
        EXPECT_EQ(mix.value("isRevoked", false), *param.revokedAfter);
    } else {
        EXPECT_TRUE(mix.is_null());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkActions,
    ::testing::Values(
        LinkActionCase{
            "rename", "links/rename",
            [](QString shortId, std::shared_ptr<int> done) -> std::shared_ptr<ShareLinkEvent> {
                // The callback is given the renamed link, so the new name is checked there as well
                // as in the list and for its place in it.
                return std::make_shared<RenameShareLinkEvent>(
                    shortId, QStringLiteral("Late mix"), [done](const ShareLinkView &renamed) {
                        EXPECT_EQ(renamed.name, QStringLiteral("Late mix"));
                        ++*done;
                    });
            },
            QStringList{QStringLiteral("mix=Late mix"), QStringLiteral("party=Party")}, false,
            "Failed to rename link: ", "Не удалось переименовать ссылку: "},
        LinkActionCase{
            "delete", "links/delete",
            [](QString shortId, std::shared_ptr<int> done) -> std::shared_ptr<ShareLinkEvent> {
                return std::make_shared<DeleteShareLinkEvent>(shortId, [done]() { ++*done; });
            },
            QStringList{QStringLiteral("party=Party")}, std::nullopt,
            "Failed to delete link: ", "Не удалось удалить ссылку: "},
        LinkActionCase{
            "disable", "links/revoke",
            [](QString shortId, std::shared_ptr<int> done) -> std::shared_ptr<ShareLinkEvent> {
                // A disabled link stays in the user's list under its name; only the backend's flag
                // changes.
                return std::make_shared<RevokeShareLinkEvent>(shortId, [done]() { ++*done; });
            },
            QStringList{QStringLiteral("mix=Mix"), QStringLiteral("party=Party")}, true,
            "Failed to disable link: ", "Не удалось отключить ссылку: "},
        LinkActionCase{
            "restore", "links/restore",
            [](QString shortId, std::shared_ptr<int> done) -> std::shared_ptr<ShareLinkEvent> {
                // "mix" was not disabled before this, so the case shows the request, its failure
                // text and that the link stays enabled. The way back from disabled is covered by
                // the test below.
                return std::make_shared<RestoreShareLinkEvent>(shortId, [done]() { ++*done; });
            },
            QStringList{QStringLiteral("mix=Mix"), QStringLiteral("party=Party")}, false,
            "Failed to restore link: ", "Не удалось восстановить ссылку: "}),
    [](const ::testing::TestParamInfo<LinkActionCase> &info) { return info.param.name; });

TEST_F(ShareLinkLinksTest, ADisabledLinkIsEnabledAgainOnTheBackend) {
    runOnA(std::make_shared<RevokeShareLinkEvent>(QStringLiteral("mix")));
    // The defaults here and two lines below are opposite on purpose: each is the value that fails
    // its check, so a link without "isRevoked" passes neither.
    EXPECT_TRUE(backendLink(QStringLiteral("mix")).value("isRevoked", false));
    runOnA(std::make_shared<RestoreShareLinkEvent>(QStringLiteral("mix")));
    EXPECT_FALSE(backendLink(QStringLiteral("mix")).value("isRevoked", true));
}

// The name of a running session is held in three places: the bloc's state, the manager's active
// link and the list of links. All three must show the new name while the session goes on.
TEST_F(ShareLinkLinksTest, RenamingTheRunningSessionsLinkRenamesItEverywhere) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    // Loaded after the session was created, so that its link is in the list before the rename.
    loadLinks();
    auto done = std::make_shared<int>(0);
    runOnA(std::make_shared<RenameShareLinkEvent>(shortId, QStringLiteral("Night"),
                                                  [done](const ShareLinkView &) { ++*done; }));
    EXPECT_EQ(*done, 1);
    const ShareLinkState &state = a->bloc->state();
    ASSERT_TRUE(state.activeSession.has_value());
    EXPECT_EQ(state.activeSession->name, QStringLiteral("Night"));
    ASSERT_TRUE(a->manager->activeShareLink().has_value());
    EXPECT_EQ(a->manager->activeShareLink()->name, QStringLiteral("Night"));
    EXPECT_TRUE(linkNames().contains(shortId + QStringLiteral("=Night")));
    // Still in the session.
    EXPECT_TRUE(a->coordinator->context());
}

TEST_F(ShareLinkLinksTest, DeletingTheRunningSessionsLinkEndsItForEveryoneFirst) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    joinOnB(shortId, ShareJoinMode::listen);
    ASSERT_TRUE(b->bloc->state().activeSession.has_value());
    // Looked up now because it is found through the link, which the delete removes; the session
    // itself can still be asked for by its id afterwards.
    const QString sessionId = fakes.sharedSessions().sessionOfLink(shortId)->id;

    // What the delete left, before this computer goes back to its own session.
    auto done = std::make_shared<int>(0);
    auto left = std::make_shared<std::optional<ShareLinkState>>();
    // Starts as true, so the check below passes only if the callback ran and found no active link.
    auto managerLink = std::make_shared<bool>(true);
    // The state is copied inside the callback because a return to the personal session follows the
    // delete; read after the wait, it could already show an active session again.
    runOnA(std::make_shared<DeleteShareLinkEvent>(shortId, [this, done, left, managerLink]() {
        ++*done;
        *left = a->bloc->state();
        *managerLink = a->manager->activeShareLink().has_value();
    }));
    EXPECT_EQ(*done, 1) << a->blocLog.all().toStdString();
    ASSERT_TRUE(left->has_value());
    EXPECT_FALSE((*left)->activeSession.has_value());
    EXPECT_FALSE((*left)->error.has_value());
    EXPECT_FALSE(*managerLink);
    EXPECT_TRUE(fakes.sharedSessions().session(sessionId)->closed);
    const QStringList requests = fakes.sharedSessions().requests();
    // `lastIndexOf` gives -1 for a request that was never sent. With `closeAt` at least 0 and
    // below `deleteAt`, both requests are proved to exist and the close to come first, so no
    // separate check of `deleteAt` is needed.
    const qsizetype closeAt =
        requests.lastIndexOf(QStringLiteral("POST /api/share/sessions/") + sessionId + "/close");
    const qsizetype deleteAt =
        requests.lastIndexOf(QStringLiteral("DELETE /api/share/links/") + shortId);
    ASSERT_GE(closeAt, 0);
    EXPECT_LT(closeAt, deleteAt);
    EXPECT_TRUE(backendLink(shortId).is_null());
}

// The other half of the delete: the tests around it look at the moment of the callback, this one
// at where the app ends up.
TEST_F(ShareLinkLinksTest, DeletingTheRunningSessionsLinkBringsThisComputerBackToItsOwnSession) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    runOnA(std::make_shared<DeleteShareLinkEvent>(shortId));
    EXPECT_TRUE(backendLink(shortId).is_null());
    // The return is waited for separately, since the delete event being handled does not mean that
    // the app is already back in its own session.
    EXPECT_TRUE(until([this]() {
        return a->inOwnPersonalSession(QStringLiteral("fake-device-1"));
    })) << a->blocLog.all().toStdString();
}

TEST_F(ShareLinkLinksTest, AFailedLeaveIsLoggedAndTheLinkStillDeleted) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    // Makes the close request of the running session fail, while the delete request that follows
    // it is answered normally.
    fakes.sharedSessions().failNext(QStringLiteral("close"), 500, "server_error");

    auto done = std::make_shared<int>(0);
    auto left = std::make_shared<std::optional<ShareLinkState>>();
    runOnA(std::make_shared<DeleteShareLinkEvent>(shortId, [this, done, left]() {
        ++*done;
        *left = a->bloc->state();
    }));
    EXPECT_EQ(*done, 1);
    ASSERT_TRUE(left->has_value());
    // The session is gone locally although the backend refused to close it, and the user sees no
    // error: the failure goes to the log only.
    EXPECT_FALSE((*left)->activeSession.has_value());
    EXPECT_FALSE((*left)->error.has_value());
    EXPECT_EQ(a->blocLog.count(QStringLiteral(
                  "Shared playback remote leave failed while deleting active link: ")),
              1);
    EXPECT_TRUE(backendLink(shortId).is_null());
}

TEST_F(ShareLinkLinksTest, TheHistoryListsTheJoinsOfTheCallerOnly) {
    const QString shortId = createOnA(SessionMode::Control);
    ASSERT_FALSE(shortId.isEmpty());
    joinOnB(shortId, ShareJoinMode::listen);

    // 99 is no possible result here, so the expected 1 shows that the callback ran.
    auto got = std::make_shared<std::size_t>(99);
    runOn(*b, std::make_shared<LoadConnectionHistoryEvent>(
                  [got](const std::vector<ConnectionHistoryView> &items) { *got = items.size(); }));
    ASSERT_TRUE(b->bloc->links().state().connectionHistory.has_value());
    ASSERT_EQ(b->bloc->links().state().connectionHistory->size(), 1U);
    const ConnectionHistoryView &item = b->bloc->links().state().connectionHistory->front();
    EXPECT_EQ(item.shortId, shortId);
    // Joining to listen does not lower the role: the session was made in Control mode, and the
    // entry names B a controller.
    EXPECT_EQ(item.role, ShareRole::controller);
    EXPECT_EQ(item.canReconnect, true);
    EXPECT_EQ(*got, 1U);

    // A created the session and did not join it through the link, so its own history stays empty
    // even though B's has an entry for the same link.
    runOnA(std::make_shared<LoadConnectionHistoryEvent>());
    ASSERT_TRUE(a->bloc->links().state().connectionHistory.has_value());
    EXPECT_TRUE(a->bloc->links().state().connectionHistory->empty());
}

// Disabling or deleting the invitation activated on the personal session
// ends that activation.
struct InvitationCase {
    const char *name;
    std::function<std::shared_ptr<ShareLinkEvent>(QString shortId)> make;
};

class ShareLinkActiveInvitation
    : public ShareLinkLinksTest
    , public ::testing::WithParamInterface<InvitationCase> {};

// The invitation is always "mix". Acting on "party" first shows that another link leaves it alone;
// acting on "mix" then clears it.
TEST_P(ShareLinkActiveInvitation, IsClearedByDisablingOrDeletingIt) {
    for (const char *shortId : {"party", "mix"}) {
        // Added without waiting: events run in order, so the state is set before the action that
        // `runOnA` adds. Setting it in each round keeps the rounds independent of each other.
        a->bloc->add(std::make_shared<LinksSetStateEvent>([](const ShareLinkState &state) {
            ShareLink invitation;
            invitation.shortId = QStringLiteral("mix");
            return state.copyWithoutError({.activePublicInvitation = invitation});
        }));
        runOnA(GetParam().make(QString::fromLatin1(shortId)));
        const bool cleared = std::string(shortId) == "mix";
        EXPECT_EQ(a->bloc->state().activePublicInvitation.has_value(), !cleared) << shortId;
        EXPECT_FALSE(a->bloc->state().error.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinkActiveInvitation,
    ::testing::Values(InvitationCase{"disable",
                                     [](QString shortId) -> std::shared_ptr<ShareLinkEvent> {
                                         return std::make_shared<RevokeShareLinkEvent>(shortId);
                                     }},
                      InvitationCase{"delete",
                                     [](QString shortId) -> std::shared_ptr<ShareLinkEvent> {
                                         return std::make_shared<DeleteShareLinkEvent>(shortId);
                                     }}),
    [](const ::testing::TestParamInfo<InvitationCase> &info) { return info.param.name; });

TEST_F(ShareLinkLinksTest, AHistoryFromTheBackendOffersItsQuickReconnections) {
    // Builds one history entry as the backend sends it. Role and time appear both inside
    // "connection" and at the top level, and are given the same values so that it does not matter
    // which one is read.
    auto entry = [](const char *shortId, const char *connectedAt, bool canReconnect, bool revoked,
                    const char *role, const char *mode) {
        return Json{{"connection", Json{{"id", std::string("c-") + shortId},
                                        {"role", role},
                                        {"localPlaybackMode", mode},
                                        {"isActive", false},
                                        {"connectedAt", connectedAt}}},
                    {"link", Json{{"shortId", shortId},
                                  {"name", shortId},
                                  {"mode", "Control"},
                                  {"isPersonal", false},
                                  {"isRevoked", revoked}}},
                    {"shortId", shortId},
                    {"linkName", shortId},
                    {"role", role},
                    {"connectedAt", connectedAt},
                    {"canReconnect", canReconnect}};
    };
    test::FakeSharedSessions &backend = fakes.sharedSessions();
    // The user signed in on A; under another id the entries would not show up in A's history.
    const QString user = QStringLiteral("fake-user-1");
    backend.addHistoryEntry(
        user, entry("older", "2026-03-01T10:00:00.000Z", true, false, "Controller", "RemoteOnly"));
    // Says that it can be reconnected, but its link is revoked, and that alone must keep it from
    // being offered.
    backend.addHistoryEntry(user, entry("gone", "2026-03-02T10:00:00.000Z", true, true, "Listener",
                                        "PlayOnThisDevice"));
    // A second entry for "older", two days after the first, which can no longer be reconnected.
    // The test expects neither of the two to be offered, although the first still says it can.
    backend.addHistoryEntry(
        user, entry("older", "2026-03-03T10:00:00.000Z", false, false, "Controller", "RemoteOnly"));
    backend.addHistoryEntry(
        user, entry("recent", "2026-03-04T10:00:00.000Z", true, false, "Owner", "RemoteOnly"));

    runOnA(std::make_shared<LoadConnectionHistoryEvent>());
    ASSERT_TRUE(a->bloc->links().state().connectionHistory.has_value());
    // A reference into the bloc's state: another event on A could replace the list, so none may
    // run while it is in use.
    const std::vector<ConnectionHistoryView> &history = *a->bloc->links().state().connectionHistory;
    ASSERT_EQ(history.size(), 4U);
    // Of the four entries only "recent" is left: "gone" is revoked, and the newest entry of
    // "older" cannot be reconnected.
    const std::vector<ConnectionHistoryView> offered = quickReconnectInvitations(history);
    ASSERT_EQ(offered.size(), 1U);
    EXPECT_EQ(offered[0].shortId, QStringLiteral("recent"));
    // The owner's own session: joined again to listen, never to steer.
    EXPECT_FALSE(supportsRemoteControl(offered[0]));
    // "recent" and the first "older" entry have the same playback mode, RemoteOnly, and differ in
    // role: the owner gets listen here, the controller gets remote control below.
    EXPECT_EQ(preferredJoinMode(offered[0]), ShareJoinMode::listen);
    const std::optional<ConnectionHistoryView> latest = latestQuickReconnect(history);
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->shortId, QStringLiteral("recent"));
    // The older remote-only controller entry would steer remotely.
    const auto older = std::find_if(history.begin(), history.end(), [](const auto &item) {
        // Two entries share this short id; the second condition picks the one from 1 March.
        return item.shortId == QStringLiteral("older") && item.canReconnect == true;
    });
    ASSERT_NE(older, history.end());
    EXPECT_EQ(preferredJoinMode(*older), ShareJoinMode::remoteControl);
}

} // namespace
} // namespace lirva::app::share_link
