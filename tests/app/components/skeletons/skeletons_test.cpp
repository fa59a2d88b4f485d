/*
 * Checks the timing and layout rules of the loading placeholders and saves pictures of them in
 * both themes. The progress tests record the texts a bloc emits on a virtual clock; the shimmer
 * and heart tests evaluate their curves directly at chosen milliseconds. The screenshot test puts
 * three card skeletons and a loader on one page, all driven by one animation clock, and renders it
 * off screen through skeletonsSaveShot().
 */
#include "app/components/skeletons/card_skeleton.h"
#include "app/components/skeletons/custom_scaffold_bloc.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/skeletons/progress_bloc.h"
#include "app/ui/animation_clock.h"
#include "app/ui/skeleton_base.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::components::skeletons {
namespace {

using ui::SkeletonBase;
using ui::theme::Brightness;
using ui::theme::CustomTheme;

// Renders `widget` at a width and pixel ratio and saves it under the test
// output folder.
void skeletonsSaveShot(QWidget &widget, int width, qreal ratio, const QString &name) {
    // The height comes from the size hint, which is taken before the new width is applied.
    widget.resize(width, widget.sizeHint().height());
    widget.ensurePolished();
    if (QLayout *layout = widget.layout()) {
        // The widget is not shown first, so the layout is made to place its children now instead
        // of waiting for an event.
        layout->activate();
    }
    // The image is sized in device pixels: width 599 at ratio 2 gives 1198. Setting the ratio on
    // the image lets the widget paint in its own units and still fill it.
    QImage image(QSize(width, widget.height()) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image);
    const QString root = qEnvironmentVariable("LIRVA_TEST_OUTPUT", QDir::currentPath());
    QDir(root).mkpath(QStringLiteral("screenshots/components"));
    // A failure here ends the helper only; the calling test goes on to its next picture.
    ASSERT_TRUE(::lirva::test::savePng(
        image, QDir(root).filePath(QStringLiteral("screenshots/components/%1.png").arg(name))));
}

// Records each emitted state as text from construction on, with a marker for a state that has no
// text. The state the bloc starts with is not recorded, so the list begins with the first update.
class ProgressBlocTest : public ::testing::Test {
protected:
    ProgressBlocTest() {
        bloc.listen(&context, [this](const ProgressState &state) {
            texts.push_back(state.data().value_or(QStringLiteral("<none>")));
        });
    }
    utils::VirtualScheduler scheduler;
    ProgressBloc bloc{scheduler};
    QObject context;
    std::vector<QString> texts;
};

TEST_F(ProgressBlocTest, StartsLoadingWithoutText) {
    EXPECT_EQ(bloc.state().version(), 0);
    EXPECT_TRUE(bloc.state().isLoading());
    EXPECT_FALSE(bloc.state().data().has_value());
}

TEST_F(ProgressBlocTest, FirstTextPassesThenNothingFor200Ms) {
    // The five texts arrive at 0, 40, 80, 120 and 160 ms, and the loop leaves the clock at 200.
    // Only the one at 0 gets through; the others are dropped, not kept for later.
    for (int i = 0; i < 5; ++i) {
        bloc.emplace<UpdateProgressEvent>(QStringLiteral("step %1").arg(i));
        scheduler.advance(40);
    }
    scheduler.runPending();
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("step 0")}));
    // No trailing text arrives when the window closes.
    scheduler.advance(50); // 250 ms after the first
    EXPECT_EQ(texts.size(), 1u);
    // Comes 250 ms after the text that passed, so it is let through at once.
    bloc.emplace<UpdateProgressEvent>(QStringLiteral("step 5"));
    scheduler.runPending();
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("step 0"), QStringLiteral("step 5")}));
    EXPECT_TRUE(bloc.state().isLoading());
}

TEST(CustomScaffoldDiRules, OneBlocPerNameForTheLifeOfTheProcess) {
    CustomScaffoldBloc &a = CustomScaffoldDi::bloc(QStringLiteral("ratings"));
    EXPECT_EQ(&a, &CustomScaffoldDi::bloc(QStringLiteral("ratings")));
    EXPECT_NE(&a, &CustomScaffoldDi::bloc(QStringLiteral("playlist")));
    // Leaving the name out and giving an empty one lead to the same bloc.
    EXPECT_EQ(&CustomScaffoldDi::bloc(), &CustomScaffoldDi::bloc(QString()));
    EXPECT_EQ(CustomScaffoldDi::instanceName(QString()), QStringLiteral("CustomScaffoldBloc_"));
    // The bloc stays for the whole process, so a test that left it loading would be noticed here.
    EXPECT_FALSE(a.state().isLoading());
}

TEST(CustomScaffoldBlocRules, FinishEndsLoadingWithAnEmptyModel) {
    CustomScaffoldBloc bloc;
    bloc.setLoadingForTest(true);
    ASSERT_TRUE(bloc.state().isLoading());
    bloc.emplace<FinishCustomScaffoldEvent>(QString());
    EXPECT_FALSE(bloc.state().isLoading());
    ASSERT_TRUE(bloc.state().data().has_value());
    // Data is present but equal to a default model: finishing clears the loading flag and supplies
    // nothing else.
    EXPECT_EQ(*bloc.state().data(), CustomScaffoldViewModel{});
    EXPECT_EQ(FinishCustomScaffoldEvent(QStringLiteral("left")).toString(),
              QStringLiteral("FinishCustomScaffoldEvent - left"));
}

