/*
 * Tests the button that adds the current song to the library: what it shows for a given library
 * and song, and how it behaves between a press and the store's answer. The look comes from the
 * library read through LibrarySongDeps and the song last rendered; a press adds a pending state
 * that hides the button. The library signal of SongStore ends that state when it names the same
 * song, and rendering another song ends it too.
 */
#include "app/apple/song/song.h"
#include "app/catalogue/native_song.h"
#include "app/catalogue/song_store.h"
#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/screens/now_playing/library_song.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QEnterEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace lirva::app::screens::now_playing {
namespace {

using Look = LibrarySong::Look;
using Library = std::optional<QHash<QString, catalogue::NativeSong>>;

apple::SongPtr librarySongOf(std::optional<QString> id) {
    auto song = std::make_shared<apple::Song>();
    song->id = std::move(id);
    return song;
}

// An empty list gives a library that is loaded but holds nothing, which is not the same as
// std::nullopt, a library not loaded yet.
Library libraryOf(const QStringList &ids) {
    QHash<QString, catalogue::NativeSong> map;
    for (const QString &id : ids) {
        map.insert(id, catalogue::NativeSong::withId(id));
    }
    return map;
}

// The tests change library directly and emit signals on store, playing the part of the provider;
// ids the button asks to add collect in added.
struct LibraryFixture {
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    catalogue::SongStore store;
    Library library;
    QStringList added;
    int reads = 0;

    LibrarySongDeps deps() {
        LibrarySongDeps d;
        // The explicit return type hands out the fixture's own library instead of a copy, so a
        // song inserted later by a test is there on the next read.
        d.library = [this]() -> const Library & {
            ++reads;
            return library;
        };
        d.add = [this](const QString &id) { added << id; };
        d.store = &store;
        return d;
    }
};

// With hasSong false a null song is rendered and songId is ignored, whereas an unset songId with
// hasSong true means a song that has no id.
struct LibraryLookCase {
    const char *name;
    Library library;
    bool hasSong;
    std::optional<QString> songId;
    Look expected;
};

class LibrarySongLookTest : public testing::TestWithParam<LibraryLookCase> {};

TEST_P(LibrarySongLookTest, ShowsWhatTheLibraryKnowsOfTheSong) {
    const auto &c = GetParam();
    LibraryFixture f;
    f.library = c.library;
    LibrarySong button({f.theme, f.scheduler}, f.deps());
    button.render(c.hasSong ? librarySongOf(c.songId) : nullptr);
    EXPECT_EQ(button.look(), c.expected);
    // A hidden look must also hide the widget itself, and the other looks must not.
    EXPECT_EQ(button.isHidden(), c.expected == Look::hidden);
    if (c.expected == Look::added) {
        EXPECT_EQ(button.button()->glyphView()->glyph(), components::Glyph::check);
        EXPECT_EQ(button.button()->objectName(), QStringLiteral("library_song_added"));
    }
    if (c.expected == Look::add) {
        EXPECT_EQ(button.button()->glyphView()->glyph(), components::Glyph::add);
        EXPECT_EQ(button.button()->toolTip(), QStringLiteral("Add to library"));
    }
}

// The button stays hidden for a library that is unset or empty, even if the song could be added.
// Once the library has a song, an id it lacks, or no id at all, gives the plus.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibrarySongLookTest,
    testing::Values(LibraryLookCase{"libraryNeverLoaded", std::nullopt, true,
                                    QStringLiteral("1440857781"), Look::hidden},
                    LibraryLookCase{"emptyLibraryHidesEvenAnAddableSong", libraryOf({}), true,
                                    QStringLiteral("1440857781"), Look::hidden},
                    LibraryLookCase{"songInTheLibrary", libraryOf({QStringLiteral("1440857781")}),
                                    true, QStringLiteral("1440857781"), Look::added},
                    LibraryLookCase{"songNotInTheLibrary",
                                    libraryOf({QStringLiteral("1440857781")}), true,
                                    QStringLiteral("1440857799"), Look::add},
                    LibraryLookCase{"songWithoutId", libraryOf({QStringLiteral("1440857781")}),
                                    true, std::nullopt, Look::add},
                    LibraryLookCase{"noSong", libraryOf({QStringLiteral("1440857781")}), false,
                                    std::nullopt, Look::hidden}),
    [](const testing::TestParamInfo<LibraryLookCase> &info) { return info.param.name; });

