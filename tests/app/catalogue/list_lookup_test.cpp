#include "app/catalogue/list_lookup.h"
#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace lirva::app::catalogue {
namespace {

struct LookupFilterCase {
    const char *name;
    std::optional<std::vector<QString>> items;
    std::optional<QString> query;
    std::optional<std::vector<QString>> visible;
};

class LookupFilterTest : public ::testing::TestWithParam<LookupFilterCase> {};

TEST_P(LookupFilterTest, VisibleItemsPassEveryFilterInItemOrder) {
    const LookupFilterCase &c = GetParam();
    const LookupViewModel<QString> model(
        c.query, c.items,
        {[](const QString &item, const QString &q) { return lookupTextMatches(item, q); }});
    EXPECT_EQ(model.visibleItems(), c.visible);
}

const std::vector<QString> kLookupNames{
    QStringLiteral("Night Drive"), QStringLiteral("Morning Run"), QStringLiteral("night shift")};

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupFilterTest,
    ::testing::Values(
        LookupFilterCase{"EmptyQueryKeepsEverything", kLookupNames, QString(), kLookupNames},
        LookupFilterCase{"AbsentQueryKeepsEverything", kLookupNames, std::nullopt, kLookupNames},
        LookupFilterCase{
            "CaseIsIgnored", kLookupNames, QStringLiteral("NIGHT"),
            std::vector<QString>{QStringLiteral("Night Drive"), QStringLiteral("night shift")}},
        LookupFilterCase{"SpacesAroundTheQueryAreTrimmed", kLookupNames, QStringLiteral("  run "),
                         std::vector<QString>{QStringLiteral("Morning Run")}},
        LookupFilterCase{"NothingMatches", kLookupNames, QStringLiteral("jazz"),
                         std::vector<QString>{}},
        LookupFilterCase{"AbsentItemsGiveAbsentVisibleItems", std::nullopt, QStringLiteral("a"),
                         std::nullopt},
        LookupFilterCase{"EmptyItemsGiveEmptyVisibleItems", std::vector<QString>{},
                         QStringLiteral("a"), std::vector<QString>{}}),
    [](const ::testing::TestParamInfo<LookupFilterCase> &info) {
        return std::string(info.param.name);
    });

TEST(LookupViewModel, EveryFilterMustAccept) {
    const LookupViewModel<int> model(
        QStringLiteral("x"), std::vector<int>{1, 2, 3, 4, 6},
        {[](const int &item, const QString &) { return item % 2 == 0; },
         [](const int &item, const QString &) { return item > 2; }});
    EXPECT_EQ(model.visibleItems(), (std::vector<int>{4, 6}));
    EXPECT_EQ(model.copyWith(QStringLiteral("y")).visibleItems(), (std::vector<int>{4, 6}));
    EXPECT_TRUE(LookupViewModel<int>(QString(), std::vector<int>{1, 2}, {}).visibleItems() ==
                (std::vector<int>{1, 2}));
}

class LookupBlocTest : public ::testing::Test {
protected:
    void handle(std::shared_ptr<LookupEvent<QString>> event) {
        bloc.add(std::move(event));
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
    }

    LookupBloc<QString> bloc{QStringLiteral("flowLookup")};
    std::vector<LookupFilter<QString>> filters{
        [](const QString &item, const QString &q) { return lookupTextMatches(item, q); }};
};

TEST_F(LookupBlocTest, ChangeBeforeAnyLoadLeavesTheStateAlone) {
    handle(std::make_shared<ChangeLookupEvent<QString>>(QStringLiteral("night")));
    EXPECT_EQ(bloc.state().version(), 0);
    EXPECT_TRUE(bloc.state().isLoading());
    EXPECT_FALSE(bloc.state().data().has_value());
}

TEST_F(LookupBlocTest, LoadThenChangeRecomputesTheVisibleItems) {
    handle(std::make_shared<LoadLookupEvent<QString>>(QString(), kLookupNames, filters));
    ASSERT_TRUE(bloc.state().data().has_value());
    EXPECT_EQ(bloc.state().data()->visibleItems()->size(), 3U);
    EXPECT_FALSE(bloc.state().isLoading());
    handle(std::make_shared<ChangeLookupEvent<QString>>(QStringLiteral("morning")));
    EXPECT_EQ(bloc.state().data()->visibleItems(),
              (std::vector<QString>{QStringLiteral("Morning Run")}));
    EXPECT_EQ(bloc.state().data()->query(), QStringLiteral("morning"));
}

TEST_F(LookupBlocTest, FailingFilterKeepsTheDataAndCarriesTheError) {
    handle(std::make_shared<LoadLookupEvent<QString>>(QString(), kLookupNames, filters));
    std::vector<LookupFilter<QString>> throwing{[](const QString &, const QString &q) -> bool {
        if (q == QStringLiteral("boom")) {
            throw std::runtime_error("filter failed");
        }
        return true;
    }};
    handle(std::make_shared<LoadLookupEvent<QString>>(QString(), kLookupNames, throwing));
    handle(std::make_shared<ChangeLookupEvent<QString>>(QStringLiteral("boom")));
    EXPECT_TRUE(bloc.state().error());
    EXPECT_FALSE(bloc.state().isLoading());
    ASSERT_TRUE(bloc.state().data().has_value());
    EXPECT_EQ(bloc.state().data()->visibleItems()->size(), 3U);
}

} // namespace
} // namespace lirva::app::catalogue
