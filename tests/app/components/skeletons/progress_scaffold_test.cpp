/*
 * Drives the progress screen and the scaffold's loader through their blocs and checks what they
 * show. Progress texts pass through a scheduler, so those steps need runPending(), while the
 * scaffold's loader follows its bloc at once. The last two tests cover the loader's destruction:
 * it ends a load that is still running, but leaves a closed bloc alone.
 */
#include "app/components/skeletons/custom_scaffold.h"
#include "app/components/skeletons/custom_scaffold_bloc.h"
#include "app/components/skeletons/progress_bloc.h"
#include "app/components/skeletons/progress_screen.h"
#include "app/ui/animation_clock.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::components::skeletons {
namespace {

TEST(ProgressScreenRules, ShowsEachProgressTextWhileLoadingAndNothingWithoutOne) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ProgressBloc bloc(scheduler);
    ProgressScreen screen({theme, scheduler}, bloc);
    EXPECT_EQ(screen.shownText(), QString());
    bloc.emplace<UpdateProgressEvent>(QStringLiteral("Looking up 3 of 40"));
    scheduler.runPending();
    EXPECT_TRUE(bloc.state().isLoading());
    EXPECT_EQ(screen.shownText(), QStringLiteral("Looking up 3 of 40"));
    // Moves past the 200 ms in which further updates are dropped; otherwise the clearing update
    // below would be lost.
    scheduler.advance(250);
    // An update without a value clears the text.
    bloc.emplace<UpdateProgressEvent>(std::nullopt);
    scheduler.runPending();
    EXPECT_EQ(screen.shownText(), QString());
    EXPECT_EQ(screen.errorView(), nullptr);
}

TEST(CustomScaffoldRules, TheLoaderShowsOnlyWhileTheBlocLoads) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::AnimationClock clock(scheduler);
    CustomScaffoldBloc bloc;
    CustomScaffold scaffold(theme, new QLabel(QStringLiteral("content")), &bloc, nullptr, &clock);
    scaffold.resize(400, 300);
    scaffold.show();
    EXPECT_FALSE(scaffold.loader()->isShowingLoader());
    bloc.setLoadingForTest(true);
    EXPECT_TRUE(scaffold.loader()->isShowingLoader());
    bloc.emplace<FinishCustomScaffoldEvent>(QStringLiteral("done"));
    EXPECT_FALSE(scaffold.loader()->isShowingLoader());
}

TEST(CustomScaffoldRules, ALoaderLeavingMidLoadEndsTheLoading) {
    ui::theme::CustomTheme theme;
    CustomScaffoldBloc bloc;
    bloc.setLoadingForTest(true);
    {
        // The inner scope ends the loader's life while the bloc lives on, so the check after it
        // sees what the destructor did.
        CustomScaffoldLoader loader(theme, bloc);
        EXPECT_TRUE(loader.isShowingLoader());
    }
    EXPECT_FALSE(bloc.state().isLoading());
}

TEST(CustomScaffoldRules, ALoaderOfAClosedBlocAddsNothing) {
    ui::theme::CustomTheme theme;
    CustomScaffoldBloc bloc;
    bloc.setLoadingForTest(true);
    // A new state would raise the version, so an equal number afterwards means that none was
    // emitted.
    const int version = bloc.state().version();
    {
        CustomScaffoldLoader loader(theme, bloc);
        // Closed while the loader still exists, so its destructor meets a bloc that takes no more
        // events.
        bloc.close();
    }
    EXPECT_EQ(bloc.state().version(), version);
}

} // namespace
} // namespace lirva::app::components::skeletons