TEST(LibrarySongTest, APressHidesThePlusUntilTheStoreAnnouncesTheSong) {
    LibraryFixture f;
    // The library needs some song in it, or the plus would be hidden from the start; "100" serves
    // no other purpose here.
    f.library = libraryOf({QStringLiteral("100")});
    LibrarySong button({f.theme, f.scheduler}, f.deps());
    button.render(librarySongOf(QStringLiteral("200")));
    ASSERT_EQ(button.look(), Look::add);
    button.show();
    // Hover is set by sending the enter event by hand, so that the check further down has a hover
    // to see cleared.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(button.button(), &enter);
    ASSERT_TRUE(button.button()->isHovered());
    QTest::mouseClick(button.button(), Qt::LeftButton);
    EXPECT_EQ(f.added, QStringList{QStringLiteral("200")});
    // The press has passed on the id, but the library does not hold it yet, so the button hides
    // rather than claim success.
    EXPECT_TRUE(button.isPending());
    EXPECT_EQ(button.look(), Look::hidden);
    // Another song's id changes nothing.
    emit f.store.library(QStringLiteral("300"));
    EXPECT_EQ(button.look(), Look::hidden);
    // The provider records the id, then announces it.
    f.library->insert(QStringLiteral("200"), catalogue::NativeSong::withId(QStringLiteral("200")));
    // The signal carries just the id, so the button must look into the library again; the insert
    // therefore has to come before it.
    emit f.store.library(QStringLiteral("200"));
    EXPECT_FALSE(button.isPending());
    EXPECT_EQ(button.look(), Look::added);
    // The check mark takes no tap, and the pressed plus's hover is gone.
    EXPECT_FALSE(button.button()->isHovered());
    QTest::mouseClick(button.button(), Qt::LeftButton);
    // Still the one id from the first press, so the second click added nothing.
    EXPECT_EQ(f.added.size(), 1);
}

TEST(LibrarySongTest, ASongWithoutIdHidesOnPressAndAddsNothing) {
    LibraryFixture f;
    f.library = libraryOf({QStringLiteral("100")});
    LibrarySong button({f.theme, f.scheduler}, f.deps());
    button.render(librarySongOf(std::nullopt));
    // Calls add() directly, the same step a press leads to; the button hides although there is no
    // id to hand to the callback.
    button.add();
    EXPECT_TRUE(f.added.isEmpty());
    EXPECT_EQ(button.look(), Look::hidden);
}

TEST(LibrarySongTest, TheNextSongDropsThePendingAdd) {
    LibraryFixture f;
    f.library = libraryOf({QStringLiteral("100")});
    LibrarySong button({f.theme, f.scheduler}, f.deps());
    button.render(librarySongOf(QStringLiteral("200")));
    button.add();
    ASSERT_EQ(button.look(), Look::hidden);
    // The same song drawn again keeps waiting.
    button.render(librarySongOf(QStringLiteral("200")));
    // The song rendered again is a new object with the same id, so the button must compare ids and
    // not pointers to go on waiting.
    EXPECT_EQ(button.look(), Look::hidden);
    // "100" is already in the library, so a leftover pending state would show up as hidden instead
    // of the check mark.
    button.render(librarySongOf(QStringLiteral("100")));
    EXPECT_EQ(button.look(), Look::added);
}

} // namespace
} // namespace lirva::app::screens::now_playing
