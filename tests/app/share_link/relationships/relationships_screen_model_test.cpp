// The relationships screen's state against the fake relationships backend:
// the signed-in user (fake-user-1) has the family member fake-user-2 (two
// playback devices) and the friend fake-user-3. The session port is a
// recording stand-in; the family refresh runs on a virtual clock.
#include "api/rest/api_client.h"
#include "app/share_link/relationships/relationships_screen_model.h"
#include "tests/support/fake_services/fake_relationships.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::share_link::relationships {
// Named, not anonymous: the test files of this folder build as one unit.
namespace relationships_screen_model_test {

// What the model answers: the views the pages read.
using app::share_link::RelationshipInviteStatus;
using app::share_link::RelationshipKind;
using test::FakeRelationships;

// Taken from the fake's own constants, so the ids match what its backend answers and logs.
const QString kFamily = QString::fromLatin1(FakeRelationships::kFamilyRelationshipId);
const QString kFriend = QString::fromLatin1(FakeRelationships::kFriendRelationshipId);
// Expected where a failure has no sentence of its own, here a blank invitation link and a local
// session error. The comparison is exact, including the curly apostrophe.
const QString kGeneric = QStringLiteral("Couldn’t complete the request. Please try again.");

// Finishes without waiting, standing for a link dialog that closes as soon as it opens.
QCoro::Task<void> nothingShown() {
    co_return;
}

// A type of its own, so that isSignInCancelled can tell a cancelled sign-in from the plain
// std::runtime_error of a failed one.
class SignInCancelled final : public std::runtime_error {
public:
    SignInCancelled() : std::runtime_error("cancelled") {}
};

// What the model asked of the shared session.
struct SessionCalls {
    std::optional<QString> active;
    // Holds closes and selections together in call order, so one comparison proves both what was
    // asked and that nothing else was.
    QStringList log;
    // The completion of the last device selection, held back until a test calls it: with nullptr
    // for success, with an exception for failure, or after the model is gone.
    std::function<void(std::exception_ptr)> pendingDone;
};

// Gives each test its own fake backend, signed-in token, virtual clock and recording session.
// Models are created inside the tests and call back into this fixture, so they must be destroyed
// before it.
class RelationshipsScreenModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // without a backend.
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        token = QString::fromLatin1(fakes.signInToken(QStringLiteral("relationships-model")));
    }

    // Builds a new client on each call from the token and the address of the running fake, so it
    // is usable only after SetUp.
    [[nodiscard]] GeneratedRelationshipsGateway gateway() const {
        return GeneratedRelationshipsGateway(
            api::rest::ApiClient::create(api::rest::HttpBearerAuth(token),
                                         QStringLiteral("http://") + fakes.backendAuthority()));
    }

    // Wires a model to the fixture. The callbacks read the fixture's fields when they are called,
    // so a test may change session.active or signInFailure after the model exists.
    std::unique_ptr<RelationshipsScreenModel> make(RelationshipsSection section,
                                                   QString language = QStringLiteral("en")) {
        RelationshipsScreenModelDeps deps;
        deps.section = section;
        deps.bloc = sharedBloc;
        deps.makeGateway = [this]() { return gateway(); };
        deps.languageCode = [language]() { return language; };
        deps.scheduler = &scheduler;
        deps.session.activeFamilyRelationshipId = [this]() { return session.active; };
        deps.session.closeSession = [this]() {
            // Notes how many requests the backend had seen at that moment, which lets a test prove
            // that the close came before the next request.
            session.log << QStringLiteral("close after %1 requests").arg(requests().size());
        };
        deps.session.selectFamilyDevice = [this](const QString &relationshipId,
                                                 const QString &deviceId,
                                                 std::function<void(std::exception_ptr)> onDone) {
            // Only records the request and keeps the completion; the device stays busy until the
            // test completes it.
            session.log << QStringLiteral("select ") + relationshipId + QLatin1Char(' ') + deviceId;
            session.pendingDone = std::move(onDone);
        };
        deps.signIn = [this]() { return signInResult(); };
        deps.isSignInCancelled = [](const std::exception_ptr &error) {
            // An exception_ptr can't be inspected directly, so it is thrown again and sorted by
            // the type that catches it.
            try {
                std::rethrow_exception(error);
            } catch (const SignInCancelled &) {
                return true;
            } catch (...) {
                return false;
            }
        };
        deps.openNowPlaying = [this]() { ++nowPlayingOpened; };
        return std::make_unique<RelationshipsScreenModel>(std::move(deps));
    }

    // Reads signInFailure when the sign-in is asked for: null succeeds, anything else reaches the
    // model as the task's exception.
    QCoro::Task<void> signInResult() {
        if (signInFailure) {
            std::rethrow_exception(signInFailure);
        }
        co_return;
    }

    [[nodiscard]] const QStringList &requests() { return fakes.relationships().requests(); }
    // Matches anywhere in the logged request, so "GET /api/relationships" also counts requests for
    // paths below it, such as a member's devices.
    [[nodiscard]] int count(const QString &fragment) {
        return static_cast<int>(requests().filter(fragment).size());
    }
    // A member without an entry and one with an empty list both give an empty result; tests that
    // need the difference look at familyDevices() itself.
    [[nodiscard]] static QStringList deviceIds(const RelationshipsScreenModel &model,
                                               const QString &relationshipId) {
        QStringList ids;
        const auto found = model.familyDevices().find(relationshipId);
        if (found != model.familyDevices().end()) {
            for (const auto &device : found->second) {
                ids << device.deviceId;
            }
        }
        return ids;
    }
    // start() only begins the load. Its answers arrive through the event loop, which is turned
    // here until loading() drops. The helper returns void because a fatal assertion requires it.
    void startAndLoad(RelationshipsScreenModel &model) {
        model.start();
        ASSERT_TRUE(test::pumpUntil([&model]() { return !model.loading(); }));
    }

    test::FakeServices fakes;
    QString token;
    // Time moves only when a test advances it, so no periodic refresh can slip in while the event
    // loop is pumped.
    utils::VirtualScheduler scheduler;
    SessionCalls session;
    std::exception_ptr signInFailure;
    int nowPlayingOpened = 0;
    // The bloc the models made next share; none: each its own.
    std::shared_ptr<RelationshipsBloc> sharedBloc;
};

