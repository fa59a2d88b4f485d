/*
 * Sends events to the artist bloc and checks the state it shows: how the albums of two storefronts
 * are merged and marked, and how a rating is shown, stored and passed on. A test first gives the
 * catalogue its artists, then builds a bloc, sends an event and waits until the bloc is idle
 * before reading its state. Blocs built in one test share the fixture's store, provider and auth,
 * so a rating changed through the provider can reach a bloc that sent no event.
 */
#include "app/catalogue/artist_bloc.h"
#include "tests/app/catalogue/artist_provider_test_support.h"

#include <gtest/gtest.h>

namespace lirva::app::catalogue {
namespace {

class ArtistBlocTest : public ArtistProviderFixture {
protected:
    std::unique_ptr<ArtistBloc> makeBloc() {
        return std::make_unique<ArtistBloc>(store, *provider, auth);
    }

    // Handles the event and waits until the bloc is idle again.
    void handle(ArtistBloc &bloc, std::shared_ptr<ArtistEvent> event) {
        // Taken before the event is added, so that a state change made during the call itself is
        // counted too.
        const int before = bloc.state().version();
        bloc.add(std::move(event));
        ASSERT_TRUE(test::pumpUntil(
            [&]() {
                scheduler.advance(1);
                // A bloc that has not begun is not loading either, so the version must have moved
                // as well. Waiting for the writes lets the caller read stored values or restart
                // straight after.
                return bloc.state().version() > before && !bloc.state().isLoading() &&
                       bloc.writesInFlight() == 0;
            },
            scheduler));
    }

    static QStringList shownAlbums(const ArtistBloc &bloc) {
        const auto &data = bloc.state().data();
        // No data and no artist both give an empty list, which none of the expected lists is, so a
        // failed load cannot pass for a match.
        return data && data->artist ? albumNames(*data->artist) : QStringList();
    }
};

struct MergeCase {
    const char *name;
    std::vector<nlohmann::ordered_json> requested; // in "ru"
    std::vector<nlohmann::ordered_json> own;       // in "us"
    // The album names in the order shown, including the storefront mark where one is due.
    QStringList expected;
};

class ArtistBlocMergeTest
    : public ArtistBlocTest
    , public ::testing::WithParamInterface<MergeCase> {};

TEST_P(ArtistBlocMergeTest, AlbumsOfOneStorefrontAloneCarryItsCode) {
    const MergeCase &c = GetParam();
    addArtist(QStringLiteral("ru"), QStringLiteral("7"), c.requested);
    addArtist(QStringLiteral("us"), QStringLiteral("7"), c.own);
    auto bloc = makeBloc();
    // Visits the artist in "ru" while the user's own storefront is "us", so there are two lists to
    // merge.
    handle(*bloc, std::make_shared<LoadArtistEvent>(QStringLiteral("7"), QStringLiteral("ru"), true,
                                                    true));
    EXPECT_EQ(shownAlbums(*bloc), c.expected);
    // A second visit from the caches shows every mark once.
    handle(*bloc, std::make_shared<LoadArtistEvent>(QStringLiteral("7"), QStringLiteral("ru"), true,
                                                    true));
    // The first visit may have left its albums in the caches; marking an already marked name again
    // would give "[RU] [RU] Beta".
    EXPECT_EQ(shownAlbums(*bloc), c.expected);
}

// In the second case a1 is in both lists and stays plain, b1 is only in "ru" and c1 only in "us",
// so they get their marks, the requested storefront's albums coming first. In the third, x1 and y1
// differ in id and letter case but count as one album, shown with the requested storefront's
// spelling.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArtistBlocMergeTest,
    ::testing::Values(MergeCase{"BothStorefrontsListTheAlbum",
                                {artistProviderAlbum("a1", "Alpha")},
                                {artistProviderAlbum("a1", "Alpha")},
                                {QStringLiteral("Alpha")}},
                      MergeCase{
                          "EachStorefrontHasOneOfItsOwn",
                          {artistProviderAlbum("a1", "Alpha"), artistProviderAlbum("b1", "Beta")},
                          {artistProviderAlbum("a1", "Alpha"), artistProviderAlbum("c1", "Gamma")},
                          {QStringLiteral("Alpha"), QStringLiteral("[RU] Beta"),
                           QStringLiteral("[US] Gamma")}},
                      MergeCase{"TheSameNameUnderAnotherIdIsOneAlbum",
                                {artistProviderAlbum("x1", "Same Name")},
                                {artistProviderAlbum("y1", "same name")},
                                {QStringLiteral("Same Name")}},
                      MergeCase{"OnlyTheOwnStorefrontHasAlbums",
                                {},
                                {artistProviderAlbum("c1", "Gamma")},
                                {QStringLiteral("[US] Gamma")}}),
    [](const ::testing::TestParamInfo<MergeCase> &info) { return std::string(info.param.name); });

TEST_F(ArtistBlocTest, TheOwnStorefrontIsAskedOnce) {
    addArtist(QStringLiteral("us"), QStringLiteral("7"), {artistProviderAlbum("a1", "Alpha")});
    auto bloc = makeBloc();
    handle(*bloc, std::make_shared<LoadArtistEvent>(QStringLiteral("7"), std::nullopt, true, true));
    // One detail request and no batch: with no second storefront there is nothing to merge, and
    // the album gets no mark.
    EXPECT_EQ(detailRequests, 1);
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(shownAlbums(*bloc), QStringList{QStringLiteral("Alpha")});
}

struct RatingCase {
    const char *name;
    // Ratings are 1 for liked, 0 for none and -1 for disliked.
    int stored;
    int chosen;
};

class ArtistBlocRatingTest
    : public ArtistBlocTest
    , public ::testing::WithParamInterface<RatingCase> {};

// Whatever was stored, the rating the user chose is shown at once, stored,
// and shown again after a restart.
TEST_P(ArtistBlocRatingTest, TheShownRatingIsTheStoredOne) {
    const RatingCase &c = GetParam();
    addArtist(QStringLiteral("us"), QStringLiteral("7"), {artistProviderAlbum("a1", "Alpha")});
    // Stored before the bloc exists, so the load has to pick the rating up from the provider.
    drive(provider->putRatingAsync(QStringLiteral("7"), c.stored));
    ASSERT_EQ(provider->getRating(QStringLiteral("7")), c.stored);
    auto bloc = makeBloc();
    handle(*bloc, std::make_shared<LoadArtistEvent>(QStringLiteral("7"), std::nullopt, true, true));
    ASSERT_EQ(bloc->state().data()->rating, c.stored);
    handle(*bloc, std::make_shared<RatingArtistEvent>(c.chosen));
    EXPECT_EQ(bloc->state().data()->rating, c.chosen);
    EXPECT_EQ(provider->getRating(QStringLiteral("7")), c.chosen);
    // The old bloc goes before the restart, so the rating shown afterwards can come only from what
    // was stored.
    bloc.reset();
    restart();
    auto reopened = makeBloc();
    handle(*reopened,
           std::make_shared<LoadArtistEvent>(QStringLiteral("7"), std::nullopt, true, true));
    EXPECT_EQ(reopened->state().data()->rating, c.chosen);
}

// Pairs each of the three stored ratings with each of the three chosen ones. The event sets the
// chosen value as it is: liked and then 1 stays 1, with no toggling.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArtistBlocRatingTest,
    ::testing::Values(RatingCase{"LikedLikedAgain", 1, 1}, RatingCase{"LikedCleared", 1, 0},
                      RatingCase{"LikedDisliked", 1, -1}, RatingCase{"NoneLiked", 0, 1},
                      RatingCase{"NoneNone", 0, 0}, RatingCase{"NoneDisliked", 0, -1},
                      RatingCase{"DislikedLiked", -1, 1}, RatingCase{"DislikedCleared", -1, 0},
                      RatingCase{"DislikedDislikedAgain", -1, -1}),
    [](const ::testing::TestParamInfo<RatingCase> &info) { return std::string(info.param.name); });

