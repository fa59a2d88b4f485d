/*
 * Builds song rows and their parts, acts on them as a user would, and compares what was recorded.
 * Playback and analytics calls land in host.calls, a row's own callbacks in hooks, and saved
 * ratings in writes, each kept in order. Results come late: a single click waits out the
 * double-click interval, a rating needs settle, and replaced child widgets stay findable until
 * deferred deletes are flushed. The artist name tests at the end need neither the provider nor the
 * host.
 */
#include "app/catalogue/song_access.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/lirva_icon.h"
#include "app/components/slidable_wrapper.h"
#include "app/components/slide_actions.h"
#include "app/components/song/card/artist_name.h"
#include "app/components/song/card/song_card.h"
#include "app/components/song/card/song_card_pieces.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/x_theme.h"
#include "tests/app/catalogue/song_provider_test_support.h"
#include "tests/app/components/song/card/song_card_test_host.h"
#include "tests/support/run_task.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace lirva::app::components::song {
namespace {

using services::common::PlayerStateType;

// Song rows over the real song provider, its caches and the loopback music
// API, with a recording host for playback and analytics.
class SongCardTest : public catalogue::SongProviderFixture {
protected:
    // Pending work finishes while host, access and the context still exist; they belong to this
    // class and are destroyed before the base fixture.
    void TearDown() override { settle(); }

    // A null song is allowed and gives the skeleton row. The card keeps using the fixture's
    // objects, so it must not outlive the test.
    std::unique_ptr<SongCard> makeCard(apple::SongPtr song, SongCardOptions options = {}) {
        // The row calls this factory to get its bloc. It captures the fixture and seeds the
        // initial state from the same song that the bloc then manages.
        SongCardDeps deps{*access, host, [this](apple::SongPtr forSong) {
                              return std::make_unique<catalogue::SongBloc>(
                                  catalogue::SongBloc::initialStateFor(forSong), *access, store,
                                  forSong);
                          }};
        auto card = std::make_unique<SongCard>(ui, deps, std::move(song), std::move(options));
        // Fixes the geometry, so that the click position used below falls inside the tap area.
        card->resize(480, 72);
        card->show();
        return card;
    }
    // A song resolved in the user's storefront, as lists hold them.
    apple::SongPtr resolved(const QString &id, const QString &isrc) {
        addSong(id, isrc);
        auto songs = drive(provider->lookup().getSongsByIsrcAsync({isrc}));
        // ASSERT_EQ would not compile here, since it returns without a value; hence the check for
        // an empty list that follows.
        EXPECT_EQ(songs.size(), 1U);
        if (songs.empty()) {
            return nullptr;
        }
        // Equal storefronts are part of what makes a song playable; changing one of them is enough
        // to disable the row.
        songs.front()->currentStoreFront = QStringLiteral("us");
        songs.front()->userStoreFront = QStringLiteral("us");
        // Forgets the lookup made here, so a test sees only the batches it causes itself.
        isrcBatches.clear();
        return songs.front();
    }
    void click(SongCard &card) {
        QTest::mouseClick(card.tapArea(), Qt::LeftButton, {}, QPoint(200, 30));
    }
    // Takes the interval from the platform's style hints, so the wait matches the local setting
    // and not a fixed number.
    void waitOutDoubleClick() {
        scheduler.advance(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }

    ui::theme::CustomTheme theme;
    ui::UiContext ui{theme, scheduler};
    SongCardTestHost host;
    // Runs while the fixture is being constructed, so the base class must have provider ready by
    // then; creating it in SetUp would be too late.
    std::unique_ptr<catalogue::SongProviderAccess> access =
        std::make_unique<catalogue::SongProviderAccess>(*provider);
    QStringList hooks;
};

TEST_F(SongCardTest, WithoutASongItShowsTheSkeleton) {
    auto card = makeCard(nullptr);
    EXPECT_TRUE(card->showsSkeleton());
    // Without a song there is nothing to like or follow, so the row has no swipe wrapper at all.
    EXPECT_EQ(card->slidable(), nullptr);
}

// The names are built from the song's id, with 21 giving 21_song_card, slidable_21 and song_21.
// Code that finds rows by name depends on these forms.
TEST_F(SongCardTest, KeysFollowTheSongId) {
    auto card = makeCard(resolved(QStringLiteral("21"), QStringLiteral("GBCRD0000001")));
    EXPECT_EQ(card->objectName(), QStringLiteral("21_song_card"));
    EXPECT_FALSE(card->showsSkeleton());
    EXPECT_NE(card->findChild<SlidableWrapper *>(QStringLiteral("slidable_21")), nullptr);
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("song_21")), nullptr);
}