TEST_F(RelationshipsScreenModelTest, LoadsTheListsAndEveryFamilyMembersDevices) {
    auto model = make(RelationshipsSection::friends);
    // True even before start(), so the page never shows an empty list as if it were the answer.
    EXPECT_TRUE(model->loading());
    startAndLoad(*model);
    ASSERT_EQ(model->relationships().size(), 2U);
    EXPECT_TRUE(model->invites().empty());
    EXPECT_EQ(deviceIds(*model, kFamily), (QStringList{QStringLiteral("fake-family-device-1"),
                                                       QStringLiteral("fake-family-device-2")}));
    // Two relationships but one entry: the friend gets no device list, not even an empty one.
    EXPECT_EQ(model->familyDevices().size(), 1U);
    EXPECT_FALSE(model->error());
    EXPECT_FALSE(model->accountRequired());
    // The friend's devices are never asked for.
    EXPECT_EQ(count(kFriend), 0);
}

// Both models use one bloc, yet each shows its lists only once it has loaded itself. After that, a
// write made through one page is visible in the other.
TEST_F(RelationshipsScreenModelTest, PagesOnOneBlocShareTheListsFromTheirOwnFirstLoadOn) {
    sharedBloc = std::make_shared<RelationshipsBloc>();
    auto family = make(RelationshipsSection::family);
    auto friends = make(RelationshipsSection::friends);
    startAndLoad(*family);
    // Proves that the lists are already in the bloc, so the empty friends page below is the page's
    // own choice and not missing data.
    ASSERT_TRUE(sharedBloc->state().relationships.has_value());
    EXPECT_EQ(sharedBloc->state().relationships->size(), 2U);
    EXPECT_EQ(sharedBloc->state().familyDevices.at(kFamily).size(), 2U);
    // The friends page has not loaded yet: it still opens on its progress
    // indicator, not on the family page's lists.
    EXPECT_TRUE(friends->relationships().empty());
    EXPECT_TRUE(friends->familyDevices().empty());

    startAndLoad(*friends);
    EXPECT_EQ(friends->relationships().size(), 2U);
    // A library the friends page fetched is in the bloc the family page reads.
    test::runTask(friends->loadLibrary(kFriend));
    EXPECT_FALSE(family->libraries().at(kFriend).loading);
    // A device refresh of the family page reaches the friends page.
    int friendsHeard = 0;
    // Attached only after both pages have loaded, so their loads are not counted.
    sharedBloc->listen(friends.get(),
                       [&friendsHeard](const RelationshipsState &) { ++friendsHeard; });
    test::runTask(family->refreshFamilyDevices());
    // One refresh is heard as one change, however many devices it brings.
    EXPECT_EQ(friendsHeard, 1);
    EXPECT_EQ(deviceIds(*friends, kFamily).size(), 2);
}