// The toggling happens before the event, in these helpers: a tap on the active rating clears it (1
// to 0), while a tap on the opposite one switches directly (-1 to 1) without stopping at none.
TEST_F(ArtistBlocTest, ALikeOrDislikeTapTogglesTheShownValue) {
    EXPECT_EQ(artistLikeTarget(1), 0);
    EXPECT_EQ(artistLikeTarget(0), 1);
    EXPECT_EQ(artistLikeTarget(-1), 1);
    EXPECT_EQ(artistDislikeTarget(-1), 0);
    EXPECT_EQ(artistDislikeTarget(0), -1);
    EXPECT_EQ(artistDislikeTarget(1), -1);
}

TEST_F(ArtistBlocTest, ARatingChangeRedrawsOnlyTheBlocsOfThatArtist) {
    addArtist(QStringLiteral("us"), QStringLiteral("7"), {artistProviderAlbum("a1", "Alpha")});
    addArtist(QStringLiteral("us"), QStringLiteral("8"), {artistProviderAlbum("b1", "Beta")});
    auto first = makeBloc();
    auto other = makeBloc();
    handle(*first,
           std::make_shared<LoadArtistEvent>(QStringLiteral("7"), std::nullopt, true, true));
    handle(*other,
           std::make_shared<LoadArtistEvent>(QStringLiteral("8"), std::nullopt, true, true));
    // Read after both loads are done, so that only the rating change can move the versions from
    // here on.
    const int otherVersion = other->state().version();
    const int firstVersion = first->state().version();
    drive(provider->putRatingAsync(QStringLiteral("7"), 1));
    // Waits for the redraw of the artist's own bloc first; checked earlier, the other bloc's
    // unchanged version would prove nothing.
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            scheduler.advance(1);
            return first->state().version() > firstVersion;
        },
        scheduler));
    EXPECT_EQ(other->state().version(), otherVersion);
}

} // namespace
} // namespace lirva::app::catalogue