// spoil changes the song in place, and the row sees it because both hold the same object.
struct SongCardUnplayableCase {
    const char *name;
    std::function<void(apple::Song &)> spoil;
};

// Each case breaks one condition and leaves the others intact, so any one of the four is enough to
// block a tap.
TEST_F(SongCardTest, UnplayableSongsIgnoreTapsEntirely) {
    const SongCardUnplayableCase cases[] = {
        {"otherStorefront", [](apple::Song &s) { s.currentStoreFront = QStringLiteral("de"); }},
        {"unavailable", [](apple::Song &s) { s.loadedIsrc = apple::LoadedState::unavailable; }},
        {"noDuration", [](apple::Song &s) { s.attributes->durationInMillis.reset(); }},
        {"noPlayParams", [](apple::Song &s) { s.attributes->playParams.reset(); }},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case has its own id and ISRC, so a song spoiled earlier is not fetched again. For n
        // = 3 they are 33 and GBCRD0000103.
        const apple::SongPtr song = resolved(
            QString::number(30 + n), QStringLiteral("GBCRD00001%1").arg(n, 2, 10, QChar('0')));
        ++n;
        // Spoiled once the row holds it: a row given an unresolved song
        // refreshes it from the provider, which would mend it in place.
        auto card = makeCard(
            song, {.play = [this](const apple::SongPtr &) { hooks << QStringLiteral("before"); }});
        c.spoil(*song);
        // Drops whatever building the row recorded, leaving only the effects of the click.
        hooks.clear();
        host.calls.clear();
        click(*card);
        // A single click acts only after this interval, so without the wait the lists would be
        // empty even for a playable song.
        waitOutDoubleClick();
        EXPECT_TRUE(hooks.isEmpty()) << c.name;
        EXPECT_TRUE(host.calls.isEmpty()) << c.name;
    }
}

// The play callback must come before the move callback, and it must receive the very song the row
// was given.
TEST_F(SongCardTest, SingleClickPlaysWithTheMoveHookAndLogsTheTap) {
    const apple::SongPtr song = resolved(QStringLiteral("22"), QStringLiteral("GBCRD0000002"));
    auto card = makeCard(song, {.play =
                                    [this, song](const apple::SongPtr &tapped) {
                                        hooks << (tapped == song ? QStringLiteral("before")
                                                                 : QStringLiteral("other"));
                                    },
                                .moveFunction = [this] { hooks << QStringLiteral("move"); }});
    click(*card);
    // Not before a second click is ruled out.
    EXPECT_TRUE(hooks.isEmpty());
    waitOutDoubleClick();
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("before"), QStringLiteral("move")}));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("songTap GBCRD0000002")});
}

