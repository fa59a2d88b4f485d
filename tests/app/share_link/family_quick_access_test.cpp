// Family quick access against the fake relationships backend: the signed-in
// user (fake-user-1) has the family member fake-user-2 with two playback
// devices and the friend fake-user-3, whose devices are never asked for.
#include "app/share_link/family_quick_access.h"

#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "api/models/relationship_kind.h"
#include "api/rest/api_client.h"
#include "tests/support/fake_services/fake_relationships.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"
#include "utils/spawn.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

using relationships::GeneratedRelationshipsGateway;
using test::FakeRelationships;

// Each test gets its own backend with four signed-in users and a model that acts as user 1. The
// notifications count starts at 0 and covers this model only.
class FamilyQuickAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and gtest then skips the test body, so no test runs with
        // a null model.
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        // The order of the sign-ins gives the users their numbers: "family-a" is user 1 and
        // "family-d" is user 4.
        for (const char *system : {"family-a", "family-b", "family-c", "family-d"}) {
            tokens.push_back(QString::fromLatin1(fakes.signInToken(QString::fromLatin1(system))));
        }
        model = std::make_unique<FamilyQuickAccess>(as(1));
        QObject::connect(model.get(), &FamilyQuickAccess::changed, &context,
                         [this]() { ++notifications; });
    }

    // The gateway as the user with this number (1 to 4) calls.
    [[nodiscard]] GeneratedRelationshipsGateway as(int user) const {
        // User numbers start at 1 and the tokens at index 0. The backend's address is read on each
        // call, so the backend must have been started.
        return GeneratedRelationshipsGateway(api::rest::ApiClient::create(
            api::rest::HttpBearerAuth(tokens.at(static_cast<std::size_t>(user - 1))),
            QStringLiteral("http://") + fakes.backendAuthority()));
    }

    // Gives an empty list both for a relationship without an entry and for an entry without
    // devices; tests that must tell these apart count the key.
    [[nodiscard]] QStringList deviceIds(const QString &relationshipId) const {
        QStringList ids;
        const auto found = model->devicesByRelationship().find(relationshipId);
        if (found != model->devicesByRelationship().end()) {
            for (const auto &device : found->second) {
                ids << device.deviceId;
            }
        }
        return ids;
    }
    [[nodiscard]] QStringList relationshipIds() const {
        QStringList ids;
        for (const auto &relationship : model->relationships()) {
            ids << relationship.id.value_or(QString());
        }
        return ids;
    }

    // Members are destroyed in reverse order, so the model goes before the context its signal is
    // connected to and before the backend it calls.
    test::FakeServices fakes;
    std::vector<QString> tokens;
    QObject context;
    std::unique_ptr<FamilyQuickAccess> model;
    int notifications = 0;
};