TEST_F(RelationshipsScreenModelTest, AnAccountRequiredAnswerShowsTheSignInGateWithoutASentence) {
    // The backend now answers that an account is needed. The model must raise the gate and leave
    // error() empty, since the gate itself is the explanation.
    fakes.relationships().setAccountRequired(true);
    auto model = make(RelationshipsSection::family);
    startAndLoad(*model);
    EXPECT_TRUE(model->accountRequired());
    EXPECT_FALSE(model->error());
    fakes.relationships().setAccountRequired(false);
    // A later load that succeeds has to take the gate down again without a new model.
    test::runTask(model->load());
    EXPECT_FALSE(model->accountRequired());
    EXPECT_EQ(model->relationships().size(), 2U);
}

// The devices belong to the load: if one member's request fails, the whole load fails, but what an
// earlier load brought stays on show.
TEST_F(RelationshipsScreenModelTest, OneMembersFailedDevicesFailTheLoadAndKeepTheLists) {
    auto model = make(RelationshipsSection::family, QStringLiteral("ru"));
    startAndLoad(*model);
    // Replaces only the next matching answer, so it is set after the first load, which has to
    // succeed.
    fakes.relationships().answerNext(QStringLiteral("GET /api/relationships/") + kFamily +
                                         QStringLiteral("/devices"),
                                     404, "relationship_missing");
    test::runTask(model->load());
    // The sentence follows the model's language, "ru" here, and names the cause instead of the
    // generic text.
    EXPECT_EQ(model->error(),
              QStringLiteral("Семейный доступ больше недоступен. Обновите список."));
    EXPECT_EQ(model->relationships().size(), 2U);
    EXPECT_EQ(deviceIds(*model, kFamily).size(), 2);
    EXPECT_FALSE(model->loading());
}