// A double click replaces the first click's pending single tap: play runs once and move does not
// run. Opening the player is queued separately from the play itself, which the second half uses to
// remove the row in between.
TEST_F(SongCardTest, DoubleClickPlaysWithoutMoveAndOpensNowPlayingWhileMounted) {
    const apple::SongPtr song = resolved(QStringLiteral("23"), QStringLiteral("GBCRD0000003"));
    SongCardOptions options{
        .play = [this](const apple::SongPtr &) { hooks << QStringLiteral("before"); },
        .moveFunction = [this] { hooks << QStringLiteral("move"); }};
    auto card = makeCard(song, options);
    const QPoint at(200, 30);
    QTest::mouseClick(card->tapArea(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(card->tapArea(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(card->tapArea(), Qt::LeftButton, {}, at);
    // Also gives the first click's single tap time to fire, so a tap that was not cancelled would
    // show up as a second play or a move.
    waitOutDoubleClick();
    EXPECT_EQ(hooks, QStringList{QStringLiteral("before")});
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("songTap GBCRD0000003"),
                                       QStringLiteral("openNowPlaying")}));
    // Removed before the queued opening: nothing opens.
    host.calls.clear();
    QTest::mouseClick(card->tapArea(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(card->tapArea(), Qt::LeftButton, {}, at);
    // The tap has been logged by now, but the opening is still waiting on the scheduler.
    card.reset();
    // One tick is enough to run the queued opening if the row's removal had not cancelled it.
    scheduler.advance(1);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("songTap GBCRD0000003")});
}

TEST_F(SongCardTest, DislikingTheCurrentSongGoesThroughCurrentPlayOnly) {
    const apple::SongPtr song = resolved(QStringLiteral("24"), QStringLiteral("GBCRD0000004"));
    // Set before the row is built. Being the current song is what sends the dislike to the host
    // instead of to the provider.
    host.setCurrent(song, PlayerStateType::play);
    auto card = makeCard(song);
    card->dislikeTap();
    settle();
    // The row changes no song: current play saves the dislike through the
    // provider, which publishes the disliked song.
    EXPECT_EQ(card->bloc()->state().data()->song, song);
    EXPECT_NE(song->rating(), -1);
    EXPECT_EQ(host.calls,
              (QStringList{QStringLiteral("dislikeCurrent"), QStringLiteral("hint=-1")}));
    // A write here would mean that the dislike was saved twice, once by the row and once by
    // current play.
    EXPECT_TRUE(writes.isEmpty());
}

// Unlike a dislike, a like of the current song is saved by the row itself, and the host is only
// told the new rating.
TEST_F(SongCardTest, LikingTheCurrentSongInformsCurrentPlayAndSavesTheLike) {
    const apple::SongPtr song = resolved(QStringLiteral("25"), QStringLiteral("GBCRD0000005"));
    host.setCurrent(song, PlayerStateType::pause);
    auto card = makeCard(song);
    card->loveTap();
    // The like has to be in place before the second tap, which reads it to decide between setting
    // and removing.
    settle();
    EXPECT_EQ(host.calls,
              (QStringList{QStringLiteral("currentRating=1"), QStringLiteral("hint=1")}));
    EXPECT_EQ(writes, QStringList{QStringLiteral("25=1")});
    // Loving it again takes the like back.
    host.calls.clear();
    card->loveTap();
    settle();
    // Taking the like back reports rating 0 to current play but gives no hint.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("currentRating=0")});
    // writes was not cleared, so it holds both saves in order.
    EXPECT_EQ(writes, (QStringList{QStringLiteral("25=1"), QStringLiteral("25=0")}));
}

TEST_F(SongCardTest, DislikingAnotherSongSavesTheDislike) {
    const apple::SongPtr song = resolved(QStringLiteral("26"), QStringLiteral("GBCRD0000006"));
    // No current song is set, so the row saves the rating itself and the host only receives the
    // hint.
    auto card = makeCard(song);
    card->dislikeTap();
    settle();
    EXPECT_EQ(writes, QStringList{QStringLiteral("26=-1")});
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("hint=-1")});
}

