/*
 * Checks which action buttons the app bar offers and whether they work, depending on what its
 * AppBarEnvironment supplies. Each test fills an environment, moves it into a bed that builds and
 * shows a real CustomAppBar, then calls setDestination and looks the buttons up by object name.
 * Clicks are observed through counters that the test owns and the environment reaches by pointer
 * or reference. Those counters and sources are therefore declared before the bed, so that they
 * outlive the bar.
 */
#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_buttons/random_icon_button.h"
#include "app/components/scaffold/custom_app_bar.h"
#include "app/components/share_resource_link.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace lirva::app::components::scaffold {
namespace {

// Stands in for a working share service with a fixed answer. The test that uses it needs just a
// non-null source to enable the button; it never clicks share, so the returned text is not
// checked.
class AppBarActionsShareSource final : public components::ShareLinkSource {
public:
    QCoro::Task<std::optional<QString>> getShareAsync(bool) override {
        co_return QStringLiteral("ab12");
    }
};

struct AppBarActionsBed {
    explicit AppBarActionsBed(AppBarEnvironment environment)
        : bar(ui::UiContext{theme, scheduler}, std::move(environment)) {
        bar.resize(1000, 72);
        bar.show();
    }

    // Searches all descendants of the bar by object name. The result is null when no child has
    // that name or when the child is not a BaseIconButton, so tests assert on it before using a
    // button that may be absent.
    components::BaseIconButton *button(const char *key) const {
        return bar.findChild<components::BaseIconButton *>(QString::fromLatin1(key));
    }

    // The bar is built from the theme and the scheduler, so both must stay declared above it:
    // members are constructed in this order and destroyed in reverse.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    CustomAppBar bar;
};

MenuModel appBarActionsLoved() {
    return MenuModel{QStringLiteral("My Taste"),
                     components::Glyph::favorite,
                     std::nullopt,
                     QStringLiteral("love"),
                     QStringLiteral("love"),
                     std::nullopt,
                     {}};
}

// A button whose service is missing says why and does nothing; it never
// starts a flow that can only fail.
TEST(AppBarActionsTest, ShareAndCopyWithoutTheirServicesAreDisabledWithTheirReason) {
    AppBarActionsBed bed(AppBarEnvironment{});
    bed.bar.setDestination(appBarActionsLoved());
    struct Case {
        const char *key;
        const char *reason;
    };
    // The reasons contain a typographic apostrophe, which is why they are decoded with fromUtf8
    // below, while the plain ASCII keys can go through fromLatin1.
    const Case cases[] = {
        {"copy_resource_button", "Copying to your library isn’t available right now"},
        {"share_button", "Sharing isn’t available right now"},
    };
    for (const Case &c : cases) {
        components::BaseIconButton *button = bed.button(c.key);
        ASSERT_NE(button, nullptr) << c.key;
        EXPECT_FALSE(button->isEnabled()) << c.key;
        EXPECT_TRUE(button->isUnavailable()) << c.key;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.reason));
        // The same reason must reach assistive technology: the node stays a button, reports itself
        // disabled and carries the reason as its description.
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_TRUE(node->state().disabled) << c.key;
        EXPECT_EQ(node->text(QAccessible::Description), QString::fromUtf8(c.reason));
        // Either form counts as offering no action: no action interface at all, or one with an
        // empty list of names.
        EXPECT_TRUE(node->actionInterface() == nullptr ||
                    node->actionInterface()->actionNames().isEmpty())
            << c.key;
        EXPECT_EQ(button->glyphView()->color(), bed.theme.theme().disabled);
        // The environment is empty, so there is no counter to read here; the step holds that a
        // click on the disabled button runs through without a crash.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The bell and the gear stay as they were.
    EXPECT_TRUE(bed.button("settings_button")->isEnabled());
    EXPECT_FALSE(bed.button("settings_button")->isUnavailable());
}

TEST(AppBarActionsTest, WithTheirServicesShareAndCopyWork) {
    AppBarActionsShareSource source;
    int copies = 0;
    AppBarEnvironment environment;
    environment.shareSource = &source;
    environment.copyLiked = [&copies] { ++copies; };
    AppBarActionsBed bed(std::move(environment));
    bed.bar.setDestination(appBarActionsLoved());
    for (const char *key : {"copy_resource_button", "share_button"}) {
        ASSERT_NE(bed.button(key), nullptr) << key;
        EXPECT_TRUE(bed.button(key)->isEnabled()) << key;
        EXPECT_FALSE(bed.button(key)->isUnavailable()) << key;
    }
    // With a source present the tooltip is the plain label instead of the reason for being
    // unavailable.
    EXPECT_EQ(bed.button("share_button")->toolTip(), QStringLiteral("Share"));
    QTest::mouseClick(bed.button("copy_resource_button"), Qt::LeftButton);
    EXPECT_EQ(copies, 1);
}

// Reports a loaded list of four playlists, so that a random pick is possible, and counts the picks
// in opened.
class AppBarActionsPlaylists final : public play_buttons::RandomPlaylistSource {
public:
    [[nodiscard]] bool hasData() const override { return true; }
    void load() override {}
    [[nodiscard]] int visibleCount() const override { return 4; }
    void openRandom() override { ++opened; }
    int opened = 0;
};

// All playlists carries the random pick before the bell and the gear, once
// the user's list exists; before that there is no button at all.
TEST(AppBarActionsTest, AllPlaylistsCarriesTheRandomPickOnceTheListExists) {
    AppBarActionsPlaylists playlists;
    play_buttons::RandomPlaylistSource *source = nullptr;
    AppBarEnvironment environment;
    // Captures the pointer variable by reference, so the test can make the list appear later by
    // assigning source, without rebuilding the bar.
    environment.randomPlaylists = [&source]() { return source; };
    AppBarActionsBed bed(std::move(environment));
    const MenuModel allPlaylists{QStringLiteral("All Playlists"),
                                 components::Glyph::queueMusic,
                                 std::nullopt,
                                 QStringLiteral("/allPlaylist"),
                                 QStringLiteral("/allPlaylist"),
                                 std::nullopt,
                                 {}};
    // Reads the actions in the order the bar returns them, so comparing the lists checks order and
    // count as well as presence.
    const auto names = [&bed]() {
        QStringList list;
        for (const QWidget *action : bed.bar.actions()) {
            list << action->objectName();
        }
        return list;
    };
    bed.bar.setDestination(allPlaylists);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Notifications_button"),
                                    QStringLiteral("settings_button")}));
    source = &playlists;
    // Goes to another destination and back, so that the bar is given All Playlists anew now that
    // the provider returns a list.
    bed.bar.setDestination(appBarActionsLoved());
    bed.bar.setDestination(allPlaylists);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("random_icon_button"),
                                    QStringLiteral("Notifications_button"),
                                    QStringLiteral("settings_button")}));
    // The action in the bar is named random_icon_button, but the clickable button is looked up as
    // random_button; the recursive search in the bed finds it.
    QTest::mouseClick(bed.button("random_button"), Qt::LeftButton);
    EXPECT_EQ(playlists.opened, 1);
}

} // namespace
} // namespace lirva::app::components::scaffold