TEST_F(RelationshipsScreenModelTest, FamilyDevicesRefreshEvery15SecondsAndNeverTwiceAtOnce) {
    auto model = make(RelationshipsSection::family);
    startAndLoad(*model);
    const QString devices = QStringLiteral("/devices");
    // The one request of the first load; the counts below build on it.
    ASSERT_EQ(count(devices), 1);
    // One millisecond short of the 15-second period; the advance by 1 below reaches 15,000 and
    // starts the refresh.
    scheduler.advance(14'999);
    EXPECT_FALSE(model->familyRefreshRunning());
    scheduler.advance(1);
    ASSERT_TRUE(model->familyRefreshRunning());
    // The next tick comes while the first refresh still waits for its answer.
    scheduler.advance(15'000);
    // The event loop was not turned between the two ticks, so the first refresh was still waiting
    // at the second. Two requests in all, the load's and one refresh's, show that this tick was
    // skipped and not queued.
    ASSERT_TRUE(test::pumpUntil([&model]() { return !model->familyRefreshRunning(); }));
    EXPECT_EQ(count(devices), 2);
    // A skipped tick must not stop the cycle: the next period refreshes again and brings the count
    // to 3.
    scheduler.advance(15'000);
    ASSERT_TRUE(test::pumpUntil([&model]() { return !model->familyRefreshRunning(); }));
    EXPECT_EQ(count(devices), 3);
    EXPECT_EQ(deviceIds(*model, kFamily).size(), 2);
}

TEST_F(RelationshipsScreenModelTest, AFailedRefreshIsSilentAndChangesNothing) {
    auto model = make(RelationshipsSection::family);
    startAndLoad(*model);
    int changes = 0;
    // Connected after the load, so only signals caused by the refresh are counted.
    QObject::connect(model.get(), &RelationshipsScreenModel::changed, model.get(),
                     [&changes]() { ++changes; });
    // The path is left open at the end, so it fits the device request that the refresh sends next.
    fakes.relationships().answerNext(QStringLiteral("GET /api/relationships/"), 500,
                                     R"({"title":"boom"})");
    test::runTask(model->refreshFamilyDevices());
    // Not even a changed signal: a background failure must not redraw the page, show a sentence or
    // drop known devices.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(model->error());
    EXPECT_EQ(deviceIds(*model, kFamily).size(), 2);
}

TEST_F(RelationshipsScreenModelTest, OtherSectionsNeverRefreshDevices) {
    for (const RelationshipsSection section :
         {RelationshipsSection::friends, RelationshipsSection::requests}) {
        auto model = make(section);
        // The fake's log keeps growing across both sections, so each pass compares with its own
        // starting count.
        const int before = count(QStringLiteral("/devices"));
        startAndLoad(*model);
        // Three full refresh periods; a timer running in these sections would add requests to the
        // two expected.
        scheduler.advance(45'000);
        test::runTask(model->load());
        // One load, then the reload: two device requests, no refresh.
        EXPECT_EQ(count(QStringLiteral("/devices")) - before, 2);
        EXPECT_FALSE(model->familyRefreshRunning());
    }
}

TEST_F(RelationshipsScreenModelTest, RemovingTheControlledRelationshipClosesTheSessionFirst) {
    auto model = make(RelationshipsSection::family);
    startAndLoad(*model);
    session.active = kFamily;
    // The count before the removal is also the index of the next request. With 5 requests so far,
    // the close logs 5 and requests().at(5) has to be the DELETE, so the session was closed before
    // the relationship went away.
    const int before = static_cast<int>(requests().size());
    test::runTask(model->remove(kFamily));
    ASSERT_EQ(session.log, QStringList{QStringLiteral("close after %1 requests").arg(before)});
    EXPECT_EQ(requests().at(before), QStringLiteral("DELETE /api/relationships/") + kFamily);
    // Reloaded: the family member is gone, and nothing is busy.
    EXPECT_EQ(model->relationships().size(), 1U);
    EXPECT_TRUE(model->familyDevices().empty());
    EXPECT_TRUE(model->busyIds().isEmpty());
}

TEST_F(RelationshipsScreenModelTest, RemovingAnotherRelationshipLeavesTheSessionAlone) {
    auto model = make(RelationshipsSection::friends);
    startAndLoad(*model);
    // The session controls the family member while the friend is removed, so the ids differ and
    // nothing may be closed.
    session.active = kFamily;
    test::runTask(model->remove(kFriend));
    EXPECT_TRUE(session.log.isEmpty());
    ASSERT_EQ(model->relationships().size(), 1U);
    EXPECT_EQ(model->relationships()[0].id, kFamily);
}

// The relationship survives with another kind, so two remain after the reload, but its devices go.
// As the session was controlling this member, it is closed here as well.
TEST_F(RelationshipsScreenModelTest, ChangingToFriendDowngradesAndReloads) {
    auto model = make(RelationshipsSection::family);
    startAndLoad(*model);
    session.active = kFamily;
    test::runTask(model->downgrade(kFamily));
    EXPECT_EQ(session.log.size(), 1);
    EXPECT_EQ(
        count(QStringLiteral("POST /api/relationships/") + kFamily + QStringLiteral("/downgrade")),
        1);
    ASSERT_EQ(model->relationships().size(), 2U);
    EXPECT_EQ(model->relationships()[0].kind, RelationshipKind::Friend);
    EXPECT_TRUE(model->familyDevices().empty());
}

TEST_F(RelationshipsScreenModelTest, AFailedChangeShowsItsSentenceAndDoesNotReload) {
    auto model = make(RelationshipsSection::friends);
    startAndLoad(*model);
    // Counts the list requests so far; an unchanged number afterwards proves that no reload
    // followed the failure.
    const int lists = count(QStringLiteral("GET /api/relationships"));
    // A friend cannot be downgraded: 409 relationship_not_family.
    test::runTask(model->downgrade(kFriend));
    EXPECT_EQ(model->error(),
              QStringLiteral("Family access is no longer available. Refresh the list."));
    EXPECT_EQ(count(QStringLiteral("GET /api/relationships")), lists);
    // The busy mark has to go on failure too, or the row would stay locked.
    EXPECT_TRUE(model->busyIds().isEmpty());
}

TEST_F(RelationshipsScreenModelTest, RevokingAnInvitationListsItAsRevoked) {
    // Created through the gateway directly, before the model exists, so the model meets it as an
    // invitation already on the backend.
    const auto invite =
        test::runTask(gateway().createInvite(api::models::RelationshipKind::Friend));
    // Checks the answer and its id together, because both are dereferenced below.
    ASSERT_TRUE(invite && invite->id);
    auto model = make(RelationshipsSection::requests);
    startAndLoad(*model);
    ASSERT_EQ(model->invites().size(), 1U);
    EXPECT_EQ(model->invites()[0].status, RelationshipInviteStatus::Pending);
    test::runTask(model->revokeInvite(*invite->id));
    // Revoking does not remove the entry: the reload still brings one invitation, now with another
    // status.
    ASSERT_EQ(model->invites().size(), 1U);
    EXPECT_EQ(model->invites()[0].status, RelationshipInviteStatus::Revoked);
}

TEST_F(RelationshipsScreenModelTest, AFriendsLibraryLoadsOnceEvenAfterAFailure) {
    auto model = make(RelationshipsSection::friends);
    startAndLoad(*model);
    test::runTask(model->loadLibrary(kFamily));
    // A reference into the current state, read only before the next library load writes a new one.
    const FriendLibraryView &loaded = model->libraries().at(kFamily);
    EXPECT_FALSE(loaded.loading);
    EXPECT_FALSE(loaded.error);
    // One library load sends two requests with this limit; a third would mean that something was
    // fetched twice.
    EXPECT_EQ(count(QStringLiteral("limit=30")), 2);

    fakes.relationships().answerNext(QStringLiteral("GET /api/relationships/") + kFriend +
                                         QStringLiteral("/library/likes"),
                                     403, R"({"code":"relationship_access_revoked"})");
    // Stays true once set. The loading state lasts only until the answers arrive, so it has to be
    // caught in a changed signal and can't be checked afterwards.
    auto loading = std::make_shared<bool>(false);
    QObject::connect(
        model.get(), &RelationshipsScreenModel::changed, model.get(), [&model, loading]() {
            // A lookup with find, since a change may be signalled before this friend has an entry.
            const auto found = model->libraries().find(kFriend);
            *loading = *loading || (found != model->libraries().end() && found->second.loading);
        });
    test::runTask(model->loadLibrary(kFriend));
    EXPECT_TRUE(*loading);
    const FriendLibraryView &failed = model->libraries().at(kFriend);
    EXPECT_EQ(failed.error,
              QStringLiteral("Family access is no longer available. Refresh the list."));
    // One refused request fails the library as a whole: the view holds the sentence and neither
    // list.
    EXPECT_TRUE(failed.likes.empty());
    EXPECT_TRUE(failed.playlists.empty());
    // A failed library counts as asked for, just like a loaded one, so neither call below may send
    // a request.
    const int asked = static_cast<int>(requests().size());
    test::runTask(model->loadLibrary(kFriend));
    test::runTask(model->loadLibrary(kFamily));
    EXPECT_EQ(static_cast<int>(requests().size()), asked);
}

TEST_F(RelationshipsScreenModelTest, ACreatedInvitationShowsItsLinkThenIsListed) {
    auto model = make(RelationshipsSection::family);
    startAndLoad(*model);
    // The section decides which kind the invitation dialog starts with: Family here, Friend on the
    // friends page.
    EXPECT_EQ(model->preselectedInviteKind(), RelationshipKind::Family);
    QStringList shown;
    test::runTask(model->createInvite(
        RelationshipKind::Family, [&shown, &model](QString url, RelationshipKind kind) {
            shown << url
                  << (kind == RelationshipKind::Family ? QStringLiteral("family")
                                                       : QStringLiteral("friend"));
            // The list is loaded after the link was seen, not before.
            shown << QString::number(model->invites().size());
            // The list size was recorded above, before this task is handed back; the expected "0"
            // shows that the reload had not yet happened.
            return nothingShown();
        }));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("https://lirva.app/invite/")));
    EXPECT_EQ(shown[1], QStringLiteral("family"));
    EXPECT_EQ(shown[2], QStringLiteral("0"));
    // Once the callback's task is done, the reload brings the new invitation without a further
    // call.
    ASSERT_EQ(model->invites().size(), 1U);
    EXPECT_EQ(model->invites()[0].kind, RelationshipKind::Family);
    EXPECT_FALSE(model->error());
}

TEST_F(RelationshipsScreenModelTest, AnInvitationWithoutALinkShowsNothingAndDoesNotReload) {
    auto model = make(RelationshipsSection::friends);
    startAndLoad(*model);
    EXPECT_EQ(model->preselectedInviteKind(), RelationshipKind::Friend);
    // The request succeeds with status 200, but its link is three spaces. It has to count as
    // missing, so the callback is not called and the generic sentence appears.
    fakes.relationships().answerNext(QStringLiteral("POST /api/relationship-invites"), 200,
                                     R"({"id":"i-1","kind":"Friend","inviteUrl":"   "})");
    const int lists = count(QStringLiteral("GET /api/relationships"));
    bool shown = false;
    test::runTask(
        model->createInvite(RelationshipKind::Friend, [&shown](QString, RelationshipKind) {
            shown = true;
            return nothingShown();
        }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(model->error(), kGeneric);
    EXPECT_EQ(count(QStringLiteral("GET /api/relationships")), lists);
}

TEST_F(RelationshipsScreenModelTest, TakingControlOfADeviceOpensNowPlayingOnSuccessOnly) {
    auto model = make(RelationshipsSection::family);
    startAndLoad(*model);
    const QString device = QStringLiteral("fake-family-device-1");
    // Returns while the selection is still pending; the assertions that follow look at this state
    // in between.
    model->connectFamilyDevice(kFamily, device);
    EXPECT_EQ(session.log,
              QStringList{QStringLiteral("select ") + kFamily + QLatin1Char(' ') + device});
    // Device entries carry the "device:" prefix, which keeps them apart from the plain
    // relationship ids in the same set.
    EXPECT_TRUE(model->busyIds().contains(QStringLiteral("device:") + device));
    // A session conflict reaches the completion as a local error.
    std::exchange(session.pendingDone,
                  {})(std::make_exception_ptr(std::logic_error("session conflict")));
    // The failed completion has to free the device, so that the user can try again, as the second
    // attempt below does.
    EXPECT_FALSE(model->busyIds().contains(QStringLiteral("device:") + device));
    EXPECT_EQ(model->error(), kGeneric);
    EXPECT_EQ(nowPlayingOpened, 0);

    model->connectFamilyDevice(kFamily, device);
    // std::exchange empties the stored completion before calling it, so each one runs once and a
    // new attempt can store its own.
    std::exchange(session.pendingDone, {})(nullptr);
    EXPECT_TRUE(model->busyIds().isEmpty());
    // The sentence left by the first attempt must be gone after the successful one.
    EXPECT_FALSE(model->error());
    EXPECT_EQ(nowPlayingOpened, 1);
}

TEST_F(RelationshipsScreenModelTest, ACompletionAfterTheScreenIsGoneChangesNothing) {
    auto model = make(RelationshipsSection::family);
    startAndLoad(*model);
    model->connectFamilyDevice(kFamily, QStringLiteral("fake-family-device-1"));
    // The session still holds the completion when the model is destroyed. Calling it next must not
    // reach the dead model or open the now-playing page.
    model.reset();
    std::exchange(session.pendingDone, {})(nullptr);
    EXPECT_EQ(nowPlayingOpened, 0);
}

struct SignInCase {
    const char *name;
    // A function, so each case builds its exception when it runs; a null result stands for
    // success.
    std::function<std::exception_ptr()> failure;
    // Whether the gate is still up afterwards: only a successful sign-in takes it down.
    bool accountRequired;
    std::optional<QString> error;
};

TEST_F(RelationshipsScreenModelTest, SigningInLoadsOrExplainsTheFailure) {
    const std::vector<SignInCase> cases{
        {"success", []() { return std::exception_ptr(); }, false, std::nullopt},
        {"cancelled", []() { return std::make_exception_ptr(SignInCancelled()); }, true,
         std::nullopt},
        {"failed", []() { return std::make_exception_ptr(std::runtime_error("no network")); }, true,
         QStringLiteral("Couldn’t sign in with Apple. Please try again.")}};
    for (const SignInCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts again behind the gate with a new model, so no case inherits the outcome
        // of the one before.
        fakes.relationships().setAccountRequired(true);
        auto model = make(RelationshipsSection::family);
        startAndLoad(*model);
        ASSERT_TRUE(model->accountRequired());
        // From here on the backend would accept a load, so whether the gate stays depends on the
        // sign-in alone.
        fakes.relationships().setAccountRequired(false);
        signInFailure = c.failure();
        bool sawSigningIn = false;
        // signingIn() is true only while the sign-in runs, so it is collected from the signals; |=
        // keeps a true value once seen.
        QObject::connect(model.get(), &RelationshipsScreenModel::changed, model.get(),
                         [&model, &sawSigningIn]() { sawSigningIn |= model->signingIn(); });
        test::runTask(model->signIn());
        EXPECT_TRUE(sawSigningIn);
        EXPECT_FALSE(model->signingIn());
        EXPECT_EQ(model->accountRequired(), c.accountRequired);
        // A cancelled sign-in gives no sentence, as the user chose it; only a real failure is
        // explained.
        EXPECT_EQ(model->error(), c.error);
    }
}

} // namespace relationships_screen_model_test
} // namespace lirva::app::share_link::relationships