TEST_F(SongCardTest, SwipeLoveRatesTheSongAndColoursItsArtworkBorder) {
    const apple::SongPtr song = resolved(QStringLiteral("27"), QStringLiteral("GBCRD0000007"));
    auto card = makeCard(song);
    // Opens the pane from code, as dragging is not what is tested here; the slide still needs its
    // 400 ms.
    card->slidable()->open(SlidableWrapper::Pane::start);
    scheduler.advance(400);
    auto *love = card->findChild<BaseSlideAction *>(QStringLiteral("slide_action_like"));
    ASSERT_NE(love, nullptr);
    QTest::mouseClick(love, Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    // The row shows the provider's rated song; the one it was given stays.
    const apple::SongPtr shown = card->bloc()->state().data()->song;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rating(), 1);
    EXPECT_NE(song->rating(), 1);
    // The rating rebuilds parts of the row, and widgets dropped with deleteLater remain children
    // until this flush. Without it findChild could return the old image with its old border
    // colour.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto *image = card->findChild<ImageSong *>(QStringLiteral("song_image"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ratingColor(), QColor(0xFF, 0x4D, 0x8D));
    EXPECT_EQ(writes, QStringList{QStringLiteral("27=1")});
}

// A rating of 100 stands for one still loading: it shows a heart that cannot be clicked. Only 1
// and -1 give a button, while 0 and no rating show nothing.
TEST_F(SongCardTest, LoadingRatingShowsTheHeartAndNoButton) {
    const apple::SongPtr song = resolved(QStringLiteral("28"), QStringLiteral("GBCRD0000008"));
    struct FavoriteCase {
        std::optional<qint64> rating;
        const char *button;
        bool heart;
    } cases[] = {
        {100, nullptr, true},
        {1, "song_favorite_like", false},
        {-1, "song_favorite_dislike", false},
        {0, nullptr, false},
        {std::nullopt, nullptr, false},
    };
    for (const FavoriteCase &c : cases) {
        const FavoriteIcon favorite(ui, *access, host, song, c.rating, song->isrcKey());
        EXPECT_EQ(favorite.findChild<QWidget *>(QStringLiteral("song_loading_heart")) != nullptr,
                  c.heart);
        const auto *button = favorite.findChild<AppleInteractiveSurface *>();
        // Compares presence first, so that a missing button and an unexpected one both fail; the
        // name is read only when there is one.
        EXPECT_EQ(button != nullptr, c.button != nullptr);
        if (button != nullptr && c.button != nullptr) {
            EXPECT_EQ(button->objectName(), QString::fromLatin1(c.button));
        }
    }
}

// Both gestures use the same button. A single click saves 0 for the song, while a double click
// passes the icon's rating of 1 on to the artist.
TEST_F(SongCardTest, FavoriteClickRemovesTheRatingAndDoubleClickRatesTheArtist) {
    const apple::SongPtr song = resolved(QStringLiteral("41"), QStringLiteral("GBCRD0000011"));
    const FavoriteIcon favorite(ui, *access, host, song, 1, song->isrcKey());
    auto *button = favorite.findChild<AppleInteractiveSurface *>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_EQ(writes, QStringList{QStringLiteral("41=0")});
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("hint=0")});
    host.calls.clear();
    QTest::mouseDClick(button, Qt::LeftButton);
    // Checked without settle, so the artist call has to be made during the event itself.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("artist=1")});
}

TEST_F(SongCardTest, FilterMarkTellsWhyASongWillBeSkipped) {
    const apple::SongPtr song = resolved(QStringLiteral("29"), QStringLiteral("GBCRD0000009"));
    // Set before the row is built, so the mark has to be there from the start.
    host.filtersAccept = false;
    auto card = makeCard(song);
    EXPECT_NE(card->findChild<LirvaIcon *>(QStringLiteral("song_filter_skip")), nullptr);
    host.filtersAccept = true;
    // Assigning the flag notifies nobody; the row asks again when it gets this signal.
    Q_EMIT host.filtersChanged();
    // The removed mark stays findable until its deferred delete has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card->findChild<LirvaIcon *>(QStringLiteral("song_filter_skip")), nullptr);
}

