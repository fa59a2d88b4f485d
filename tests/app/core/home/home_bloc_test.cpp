/*
 * Follows one load through the home bloc, from the empty first state through loading to a state
 * with data, as a listener sees it.
 */
#include "app/core/home/home_bloc.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace lirva::app::core::home {
namespace {

TEST(HomeBlocTest, StartsEmptyAndALoadGoesThroughLoadingToANewViewModel) {
    HomeBloc bloc;
    EXPECT_EQ(bloc.state().version(), 0);
    EXPECT_FALSE(bloc.state().isLoading());
    EXPECT_FALSE(bloc.state().data().has_value());
    std::vector<std::pair<bool, bool>> seen;
    QObject context;
    // Each pair holds isLoading and whether data is there, so the load reads (true, false), then
    // (false, true). Two emitted states take the version from 0 to 2.
    bloc.listen(&context, [&seen](const HomeState &state) {
        seen.emplace_back(state.isLoading(), state.data().has_value());
    });
    bloc.add(std::make_shared<LoadHomeEvent>());
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(true, false));
    EXPECT_EQ(seen[1], std::make_pair(false, true));
    EXPECT_EQ(bloc.state().version(), 2);
    EXPECT_EQ(*bloc.state().data(), HomeViewModel{});
    EXPECT_EQ(LoadHomeEvent().toString(), QStringLiteral("LoadHomeEvent"));
}

} // namespace
} // namespace lirva::app::core::home