// Lets a test wait for the end of a refresh without asking the model, which may be disposed or
// destroyed by then. The flag is shared, so it lives as long as the coroutine or the test needs
// it.
QCoro::Task<void> markDone(QCoro::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

const QString kFamily = QString::fromLatin1(FakeRelationships::kFamilyRelationshipId);

TEST_F(FamilyQuickAccessTest, ListsTheFamilyMembersDevicesAndNotTheFriend) {
    test::runTask(model->refresh());
    EXPECT_EQ(relationshipIds(), QStringList{kFamily});
    EXPECT_EQ(deviceIds(kFamily), (QStringList{QStringLiteral("fake-family-device-1"),
                                               QStringLiteral("fake-family-device-2")}));
    EXPECT_EQ(model->devicesByRelationship().size(), 1U);
    EXPECT_FALSE(model->isLoading());
    EXPECT_FALSE(model->hasError());
    // Loading, then loaded.
    EXPECT_EQ(notifications, 2);
    // Filtering the friend out of the result would not be enough: the request log shows that the
    // friend's devices were not even asked for.
    for (const QString &request : fakes.relationships().requests()) {
        EXPECT_FALSE(request.contains(QStringLiteral("fake-relationship-friend")))
            << request.toStdString();
    }
}

TEST_F(FamilyQuickAccessTest, AFriendAndAFamilyEntryWithABlankIdGiveNothing) {
    // The prepared answer replaces the next list: a friend with an id, a family entry with a blank
    // id and one with none. Such entries are skipped and do not count as an error.
    fakes.relationships().answerNext(
        QStringLiteral("GET /api/relationships"), 200,
        R"([{"id":"r-friend","kind":"Friend"},{"id":"  ","kind":"Family"},{"kind":"Family"}])");
    test::runTask(model->refresh());
    EXPECT_TRUE(model->relationships().empty());
    EXPECT_TRUE(model->devicesByRelationship().empty());
    EXPECT_FALSE(model->hasError());
    EXPECT_FALSE(model->isLoading());
}

TEST_F(FamilyQuickAccessTest, OneMembersFailedDevicesLeaveTheOtherMembersAndAnError) {
    // A second family member: user 4 accepts user 1's family invitation.
    const auto invite = test::runTask(as(1).createInvite(api::models::RelationshipKind::Family));
    // Both the invitation and its id are optional and are dereferenced just below, so the test
    // must stop here if either is missing.
    ASSERT_TRUE(invite && invite->id);
    const auto second =
        test::runTask(as(4).acceptInvite(fakes.relationships().inviteToken(*invite->id)));
    ASSERT_TRUE(second && second->id);
    // Only the first member's device request fails; the second member's is answered as usual.
    fakes.relationships().answerNext(QStringLiteral("GET /api/relationships/") + kFamily +
                                         QStringLiteral("/devices"),
                                     500, R"({"title":"boom"})");

    test::runTask(model->refresh());
    EXPECT_EQ(relationshipIds().size(), 2);
    EXPECT_TRUE(relationshipIds().contains(kFamily));
    EXPECT_TRUE(relationshipIds().contains(*second->id));
    // The failed member stays in the relationships but has no key in the device map, while the
    // other member has one.
    EXPECT_EQ(model->devicesByRelationship().count(kFamily), 0U);
    ASSERT_EQ(model->devicesByRelationship().count(*second->id), 1U);
    EXPECT_TRUE(model->hasError());
    EXPECT_FALSE(model->isLoading());

    // The next refresh loads all and clears the error.
    test::runTask(model->refresh());
    // The prepared failure was used up by the first refresh, so the same request now succeeds.
    EXPECT_FALSE(model->hasError());
    EXPECT_EQ(deviceIds(kFamily).size(), 2);
}

TEST_F(FamilyQuickAccessTest, AFailedListEmptiesTheModelWithAnError) {
    // Fills the model first; otherwise the empty lists below could simply be the starting state.
    test::runTask(model->refresh());
    ASSERT_EQ(relationshipIds(), QStringList{kFamily});
    fakes.relationships().answerNext(QStringLiteral("GET /api/relationships"), 500,
                                     R"({"title":"boom"})");
    test::runTask(model->refresh());
    EXPECT_TRUE(model->relationships().empty());
    EXPECT_TRUE(model->devicesByRelationship().empty());
    EXPECT_TRUE(model->hasError());
    EXPECT_FALSE(model->isLoading());
}

// Two writers share one bloc here: this model and, played by the test, another page. The model
// takes over what the bloc holds only after a refresh of its own.
TEST_F(FamilyQuickAccessTest, ShowsWhatAnotherPageWritesOnlyOnceItListedItself) {
    auto bloc = std::make_shared<relationships::RelationshipsBloc>();
    FamilyQuickAccess shared(as(1), bloc);
    int heard = 0;
    QObject::connect(&shared, &FamilyQuickAccess::changed, &context, [&heard]() { ++heard; });
    const std::vector<RelationshipView> family{
        RelationshipView{.id = kFamily, .kind = RelationshipKind::Family, .person = std::nullopt}};
    bloc->relationshipsListed(family, {});
    // Not listed by itself yet: nothing shown, nobody told.
    EXPECT_TRUE(shared.relationships().empty());
    EXPECT_EQ(heard, 0);

    test::runTask(shared.refresh());
    // Loading and loaded, as without a bloc: the model's own write to the bloc brings no third
    // notification.
    EXPECT_EQ(heard, 2);
    ASSERT_EQ(shared.relationships().size(), 1U);
    // Its answer went to the bloc, the friend with it.
    EXPECT_EQ(bloc->state().relationships->size(), 2U);
    // The family page's device refresh: shown and told once.
    bloc->devicesRefreshed({{kFamily, {}}});
    // One more than the two from the refresh. The member now has a key with an empty list, which
    // means "no devices" and not "not loaded".
    EXPECT_EQ(heard, 3);
    ASSERT_EQ(shared.devicesByRelationship().count(kFamily), 1U);
    EXPECT_TRUE(shared.devicesByRelationship().at(kFamily).empty());
}

TEST_F(FamilyQuickAccessTest, ARefreshDuringARefreshIsIgnored) {
    // The spawned refresh runs up to its first wait before control returns, so the model is
    // already loading on the next line.
    utils::spawn(model->refresh());
    ASSERT_TRUE(model->isLoading());
    test::runTask(model->refresh());
    // The ignored call returns without a notification, leaving just the first refresh's loading
    // one; its end brings the second.
    EXPECT_EQ(notifications, 1);
    ASSERT_TRUE(test::pumpUntil([this]() { return !model->isLoading(); }));
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(fakes.relationships().requests().count(QStringLiteral("GET /api/relationships")), 1);
}

TEST_F(FamilyQuickAccessTest, AfterDisposeNothingChangesAndNobodyIsTold) {
    auto done = std::make_shared<bool>(false);
    utils::spawn(markDone(model->refresh(), done));
    // Taken after the refresh has started, so the loading notification is already counted and any
    // later one would show.
    const int before = notifications;
    model->dispose();
    // The refresh in flight finishes without touching the model.
    ASSERT_TRUE(test::pumpUntil([done]() { return *done; }));
    EXPECT_TRUE(model->relationships().empty());
    EXPECT_TRUE(model->devicesByRelationship().empty());
    EXPECT_FALSE(model->hasError());
    // A refresh after dispose must still finish, or runTask would not get its result, but it does
    // so without a request.
    test::runTask(model->refresh());
    EXPECT_EQ(notifications, before);
    // The second refresh asked for nothing.
    EXPECT_EQ(fakes.relationships().requests().count(QStringLiteral("GET /api/relationships")), 1);
}

TEST_F(FamilyQuickAccessTest, AModelDestroyedDuringARefreshIsNotTouched) {
    auto done = std::make_shared<bool>(false);
    utils::spawn(markDone(model->refresh(), done));
    // The refresh is suspended on its request at this point, so the coroutine resumes after its
    // model is gone and must notice that before it touches a member.
    model.reset();
    ASSERT_TRUE(test::pumpUntil([done]() { return *done; }));
    // The loading notification from before the destruction is the only one.
    EXPECT_EQ(notifications, 1);
}

} // namespace
} // namespace lirva::app::share_link
