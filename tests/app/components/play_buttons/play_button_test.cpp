#include "app/components/base_icon_button.h"
#include "app/components/glyph.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_buttons/add_resource_button.h"
#include "app/components/play_buttons/forward_button.h"
#include "app/components/play_buttons/play_button.h"
#include "app/components/play_buttons/random_icon_button.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace lirva::app::components::play_buttons {
namespace {

using services::common::PlayerStateType;

// A bloc stand-in: its state is set by the test and each request waits
// until the test settles it.
class PlayButtonTestSource final : public PlayButtonSource {
public:
    PlayButtonTestSource() = default;
    // Requests a test left open end with the stand-in, so no waiting task
    // outlives it.
    ~PlayButtonTestSource() override {
        // Requests that were already settled or failed are skipped; only the ones still waiting
        // are completed.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (!pending[i].isCompleted()) {
                settle(i);
            }
        }
    }
    PlayButtonTestSource(const PlayButtonTestSource &) = delete;
    PlayButtonTestSource &operator=(const PlayButtonTestSource &) = delete;

    // The state is stored before the signal goes out, so a listener that reads playerState() from
    // its slot gets the new value. The signal is sent even when the value is unchanged.
    void setState(std::optional<PlayerStateType> next) {
        state = next;
        Q_EMIT stateChanged();
    }
    [[nodiscard]] std::optional<PlayerStateType> playerState() const override { return state; }
    // The task runs at once up to its first wait, so the target and its completion are listed as
    // soon as the caller's toggle() returns. The copy kept in the list shares its outcome with the
    // local one, which is how settle() and fail() wake this task later.
    QCoro::Task<void> requestPlaybackAsync(PlayerStateType target) override {
        requests.push_back(target);
        const utils::SharedCompletion<bool> done;
        pending.push_back(done);
        co_await done.waitAsync();
    }
    // at() throws for an index with no request, so a test that settles a tap that never asked
    // fails instead of passing quietly.
    void settle(std::size_t index) { pending.at(index).complete(true); }
    // The error is thrown again out of the wait above and so reaches whoever awaits the request.
    void fail(std::size_t index) {
        pending.at(index).fail(std::make_exception_ptr(std::runtime_error("player gone")));
    }

    std::optional<PlayerStateType> state;
    std::vector<PlayerStateType> requests;
    std::vector<utils::SharedCompletion<bool>> pending;
};

class PlayButtonTest : public ::testing::Test {
protected:
    // Counts errors that no one caught. The handler holds this fixture's address, so the
    // destructor has to remove it before the next test builds its own.
    PlayButtonTest() {
        utils::setUncaughtErrorHandler([this](std::exception_ptr, const QString &) { ++uncaught; });
    }
    ~PlayButtonTest() override { utils::setUncaughtErrorHandler(nullptr); }

    // The order of these members matters: ui is built from the theme and the scheduler, and the
    // source, destroyed before them, may still resume waiting tasks in its destructor.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    PlayButtonTestSource source;
    int uncaught = 0;
};

TEST_F(PlayButtonTest, WithoutAPlayerStateItIsAnInertBox36Wide) {
    PlayButton button(ui, &source);
    EXPECT_EQ(button.width(), 36);
    EXPECT_FALSE(button.isTappable());
    // With no state there is nothing to turn round, so toggle() must not send a request even when
    // called directly, past the tap check.
    button.controller().toggle();
    EXPECT_TRUE(source.requests.empty());
    source.setState(PlayerStateType::pause);
    EXPECT_EQ(button.size(), QSize(44, 44));
    EXPECT_TRUE(button.isTappable());
}

