// The relationships' own bloc: each write of a loader lands at once, on the
// state current then, as a new state its listeners hear.
#include "app/share_link/relationships/relationships_bloc.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

namespace lirva::app::share_link::relationships {
// Named, not anonymous: the test files of this folder build as one unit.
namespace relationships_bloc_test {

// The person stays empty because summaryOf prints only ids.
RelationshipView relationship(const QString &id, RelationshipKind kind) {
    return RelationshipView{.id = id, .kind = kind, .person = std::nullopt};
}

RelationshipInviteView invite(const QString &id) {
    return RelationshipInviteView{.id = id,
                                  .kind = RelationshipKind::Friend,
                                  .status = RelationshipInviteStatus::Pending,
                                  .redeemedBy = std::nullopt};
}

// Each id serves as the name too, and the order of the ids is kept, which the expected summaries
// rely on.
std::vector<FamilyDeviceView> devices(const QStringList &ids) {
    std::vector<FamilyDeviceView> list;
    for (const QString &id : ids) {
        list.push_back(FamilyDeviceView{.deviceId = id,
                                        .name = id,
                                        .platform = std::nullopt,
                                        .available = true,
                                        .nowPlaying = std::nullopt});
    }
    return list;
}

// "relationships | invites | member:device,device … | friend:what …", each
// list "none" before it answered.
QString summaryOf(const RelationshipsState &state) {
    // Works for relationships and invitations alike. An empty optional gives "none", while a list
    // that was answered with nothing gives an empty string, so the two cases stay distinguishable
    // in a summary.
    const auto idsOf = [](const auto &list) {
        if (!list) {
            return QStringLiteral("none");
        }
        QStringList ids;
        for (const auto &each : *list) {
            ids << each.id.value_or(QString());
        }
        return ids.join(QLatin1Char(','));
    };
    QStringList members;
    // The expected strings follow the order in which the map is walked, with "fam" before "fam2".
    for (const auto &[id, list] : state.familyDevices) {
        QStringList ids;
        for (const FamilyDeviceView &device : list) {
            ids << device.deviceId;
        }
        // A member whose list is empty still prints its key, as "fam:", unlike a member with no
        // entry at all.
        members << id + QLatin1Char(':') + ids.join(QLatin1Char(','));
    }
    QStringList libraries;
    for (const auto &[id, library] : state.libraries) {
        // Loading wins over an error, and an error over the count. The count adds playlists and
        // likes, so a library with one like and no playlist prints "fr:1".
        libraries << id + QLatin1Char(':') +
                         (library.loading ? QStringLiteral("loading")
                                          : library.error.value_or(QString::number(
                                                library.playlists.size() + library.likes.size())));
    }
    // After listTheFamily the whole line reads "fam,fr | inv | fam:d1,d2 | fr:1".
    return idsOf(state.relationships) + QStringLiteral(" | ") + idsOf(state.invites) +
           QStringLiteral(" | ") + members.join(QLatin1Char(' ')) + QStringLiteral(" | ") +
           libraries.join(QLatin1Char(' '));
}

// What every case starts from: a family member with two devices, a friend
// whose library is known, one invitation.
void listTheFamily(RelationshipsBloc &bloc) {
    // A whole load carries no libraries, so the friend's library needs a second write below.
    bloc.listed({relationship(QStringLiteral("fam"), RelationshipKind::Family),
                 relationship(QStringLiteral("fr"), RelationshipKind::Friend)},
                {invite(QStringLiteral("inv"))},
                {{QStringLiteral("fam"), devices({QStringLiteral("d1"), QStringLiteral("d2")})}});
    // One default like is enough to make the count 1, which shows later whether the library
    // survived a write.
    bloc.libraryChanged(QStringLiteral("fr"), FriendLibraryView{.loading = false,
                                                                .likes = {FriendLikeView{}},
                                                                .playlists = {},
                                                                .error = std::nullopt});
}

struct WriteCase {
    const char *name;
    // Whether the family was listed before the write.
    bool listedBefore;
    // Takes the bloc as an argument, because the table is built before the test creates one.
    std::function<void(RelationshipsBloc &)> write;
    const char *expected;
};

class RelationshipsBlocWrites : public ::testing::TestWithParam<WriteCase> {};

// Runs one write against a fresh bloc and checks three things: listeners hear it exactly once, the
// state differs from the one before, and its summary matches. No event loop is turned in between,
// so a write that was delivered late would fail here.
TEST_P(RelationshipsBlocWrites, LandAtOnceOnTheCurrentLists) {
    const WriteCase &param = GetParam();
    RelationshipsBloc bloc;
    // Done before the listener is attached, so the two writes of the setup are not counted.
    if (param.listedBefore) {
        listTheFamily(bloc);
    }
    QObject context;
    int heard = 0;
    bloc.listen(&context, [&heard](const RelationshipsState &) { ++heard; });
    // A copy, not a reference: it has to keep the old state while the write puts a new one in its
    // place.
    const RelationshipsState previous = bloc.state();
    param.write(bloc);
    // One notification even when a write replaces several lists together, so listeners never see
    // half of it.
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(bloc.state().sameAs(previous));
    EXPECT_EQ(summaryOf(bloc.state()), QString::fromUtf8(param.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelationshipsBlocWrites,
    ::testing::Values(
        WriteCase{"AWholeLoadReplacesAllThreeListsAndKeepsTheLibraries", true,
                  [](RelationshipsBloc &bloc) {
                      // The empty invitations leave an empty second part, not "none": they were
                      // answered. The library of "fr" stays although "fr" is no longer among the
                      // relationships.
                      bloc.listed({relationship(QStringLiteral("fam2"), RelationshipKind::Family)},
                                  {}, {{QStringLiteral("fam2"), devices({QStringLiteral("d3")})}});
                  },
                  "fam2 |  | fam2:d3 | fr:1"},
        WriteCase{"AFirstLoadFillsAStateNeverListed", false,
                  [](RelationshipsBloc &bloc) {
                      // With no devices and no library written, the last two parts stay empty.
                      bloc.listed({relationship(QStringLiteral("fr"), RelationshipKind::Friend)},
                                  {invite(QStringLiteral("inv"))}, {});
                  },
                  "fr | inv |  | "},
        WriteCase{"RelationshipsAloneKeepTheInvitationsAndReplaceTheDevices", true,
                  [](RelationshipsBloc &bloc) {
                      // The device map is replaced as a whole: "fam" is still listed but loses d1
                      // and d2, since the new map names only "fam2". The invitations are not part
                      // of this write and stay.
                      bloc.relationshipsListed(
                          {relationship(QStringLiteral("fam"), RelationshipKind::Family),
                           relationship(QStringLiteral("fam2"), RelationshipKind::Family)},
                          {{QStringLiteral("fam2"), devices({QStringLiteral("d3")})}});
                  },
                  "fam,fam2 | inv | fam2:d3 | fr:1"},
        WriteCase{"RelationshipsAloneLeaveTheInvitationsUnknownWhenNeverListed", false,
                  [](RelationshipsBloc &bloc) {
                      // Invitations that were never listed must stay "none"; an empty list would
                      // claim the user has none.
                      bloc.relationshipsListed(
                          {relationship(QStringLiteral("fam"), RelationshipKind::Family)}, {});
                  },
                  "fam | none |  | "},
        WriteCase{
            "RefreshedDevicesReplaceOnlyTheirMembers", true,
            [](RelationshipsBloc &bloc) {
                // Merges by member, unlike the write above: "fam" keeps d1 and d2 while "fam2" is
                // added, even though no relationship of that id is listed.
                bloc.devicesRefreshed({{QStringLiteral("fam2"), devices({QStringLiteral("d3")})}});
            },
            "fam,fr | inv | fam:d1,d2 fam2:d3 | fr:1"},
        WriteCase{"AMemberRefreshedWithoutDevicesHasNone", true,
                  [](RelationshipsBloc &bloc) {
                      // An empty list is an answer too: it replaces d1 and d2, and the key stays,
                      // hence "fam:".
                      bloc.devicesRefreshed({{QStringLiteral("fam"), {}}});
                  },
                  "fam,fr | inv | fam: | fr:1"},
        WriteCase{"ALibraryBeingFetchedReplacesTheOneKnown", true,
                  [](RelationshipsBloc &bloc) {
                      // The loading view takes the place of the known library, so its one like is
                      // no longer counted.
                      bloc.libraryChanged(QStringLiteral("fr"), FriendLibraryView::loadingView());
                  },
                  "fam,fr | inv | fam:d1,d2 | fr:loading"},
        WriteCase{"AFailedLibraryKeepsItsSentence", false,
                  [](RelationshipsBloc &bloc) {
                      // A library can be written before any list has arrived; both lists remain
                      // "none".
                      bloc.libraryChanged(QStringLiteral("fam"),
                                          FriendLibraryView{.loading = false,
                                                            .likes = {},
                                                            .playlists = {},
                                                            .error = QStringLiteral("Gone")});
                  },
                  "none | none |  | fam:Gone"}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return info.param.name; });

// Covers both ends of the bloc's life: nothing known at first, and nothing taken after close().
TEST(RelationshipsBlocTest, NothingIsKnownBeforeTheFirstListAndAClosedBlocTakesNoWrite) {
    RelationshipsBloc bloc;
    EXPECT_FALSE(bloc.state().relationships.has_value());
    EXPECT_FALSE(bloc.state().invites.has_value());
    EXPECT_TRUE(bloc.state().familyDevices.empty());
    EXPECT_TRUE(bloc.state().libraries.empty());
    // Both calls below come after the close and must be dropped without a trace; the state itself
    // can still be read.
    bloc.close();
    listTheFamily(bloc);
    bloc.devicesRefreshed({{QStringLiteral("fam"), devices({QStringLiteral("d1")})}});
    EXPECT_EQ(summaryOf(bloc.state()), QStringLiteral("none | none |  | "));
}

} // namespace relationships_bloc_test
} // namespace lirva::app::share_link::relationships