// The marks at a row's end (loved, disliked, loading, skipped, unavailable)
// are one size and stand in one slot: whichever a row shows, it ends where
// the others do.
TEST_F(SongCardTest, TrailingMarksAreOneSizeInOneSlot) {
    struct MarkCase {
        const char *name;
        std::optional<qint64> rating;
        bool filtered;
        bool unavailable;
        const char *mark;
    } cases[] = {
        {"loved", 1, false, false, "song_favorite_like"},
        {"disliked", -1, false, false, "song_favorite_dislike"},
        {"skipped", 0, true, false, "song_filter_skip"},
        {"unavailable", 0, false, true, "song_filter_unavailable"},
    };
    // The first case sets the reference and later ones are compared with it, so the slot may move
    // as a whole without failing the test.
    std::optional<QRect> first;
    int n = 0;
    for (const MarkCase &c : cases) {
        const apple::SongPtr song = resolved(
            QString::number(60 + n), QStringLiteral("GBCRD00006%1").arg(n, 2, 10, QChar('0')));
        ++n;
        // Written straight to the song before the row exists, so the mark is right at once and no
        // save is involved.
        song->attributes->rating = c.rating;
        if (c.unavailable) {
            song->loadedIsrc = apple::LoadedState::unavailable;
        }
        host.filtersAccept = !c.filtered;
        // The mark is read right after construction, without settle, so a refresh from the
        // provider gets no chance to change the song first.
        auto card = makeCard(song);
        const QWidget *found = card->findChild<QWidget *>(QString::fromLatin1(c.mark));
        ASSERT_NE(found, nullptr) << c.name;
        // The painted mark: the glyph itself, or the button's glyph.
        const QWidget *mark = found;
        if (const auto *glyph = found->findChild<LirvaIcon *>()) {
            mark = glyph;
        }
        // The marks sit at different depths in the widget tree, so their positions are mapped to
        // the card before they are compared.
        const QRect rect(mark->mapTo(card.get(), QPoint(0, 0)), mark->size());
        EXPECT_EQ(rect.size(), QSize(16, 16)) << c.name;
        if (!first) {
            first = rect;
        } else {
            // With equal sizes, matching right edges and vertical centres mean that the marks
            // cover the same pixels.
            EXPECT_EQ(rect.right(), first->right()) << c.name;
            EXPECT_EQ(rect.center().y(), first->center().y()) << c.name;
        }
    }
    host.filtersAccept = true;
    // The loading heart stands in the same slot as the rating button.
    const apple::SongPtr song = resolved(QStringLiteral("69"), QStringLiteral("GBCRD0000069"));
    const FavoriteIcon loading(ui, *access, host, song, 100, song->isrcKey());
    const FavoriteIcon loved(ui, *access, host, song, 1, song->isrcKey());
    const auto *heart = loading.findChild<QWidget *>(QStringLiteral("song_loading_heart"));
    const auto *button = loved.findChild<AppleInteractiveSurface *>();
    ASSERT_NE(heart, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(heart->size(), QSize(16, 16));
    // The heart is smaller than its slot, so the slot is measured by its parent, which must be as
    // large as the button.
    EXPECT_EQ(heart->parentWidget()->size(), button->size());
}

TEST_F(SongCardTest, PlayingMarkFollowsTheCurrentSongAndIsAbsentFromHistory) {
    const apple::SongPtr song = resolved(QStringLiteral("40"), QStringLiteral("GBCRD0000010"));
    auto card = makeCard(song);
    // The same song in a history row carries no playing mark, whatever the player does.
    auto history = makeCard(song, {.isHistory = true});
    auto *mark = card->findChild<StateOfSongWidget *>();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(history->findChild<StateOfSongWidget *>(), nullptr);
    EXPECT_FALSE(mark->shownAsset().has_value());
    // The existing mark follows each change at once, with no rebuild and no settle; stop clears
    // the image again.
    host.setCurrent(song, PlayerStateType::play);
    EXPECT_EQ(mark->shownAsset(), QStringLiteral(":/assets/icon_app/lirva_splash.png"));
    host.setCurrent(song, PlayerStateType::pause);
    EXPECT_EQ(mark->shownAsset(), QStringLiteral(":/assets/icon_app/lirva_loading.png"));
    host.setCurrent(song, PlayerStateType::stop);
    EXPECT_FALSE(mark->shownAsset().has_value());
}

// An equal id settles it even when the ISRCs differ. Otherwise the ISRCs are compared without
// regard to case or surrounding spaces, so " aa " matches AA, and two missing ISRCs do not count
// as a match.
TEST_F(SongCardTest, CurrentSongMatchesByIdFirstThenByIsrcKey) {
    struct MatchCase {
        const char *name;
        std::optional<QString> id;
        std::optional<QString> isrc;
        std::optional<QString> currentId;
        std::optional<QString> currentIsrc;
        bool current;
    } cases[] = {
        {"sameId", QStringLiteral("1"), QStringLiteral("AA"), QStringLiteral("1"),
         QStringLiteral("BB"), true},
        {"otherIdSameIsrc", QStringLiteral("1"), QStringLiteral("AA"), QStringLiteral("2"),
         QStringLiteral(" aa "), true},
        {"noIdSameIsrc", std::nullopt, QStringLiteral("AA"), QStringLiteral("2"),
         QStringLiteral("AA"), true},
        {"nothingShared", QStringLiteral("1"), QStringLiteral("AA"), QStringLiteral("2"),
         QStringLiteral("BB"), false},
        {"noKeys", std::nullopt, std::nullopt, QStringLiteral("2"), std::nullopt, false},
    };
    for (const MatchCase &c : cases) {
        apple::Song song;
        song.id = c.id;
        // attributes is optional and empty in a new song, so it has to be created before the ISRC
        // can be set.
        song.attributes.emplace();
        song.attributes->isrc = c.isrc;
        apple::Song current;
        current.id = c.currentId;
        current.attributes.emplace();
        current.attributes->isrc = c.currentIsrc;
        EXPECT_EQ(StateOfSongWidget::isCurrent(song, current), c.current) << c.name;
    }
}

TEST_F(SongCardTest, ExplicitMarkSitsAtTheLeadingTopCorner) {
    const apple::SongPtr song = resolved(QStringLiteral("42"), QStringLiteral("GBCRD0000012"));
    song->attributes->contentRating = QStringLiteral("explicit");
    QWidget frame;
    ImageSong *image =
        ImageSong::fromSong(ui, &host, song, std::nullopt, false, std::nullopt, &frame);
    const QWidget *mark = image->findChild<QWidget *>(QStringLiteral("song_explicit_content"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->geometry().topLeft(), QPoint(2, 2));
    // Children inherit the direction from the frame, and the mark has to move without a resize or
    // a new image.
    frame.setLayoutDirection(Qt::RightToLeft);
    // QRect::right() is the last pixel inside the rectangle, so a 2 px margin puts it at width - 1
    // - 2.
    EXPECT_EQ(mark->geometry().right(), image->width() - 1 - 2);
    EXPECT_EQ(mark->geometry().top(), 2);
}

TEST_F(SongCardTest, RatingColourAndScrollOffsets) {
    EXPECT_EQ(SongCard::getColor(1, theme), QColor(0xFF, 0x4D, 0x8D));
    EXPECT_EQ(SongCard::getColor(-1, theme), theme.colors().secondary);
    // Ratings other than 1 and -1 give a fully transparent colour, so no border shows. That covers
    // the loading value 100 as well as no rating.
    EXPECT_EQ(SongCard::getColor(0, theme).alpha(), 0);
    EXPECT_EQ(SongCard::getColor(100, theme).alpha(), 0);
    EXPECT_EQ(SongCard::getColor(std::nullopt, theme).alpha(), 0);
    const Scroll2Song scroll = SongCard::scroll2Song(1000, 72);
    // An extent of 1000 gives an offset of 400, and the card height comes back unchanged.
    EXPECT_DOUBLE_EQ(scroll.screenOffset, 400);
    EXPECT_DOUBLE_EQ(scroll.cardHeight, 72);
}

} // namespace
} // namespace lirva::app::components::song

