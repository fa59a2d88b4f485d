// A feature's page services and the pages' theme per container: two app
// starts in one process (two containers) never hand one's services or theme
// to the other's pages.
#include "app/base/di/service_container.h"
#include "app/core/pages/page_bundle.h"
#include "app/core/pages/page_theme.h"
#include "app/ui/theme/custom_theme.h"

#include <gtest/gtest.h>

namespace lirva::app::core::pages {
namespace {

using base::di::ServiceContainer;

// Stands in for a feature's shared page services: it remembers the container
// that made it, as a song row's road to current play does.
struct TrialPageServices {
    ServiceContainer *madeBy = nullptr;
};

using TrialBundle = PageBundle<TrialPageServices>;

struct BundleBed {
    int made = 0;

    void registerIn(ServiceContainer &container) {
        TrialBundle::registerIn(container, [this](ServiceContainer &c) {
            ++made;
            auto services = std::make_shared<TrialPageServices>();
            services->madeBy = &c;
            return services;
        });
    }
};

TEST(PageBundleTest, TwoContainersDoNotSharePageServices) {
    BundleBed bed;
    ServiceContainer first;
    ServiceContainer second;
    bed.registerIn(first);
    bed.registerIn(second);

    // The first start's page still lives and holds its services.
    const std::shared_ptr<TrialPageServices> firstPage = TrialBundle::of(first);
    const std::shared_ptr<TrialPageServices> secondPage = TrialBundle::of(second);

    EXPECT_NE(firstPage.get(), secondPage.get());
    EXPECT_EQ(firstPage->madeBy, &first);
    EXPECT_EQ(secondPage->madeBy, &second);
    EXPECT_EQ(bed.made, 2);
    first.tearDown();
    second.tearDown();
}

TEST(PageBundleTest, MadeOnFirstUseOnceAContainer) {
    BundleBed bed;
    ServiceContainer container;
    bed.registerIn(container);
    EXPECT_EQ(bed.made, 0);

    const std::shared_ptr<TrialPageServices> one = TrialBundle::of(container);
    const std::shared_ptr<TrialPageServices> two = TrialBundle::of(container);

    EXPECT_EQ(one.get(), two.get());
    EXPECT_EQ(bed.made, 1);
    container.tearDown();
}

TEST(PageBundleTest, ASecondRegistrationOfTheFeatureKeepsTheFirst) {
    BundleBed bed;
    BundleBed other;
    ServiceContainer container;
    // Two routes of one feature (the artist's and the album's) register apart.
    bed.registerIn(container);
    other.registerIn(container);

    (void)TrialBundle::of(container);

    EXPECT_EQ(bed.made, 1);
    EXPECT_EQ(other.made, 0);
    container.tearDown();
}

TEST(PageBundleTest, AnOpenPageKeepsItsServicesPastTheTearDown) {
    BundleBed bed;
    ServiceContainer container;
    bed.registerIn(container);
    std::shared_ptr<TrialPageServices> page = TrialBundle::of(container);
    const std::weak_ptr<TrialPageServices> watch = page;

    container.tearDown();
    EXPECT_FALSE(watch.expired());
    page.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(PageBundleTest, ANewStartAfterTheTearDownMakesNewServices) {
    BundleBed bed;
    ServiceContainer container;
    bed.registerIn(container);
    const std::shared_ptr<TrialPageServices> before = TrialBundle::of(container);
    container.tearDown();

    bed.registerIn(container);
    const std::shared_ptr<TrialPageServices> after = TrialBundle::of(container);

    EXPECT_NE(before.get(), after.get());
    EXPECT_EQ(bed.made, 2);
    container.tearDown();
}

TEST(PageThemeTest, EachContainerPaintsWithItsRegisteredTheme) {
    ServiceContainer light;
    ServiceContainer dark;
    auto lightTheme =
        std::make_shared<ui::theme::CustomTheme>(services::settings::Brightness::light);
    auto darkTheme = std::make_shared<ui::theme::CustomTheme>(services::settings::Brightness::dark);
    light.registerSingleton(lightTheme);
    dark.registerSingleton(darkTheme);

    EXPECT_EQ(&pageTheme(light), lightTheme.get());
    EXPECT_EQ(&pageTheme(dark), darkTheme.get());
    EXPECT_EQ(&pageUi(dark).theme, darkTheme.get());
    light.tearDown();
    dark.tearDown();
}

TEST(PageThemeTest, WithoutARegisteredThemeOneLightFallback) {
    ServiceContainer first;
    ServiceContainer second;

    const ui::theme::CustomTheme &theme = pageTheme(first);

    EXPECT_EQ(&theme, &pageTheme(second));
    EXPECT_EQ(theme.brightness(), services::settings::Brightness::light);
}

} // namespace
} // namespace lirva::app::core::pages
