/*
 * Lays out the real scaffold over a home router in a window 1024 wide, once per language, and
 * compares the title each visible entry draws with its full title. The language is loaded before
 * the widgets are built and English is put back afterwards.
 */
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/navigation_entry.h"
#include "app/components/scaffold/remembered_navigation_list.h"
#include "app/components/scaffold/router_scaffold_binding.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/custom_theme.h"
#include "router/router_view.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace lirva::app::components::scaffold {
namespace {

// The side bar's entries in a window 1024 wide, in English and German: no
// destination's title may be cut.
class NavigationLabelsTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(GetParam())));
    }
    // The language is loaded through a static call and outlives the test object, so English is
    // restored for whatever runs next in the process.
    void TearDown() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }
};

TEST_P(NavigationLabelsTest, NoTitleIsCutAt1024) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    MemoryNavigationPreferences preferences;
    auto home = base::navigation::NavlvRouterDelegate::home(
        std::make_shared<base::navigation::PageRegistry>());
    // Cleared so that a scroll position left by an earlier test does not carry over.
    NavigationScrollMemory::sideOffset() = 0;
    // Declared after the theme, scheduler, preferences and router, so it is destroyed first and
    // takes its child scaffold with it.
    QWidget window;
    window.setFont(theme.theme().font(theme.theme().text.bodyMedium));
    MenuEnvironment menu;
    menu.push = [&home](const QUrl &uri) { home->push(uri); };
    AppBarEnvironment bar;
    auto *scaffold =
        new AdaptiveScaffold(ui::UiContext{theme, scheduler}, preferences, menu, bar,
                             new router::RouterView(*home), AdaptiveScaffold::Options{}, &window);
    new RouterScaffoldBinding(*scaffold, *home);
    window.resize(1024, 900);
    // The window has no layout, so the scaffold is sized by hand to fill it.
    scaffold->setGeometry(0, 0, 1024, 900);
    window.show();
    scheduler.advance(1000);

    // Counts the titles really compared; without it the loop would pass if every entry were
    // skipped.
    int titled = 0;
    for (const NavigationEntry *entry : window.findChildren<NavigationEntry *>()) {
        if (entry->variant() == NavigationEntryVariant::compact || !entry->isVisible()) {
            continue;
        }
        EXPECT_EQ(entry->shownTitle(), entry->item().title)
            << entry->item().title.toStdString() << " is cut at " << entry->width();
        ++titled;
    }
    // The side bar shows every destination with its title.
    EXPECT_GT(titled, 10);
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, NavigationLabelsTest, ::testing::Values("en", "de"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // The language code ends the test's name, as in
                             // NoTitleIsCutAt1024/de.
                             return std::string(info.param);
                         });

} // namespace
} // namespace lirva::app::components::scaffold