namespace lirva::app::components::song {
namespace {

// Uses the conditions that block a tap on a row, so a greyed name and a dead row go together.
TEST(SongCardArtistNameTest, FromSongGreysTheNameOfASongThatCannotPlay) {
    struct ArtistCase {
        const char *name;
        std::function<void(apple::Song &)> change;
        bool disabled;
    } cases[] = {
        {"playable", [](apple::Song &) {}, false},
        {"noDuration", [](apple::Song &s) { s.attributes->durationInMillis.reset(); }, true},
        {"noPlayParams", [](apple::Song &s) { s.attributes->playParams.reset(); }, true},
        {"unavailable", [](apple::Song &s) { s.loadedIsrc = apple::LoadedState::unavailable; },
         true},
        {"otherStorefront", [](apple::Song &s) { s.currentStoreFront = QStringLiteral("de"); },
         true},
    };
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    for (const ArtistCase &c : cases) {
        // Starts from a playable song, and the case then takes away one requirement. The first
        // case changes nothing and proves the starting point.
        apple::Song song;
        song.id = QStringLiteral("1");
        song.userStoreFront = QStringLiteral("us");
        song.currentStoreFront = QStringLiteral("us");
        song.attributes.emplace();
        song.attributes->artistName = QStringLiteral("Nora Vale");
        song.attributes->durationInMillis = 1000;
        song.attributes->playParams.emplace();
        c.change(song);
        const ArtistName::Params params = ArtistName::paramsFromSong(song);
        EXPECT_EQ(params.disabled, c.disabled) << c.name;
        EXPECT_EQ(params.name, QStringLiteral("Nora Vale"));
        EXPECT_EQ(params.mode, ui::WidgetMode::primary);
        EXPECT_FALSE(params.shadow);
        const ArtistName view(ui, params);
        const ui::XTheme xTheme(theme.theme());
        // The expected colour is taken from the theme with the same disabled flag, so the test
        // follows the palette and still catches a name that ignores the flag.
        EXPECT_EQ(view.textColor(),
                  xTheme.songArtistTextStyle(nullptr, c.disabled, true, false).color)
            << c.name;
    }
    // A song without attributes must not be dereferenced; it counts as disabled and has an empty
    // name.
    apple::Song bare;
    EXPECT_TRUE(ArtistName::paramsFromSong(bare).disabled);
    EXPECT_TRUE(ArtistName::paramsFromSong(bare).name.isEmpty());
}

TEST(SongCardArtistNameTest, RatingMarkAndTapAreOptional) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    QStringList asked;
    int taps = 0;
    // The view calls ratingMark with the artist's id, the size it wants and a parent. The widget
    // returned is created under that parent, which then owns it.
    ArtistName::Params params{.artistId = QStringLiteral("art-1"),
                              .name = QStringLiteral("Nora Vale"),
                              .onTap = [&taps] { ++taps; },
                              .ratingMark =
                                  [&asked](const QString &id, int size, QWidget *parent) {
                                      asked << id + QStringLiteral("@") + QString::number(size);
                                      return new QWidget(parent);
                                  }};
    ArtistName view(ui, params);
    // One entry means that the mark was requested once during construction, at 16 px.
    EXPECT_EQ(asked, QStringList{QStringLiteral("art-1@16")});
    auto *surface = view.findChild<AppleInteractiveSurface *>();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton);
    // The clock is not advanced, so this tap fires at once, unlike a song row's, which waits for a
    // second click.
    EXPECT_EQ(taps, 1);
    const ArtistName plain(ui, ArtistName::Params{.name = QStringLiteral("Nora Vale")});
    // Without onTap the name gets no interactive surface, so clicks are not swallowed by a name
    // that does nothing.
    EXPECT_EQ(plain.findChild<AppleInteractiveSurface *>(), nullptr);
}

} // namespace
} // namespace lirva::app::components::song