TEST(SkeletonLineRules, ALineIsItsFactorOfTheWidth) {
    CustomTheme theme;
    std::unique_ptr<SkeletonBase> line(SkeletonBase::line(theme, 14, 0.68));
    line->resize(300, 14);
    // 0.68 * 300 = 204.
    EXPECT_DOUBLE_EQ(line->boxRect().width(), 204);
    line->setLayoutDirection(Qt::RightToLeft);
    // Read from right to left, the line keeps to the right edge, so the gap is on the left: 300 -
    // 204 = 96.
    EXPECT_DOUBLE_EQ(line->boxRect().left(), 96);
}

// Which optional lines a mode must have. The song name and release date are expected in every mode
// and therefore have no field.
struct SkeletonModeCase {
    const char *name;
    WidgetMode mode;
    bool artist;
    bool album;
};

class SongDescriptionSkeletonTest : public ::testing::TestWithParam<SkeletonModeCase> {};

TEST_P(SongDescriptionSkeletonTest, LinesFollowTheMode) {
    const SkeletonModeCase &c = GetParam();
    CustomTheme theme;
    std::unique_ptr<QWidget> column(makeSongDescriptionSkeleton(theme, c.mode));
    EXPECT_NE(column->findChild<QWidget *>(QStringLiteral("name_song_skeleton")), nullptr);
    // Comparing the presence with the flag checks both ways: a line that is missing and one that
    // should not be there.
    EXPECT_EQ(column->findChild<QWidget *>(QStringLiteral("name_artist_skeleton")) != nullptr,
              c.artist);
    EXPECT_EQ(column->findChild<QWidget *>(QStringLiteral("name_album_skeleton")) != nullptr,
              c.album);
    EXPECT_NE(column->findChild<QWidget *>(QStringLiteral("release_date_skeleton")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SongDescriptionSkeletonTest,
    ::testing::Values(SkeletonModeCase{"primary", WidgetMode::primary, true, true},
                      SkeletonModeCase{"secondary", WidgetMode::secondary, true, false},
                      SkeletonModeCase{"tertiary", WidgetMode::tertiary, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShimmerTiming, SweepsEvery2600MsOnAnEaseInOutSineCurve) {
    EXPECT_DOUBLE_EQ(ui::shimmerProgress(0), 0);
    // Half of the 2600 ms sweep gives half the distance, as the curve is symmetric.
    EXPECT_NEAR(ui::shimmerProgress(1300), 0.5, 1e-9);
    // A quarter of the time covers less than a quarter of the way, because the curve starts
    // slowly: 0.5 * (1 - cos(45°)) is about 0.146.
    EXPECT_NEAR(ui::shimmerProgress(650), 0.5 * (1 - std::cos(M_PI * 0.25)), 1e-9);
    // The end of one sweep is the start of the next, so the value is 0 and not 1.
    EXPECT_DOUBLE_EQ(ui::shimmerProgress(2600), 0);
}

TEST(AnimationClockRules, TicksOnlyWhileSomethingShows) {
    utils::VirtualScheduler scheduler;
    ui::AnimationClock clock(scheduler);
    int ticks = 0;
    QObject::connect(&clock, &ui::AnimationClock::tick, &clock, [&ticks](qint64) { ++ticks; });
    scheduler.advance(100);
    EXPECT_EQ(ticks, 0);
    clock.acquire();
    scheduler.advance(160);
    // 160 ms yield 10 ticks, one every 16 ms.
    EXPECT_EQ(ticks, 10);
    clock.release();
    scheduler.advance(160);
    EXPECT_EQ(ticks, 10);
    // Nothing may stay queued after the last release, or an idle clock would keep waking the
    // scheduler.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(LoadingHeartRules, BeatsEvery2400MsInTheAccentByDefault) {
    LoadingHeart heart;
    EXPECT_EQ(heart.color(), QColor(0xFF, 0x4D, 0x8D));
    EXPECT_EQ(heart.sizeHint(), QSize(50, 50));
    // One full period apart, the scale is the same, so the beat repeats without a jump.
    EXPECT_DOUBLE_EQ(heartScale(0), heartScale(2400));
    EXPECT_GT(heartScale(288), heartScale(0)); // the first beat's peak
    EXPECT_DOUBLE_EQ(heartScale(1800), 1);     // at rest
}

TEST(SkeletonScreens, CardSkeletonsAndLoadersInBothThemes) {
    utils::VirtualScheduler scheduler;
    ui::AnimationClock clock(scheduler);
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        CustomTheme theme(brightness);
        const QString themeName =
            brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        // Pairs on either side of 600 and 1024, so a layout that changes at one of these widths is
        // pictured both ways.
        for (const int width : {599, 600, 1023, 1024}) {
            for (const qreal ratio : {1.0, 2.0}) {
                QWidget page;
                page.setAutoFillBackground(true);
                page.setPalette(theme.theme().palette());
                auto *column = new QVBoxLayout(&page);
                column->setContentsMargins(0, 8, 0, 8);
                column->addWidget(makeCardSkeleton(theme, WidgetMode::primary, &page, &clock));
                column->addWidget(makeCardSkeleton(theme, WidgetMode::secondary, &page, &clock));
                column->addWidget(makeCardSkeleton(theme, WidgetMode::tertiary, &page, &clock));
                auto *loader = new CustomLoader(theme, std::nullopt, &page, &clock);
                loader->setFixedHeight(120);
                column->addWidget(loader);
                scheduler.advance(650); // the shimmer a quarter through
                // Two themes, four widths and two ratios give 16 files, with names such as
                // skeletons_light_599_x2.
                skeletonsSaveShot(
                    page, width, ratio,
                    QStringLiteral("skeletons_%1_%2_x%3").arg(themeName).arg(width).arg(ratio));
            }
        }
    }
}

} // namespace
} // namespace lirva::app::components::skeletons