TEST_F(PlayButtonTest, TapShowsTheTargetAtOnceAndTheBlocStateAfterwards) {
    source.setState(PlayerStateType::pause);
    PlayButton button(ui, &source);
    EXPECT_EQ(button.label(), QStringLiteral("Play"));
    EXPECT_DOUBLE_EQ(button.morph(), 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(source.requests, std::vector{PlayerStateType::play});
    EXPECT_EQ(button.controller().pendingTarget(), PlayerStateType::play);
    EXPECT_EQ(button.label(), QStringLiteral("Pause"));
    // The change of glyph takes 180 in all: halfway at 90 the morph is only required to lie
    // strictly between 0 and 1, so the test does not depend on the easing curve.
    scheduler.advance(90);
    EXPECT_GT(button.morph(), 0);
    EXPECT_LT(button.morph(), 1);
    scheduler.advance(90);
    EXPECT_DOUBLE_EQ(button.morph(), 1);
    // The bloc still reports pause: once the request settles, so does the button.
    source.settle(0);
    EXPECT_FALSE(button.controller().pendingTarget().has_value());
    EXPECT_EQ(button.label(), QStringLiteral("Play"));
    scheduler.advance(180);
    EXPECT_DOUBLE_EQ(button.morph(), 0);
}

TEST_F(PlayButtonTest, PendingTargetWinsOverEmittedStatesUntilItSettles) {
    source.setState(PlayerStateType::pause);
    PlayButtonController controller(&source);
    controller.toggle();
    // The source now says stop, but the play still pending hides it. After settling, the shown
    // state is stop and not the pause from before the tap, so the source is read afresh.
    source.setState(PlayerStateType::stop);
    EXPECT_EQ(controller.shownState(), PlayerStateType::play);
    source.settle(0);
    EXPECT_EQ(controller.shownState(), PlayerStateType::stop);
}

TEST_F(PlayButtonTest, TwoQuickTapsOnlyTheNewestCompletionClearsThePendingTarget) {
    source.setState(PlayerStateType::pause);
    PlayButtonController controller(&source);
    controller.toggle();
    EXPECT_TRUE(controller.isPlaying());
    // The second tap reverses what is shown, the pending play, and not the source's pause. That is
    // why the requests read play, pause and not play, play.
    controller.toggle();
    EXPECT_EQ(source.requests, (std::vector{PlayerStateType::play, PlayerStateType::pause}));
    EXPECT_EQ(controller.pendingTarget(), PlayerStateType::pause);
    // Each toggle raises the generation by one. The first request was made under an older
    // generation, so its completion may not clear the target of the second.
    EXPECT_EQ(controller.generation(), 2);
    source.settle(0); // stale
    EXPECT_EQ(controller.pendingTarget(), PlayerStateType::pause);
    source.settle(1);
    EXPECT_FALSE(controller.pendingTarget().has_value());
}

TEST_F(PlayButtonTest, SwappingTheSourceDropsTheRequestInFlight) {
    source.setState(PlayerStateType::pause);
    // Declared before the button, so it is still alive when the button that points at it is
    // destroyed.
    PlayButtonTestSource other;
    other.setState(PlayerStateType::play);
    PlayButton button(ui, &source);
    button.controller().toggle();
    button.setSource(&other);
    // The swap clears the pending target straight away, without waiting for the old request, and
    // the label follows the new source: it is playing, so a tap would pause.
    EXPECT_FALSE(button.controller().pendingTarget().has_value());
    EXPECT_EQ(button.label(), QStringLiteral("Pause"));
    other.setState(PlayerStateType::pause);
    button.controller().toggle();
    EXPECT_EQ(button.controller().pendingTarget(), PlayerStateType::play);
    // Both sources have a request open here, and both asked for play. Only the answer from the
    // current source may end the pending target, so the late one must leave it standing.
    source.settle(0); // the old bloc's answer
    EXPECT_EQ(button.controller().pendingTarget(), PlayerStateType::play);
    // The old bloc's later states are no longer heard.
    source.setState(PlayerStateType::stop);
    EXPECT_EQ(button.controller().shownState(), PlayerStateType::play);
}

TEST_F(PlayButtonTest, FailedRequestRestoresTheRealStateAndReachesTheGuard) {
    source.setState(PlayerStateType::play);
    PlayButtonController controller(&source);
    controller.toggle();
    EXPECT_FALSE(controller.isPlaying());
    // A failure clears the pending pause just as a success would, so the button goes back to
    // playing, and the error still travels on to the handler once.
    source.fail(0);
    EXPECT_FALSE(controller.pendingTarget().has_value());
    EXPECT_TRUE(controller.isPlaying());
    EXPECT_EQ(uncaught, 1);
}

TEST_F(PlayButtonTest, CompletionAfterTheButtonIsGoneTouchesNothing) {
    source.setState(PlayerStateType::pause);
    {
        // The inner scope destroys the button while its request waits. Settling afterwards resumes
        // the task with no controller left, which must neither touch it nor raise an error.
        PlayButton button(ui, &source);
        button.controller().toggle();
    }
    source.settle(0);
    EXPECT_EQ(uncaught, 0);
}

TEST_F(PlayButtonTest, HoverVeilsTheFaceWithoutChangingLabelOrGlyph) {
    source.setState(PlayerStateType::pause);
    PlayButton button(ui, &source);
    const QColor idle = button.faceFill();
    EXPECT_EQ(idle, QColor(0xFF, 0x4D, 0x8D));
    // The event is made by hand and sent directly, so the hover does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_NE(button.faceFill(), idle);
    // The veil is the theme's onSurface colour at 10 percent, blended over the disc colour into
    // one opaque fill.
    const QColor expected = ui::theme::blendOver(ui::theme::faded(theme.colors().onSurface, 0.10),
                                                 QColor(0xFF, 0x4D, 0x8D));
    EXPECT_EQ(button.faceFill(), expected);
    EXPECT_EQ(button.label(), QStringLiteral("Play"));
    EXPECT_DOUBLE_EQ(button.morph(), 0);
}

// What the face shows says what a tap does: play while paused or
// stopped, pause while playing; never the brand mark.
struct PlayButtonFaceCase {
    const char *name;
    double morph;
    std::vector<PlayButtonLayer> layers;
};

class PlayButtonFaceTest : public ::testing::TestWithParam<PlayButtonFaceCase> {};

// Follows the two glyphs along the morph. At 0 and 1 there is a single layer; at 0.5 both are
// listed with 0.5 each and opposite turns, 45 and -45. A morph of 1.5 gives the same layers as
// 1.0, so overshoot is clamped.
TEST_P(PlayButtonFaceTest, ShowsThePlayOrPauseGlyph) {
    EXPECT_EQ(PlayButton::layersAt(GetParam().morph), GetParam().layers);
}

INSTANTIATE_TEST_SUITE_P(
    Morph, PlayButtonFaceTest,
    ::testing::Values(PlayButtonFaceCase{"paused", 0.0, {{Glyph::play, 1.0, 0.0}}},
                      PlayButtonFaceCase{
                          "halfway", 0.5, {{Glyph::play, 0.5, 45.0}, {Glyph::pause, 0.5, -45.0}}},
                      PlayButtonFaceCase{"playing", 1.0, {{Glyph::pause, 1.0, 0.0}}},
                      PlayButtonFaceCase{"past_the_ends", 1.5, {{Glyph::pause, 1.0, 0.0}}}),
    [](const ::testing::TestParamInfo<PlayButtonFaceCase> &info) {
        return std::string(info.param.name);
    });

// The image starts out transparent and has the same format as the expected picture below, so
// corners the button leaves unpainted compare as equal.
QImage playButtonTestGrab(QWidget &widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The button's own painting, not the window ground behind it.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(PlayButtonTest, APausedOrStoppedPlayerShowsThePlayGlyph) {
    for (const PlayerStateType state : {PlayerStateType::pause, PlayerStateType::stop}) {
        source.setState(state);
        PlayButton button(ui, &source, {.iconSize = 24, .size = 40});
        ASSERT_DOUBLE_EQ(button.morph(), 0);
        // The face as a viewer sees it: the play glyph on the brand disc.
        QImage expected(button.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath disc;
            disc.addEllipse(QRectF(0, 0, 40, 40));
            p.fillPath(disc, QColor(0xFF, 0x4D, 0x8D));
            // A 24 pixel glyph centred on a 40 pixel disc leaves (40 - 24) / 2 = 8 on each side.
            paintGlyph(p, QRectF(8, 8, 24, 24), Glyph::play, Qt::white);
        }
        // Compared pixel for pixel, so the expected picture needs the same smoothing and paint
        // order as the button: disc first, glyph on top. A failure prints the state it happened
        // in.
        EXPECT_EQ(playButtonTestGrab(button), expected) << int(state);
    }
}

TEST_F(PlayButtonTest, TapAsksForFeedbackFirst) {
    source.setState(PlayerStateType::pause);
    PlayButton button(ui, &source);
    int feedback = 0;
    // Starts at a number the test cannot reach, so a hook that never ran is not mistaken for one
    // that ran before the request.
    std::size_t requestsAtFeedback = 99;
    // The hook captures locals by reference and is taken out again right after the toggle, before
    // they go out of scope.
    IconButtonHooks::shared().tapFeedback = [&] {
        ++feedback;
        requestsAtFeedback = source.requests.size();
    };
    button.controller().toggle();
    IconButtonHooks::shared().tapFeedback = nullptr;
    EXPECT_EQ(feedback, 1);
    EXPECT_EQ(requestsAtFeedback, 0U);
}

TEST_F(PlayButtonTest, ForwardGlyphAndGapFollowTheLanguage) {
    // A right-to-left language shows skip-back turned round, which points
    // the way skip-next does.
    struct ForwardCase {
        QLocale::Language language;
        Glyph glyph;
        bool mirrored;
        // The button is 44 wide and the gap 8, so the whole is 52 in every language. Left to
        // right, the button sits at 0 with the gap after it; right to left, the gap comes first
        // and the button starts at 8.
        int buttonLeft;
    } cases[] = {
        {QLocale::English, Glyph::skipNext, false, 0},
        {QLocale::German, Glyph::skipNext, false, 0},
        {QLocale::Arabic, Glyph::skipPrevious, true, 8},
        {QLocale::Hebrew, Glyph::skipPrevious, true, 8},
    };
    for (const ForwardCase &c : cases) {
        int presses = 0;
        ForwardButton forward(
            ui, [&] { ++presses; }, QLocale(c.language));
        forward.show();
        EXPECT_EQ(forward.button()->icon(), c.glyph);
        EXPECT_EQ(forward.button()->glyphView()->drawsMirrored(), c.mirrored);
        EXPECT_EQ(forward.width(), 44 + 8);
        EXPECT_EQ(forward.button()->geometry().x(), c.buttonLeft);
        QTest::mouseClick(forward.button(), Qt::LeftButton);
        EXPECT_EQ(presses, 1);
    }
    ForwardButton plain(ui, [] {});
    EXPECT_EQ(plain.button()->toolTip(), QStringLiteral("Next song"));
}

// load() only counts the call and delivers nothing; data arrives when a test calls setVisible(),
// which sets both fields before it signals.
class PlayButtonTestPlaylists final : public RandomPlaylistSource {
public:
    [[nodiscard]] bool hasData() const override { return loaded; }
    void load() override { ++loads; }
    [[nodiscard]] int visibleCount() const override { return visible; }
    void openRandom() override { ++opened; }
    void setVisible(int count) {
        loaded = true;
        visible = count;
        Q_EMIT changed();
    }
    bool loaded = false;
    int visible = 0;
    int loads = 0;
    int opened = 0;
};

TEST_F(PlayButtonTest, RandomButtonShowsOnlyWithVisiblePlaylists) {
    PlayButtonTestPlaylists playlists;
    RandomIconButton random(ui, &playlists, false);
    random.show();
    // There was no data yet, so the button asked for it once, and it stays hidden until some
    // arrives.
    EXPECT_EQ(playlists.loads, 1);
    EXPECT_FALSE(random.button()->isVisible());
    playlists.setVisible(5);
    EXPECT_TRUE(random.button()->isVisible());
    EXPECT_EQ(random.button()->objectName(), QStringLiteral("random_button"));
    QTest::mouseClick(random.button(), Qt::LeftButton);
    EXPECT_EQ(playlists.opened, 1);
    // The data still counts as loaded here: it is the count of 0 that hides the button again.
    playlists.setVisible(0);
    EXPECT_FALSE(random.button()->isVisible());
}

// Has no change signal, and addToLibrary() only notes the id without putting it among the held
// ones. A click alone therefore never turns the button into a check; the test changes the fields
// and calls refresh().
class PlayButtonTestLibrary final : public LibraryPlaylistAccess {
public:
    [[nodiscard]] bool isLoaded() const override { return loaded; }
    void fillStore() override { ++fills; }
    [[nodiscard]] bool containsGlobalId(const QString &id) const override {
        return ids.contains(id);
    }
    void addToLibrary(const QString &id) override { added << id; }
    bool loaded = false;
    int fills = 0;
    QStringList ids;
    QStringList added;
};

TEST_F(PlayButtonTest, AddButtonTurnsIntoACheckOnceTheLibraryHoldsThePlaylist) {
    PlayButtonTestLibrary library;
    AddResourceButton add(ui, QStringLiteral("pl.g-1"), library);
    add.show();
    EXPECT_EQ(library.fills, 1);
    EXPECT_FALSE(add.isAdded());
    EXPECT_EQ(add.button()->icon(), Glyph::add);
    QTest::mouseClick(add.button(), Qt::LeftButton);
    EXPECT_EQ(library.added, QStringList{QStringLiteral("pl.g-1")});
    // Added elsewhere: the next rebuild shows the check mark.
    library.loaded = true;
    library.ids << QStringLiteral("pl.g-1");
    add.refresh();
    // The library is loaded by now, so the refresh must not ask for another fill.
    EXPECT_EQ(library.fills, 1);
    EXPECT_TRUE(add.isAdded());
    EXPECT_EQ(add.button()->icon(), Glyph::check);
    // Once the check shows, a click adds nothing: the list still holds the one id from the first
    // click.
    QTest::mouseClick(add.button(), Qt::LeftButton);
    EXPECT_EQ(library.added.size(), 1);
}

} // namespace
} // namespace lirva::app::components::play_buttons
