/*
 * The app bar's copy and share buttons are tested with and without the services behind them. Each
 * test builds a bar from an environment, sends it to the same destination and finds the buttons by
 * object name. Without services, the reason must reach both the tooltip and the accessibility
 * tree; with them, the buttons are enabled and a click on copy reaches its callback.
 */
#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/components/share_resource_link.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/ui/navigation/custom_app_bar.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace lirva::app::core::ui::navigation {
namespace {

// What counts is that a source is present: the test using it checks the share button's state and
// tooltip but does not click it.
class AppBarActionsShareSource final : public components::ShareLinkSource {
public:
    QCoro::Task<std::optional<QString>> getShareAsync(bool) override {
        co_return QStringLiteral("ab12");
    }
};

struct AppBarActionsBed {
    explicit AppBarActionsBed(AppBarEnvironment environment)
        : bar(UiContext{theme, scheduler}, std::move(environment)) {
        // The bar is given a size and shown so that its buttons are laid out and can receive
        // simulated clicks.
        bar.resize(1000, 72);
        bar.show();
    }

    // The result is null when the bar has no such button, so the tests assert on it before using
    // it.
    components::BaseIconButton *button(const char *key) const {
        return bar.findChild<components::BaseIconButton *>(QString::fromLatin1(key));
    }

    // The bar is built from the theme and the scheduler, so it is declared after them and
    // destroyed before them.
    theme::CustomTheme theme;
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
    // An empty environment leaves both the share source and the copy callback unset.
    AppBarActionsBed bed(AppBarEnvironment{});
    bed.bar.setDestination(appBarActionsLoved());
    struct Case {
        const char *key;
        const char *reason;
    };
    const Case cases[] = {
        {"copy_resource_button", "Copying to your library isn’t available right now"},
        {"share_button", "Sharing isn’t available right now"},
    };
    for (const Case &c : cases) {
        components::BaseIconButton *button = bed.button(c.key);
        ASSERT_NE(button, nullptr) << c.key;
        EXPECT_FALSE(button->isEnabled()) << c.key;
        EXPECT_TRUE(button->isUnavailable()) << c.key;
        // The texts hold a typographic apostrophe, three bytes in UTF-8; read as Latin-1 it would
        // turn into three characters and never match.
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.reason));
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_TRUE(node->state().disabled) << c.key;
        EXPECT_EQ(node->text(QAccessible::Description), QString::fromUtf8(c.reason));
        // Having no action interface and having one with no actions are equally good: either way,
        // assistive technology is offered nothing to press.
        EXPECT_TRUE(node->actionInterface() == nullptr ||
                    node->actionInterface()->actionNames().isEmpty())
            << c.key;
        EXPECT_EQ(button->glyphView()->color(), bed.theme.theme().disabled);
        // No callback exists to count calls, so this only shows that a click with no service
        // behind it does no harm.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The bell and the gear stay as they were.
    EXPECT_TRUE(bed.button("settings_button")->isEnabled());
    // The gear depends on neither service, so the empty environment must not switch it off as
    // well.
    EXPECT_FALSE(bed.button("settings_button")->isUnavailable());
}

TEST(AppBarActionsTest, WithTheirServicesShareAndCopyWork) {
    // The environment keeps a plain pointer to the source and the callback a reference to the
    // counter, so both are declared before the bed and outlive its bar.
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
    EXPECT_EQ(bed.button("share_button")->toolTip(), QStringLiteral("Share"));
    QTest::mouseClick(bed.button("copy_resource_button"), Qt::LeftButton);
    // The counter is read straight after the click, so the callback must run within it, and just
    // once.
    EXPECT_EQ(copies, 1);
}

} // namespace
} // namespace lirva::app::core::ui::navigation
