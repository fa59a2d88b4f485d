/*
 * Checks, mostly as a table, how the data map of a push is read and what the push then does.
 * PushData::parse turns a loosely typed value into fields, and planTap and planForeground each
 * decide from those fields alone, so a row holds one input and two answers. A wake action comes
 * before any link; otherwise the link decides, and the landing flag chooses between opening it in
 * the app and outside.
 */
#include "app/services/push/push_data.h"

#include <gtest/gtest.h>

namespace lirva::app::services::push {
namespace {

struct Case {
    const char *name;
    toolkit::Value data;
    PushTapAction tap;
    PushForegroundAction foreground;
};

// GoogleTest finds this overload by the argument's type and prints the case name when a test
// fails, instead of the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class PushDataTest : public ::testing::TestWithParam<Case> {};

TEST_P(PushDataTest, DataMapToAction) {
    const PushData data = PushData::parse(GetParam().data);
    EXPECT_EQ(planTap(data), GetParam().tap);
    EXPECT_EQ(planForeground(data), GetParam().foreground);
}

using T = PushTapAction;
// In the foreground only the wake rows expect something other than a banner; a push whose link is
// refused still shows one.
constexpr auto kBanner = PushForegroundAction::showBanner;
constexpr auto kWake = PushForegroundAction::sharedPlaybackWake;

// The landing flag counts as set for true, for the text "true" in any case and for 1, but not for
// the text "false". With it set, https, http and mailto links go outside, while file, javascript
// and the app's own scheme are refused. The same app scheme without the flag is an ordinary deep
// link. A link that is not text, is blank or cannot be parsed counts as no link, so the tap does
// nothing. The name of the wake action must match in case too.
INSTANTIATE_TEST_SUITE_P(
    Maps, PushDataTest,
    ::testing::Values(
        Case{"empty", toolkit::Value::object(), T::none, kBanner},
        Case{"not_a_map", toolkit::Value::array({1, 2}), T::none, kBanner},
        Case{"web_link_deep_link",
             {{"link", "https://lirva.app/playlist/us/pl.1"}},
             T::openDeepLink,
             kBanner},
        Case{"app_scheme_deep_link", {{"link", "lirvaapp://settings"}}, T::openDeepLink, kBanner},
        Case{"landing_true_web",
             {{"link", "https://lirva.app/promo"}, {"landing", true}},
             T::openOutside,
             kBanner},
        Case{"landing_text_TRUE",
             {{"link", "https://lirva.app/promo"}, {"landing", "TRUE"}},
             T::openOutside,
             kBanner},
        Case{"landing_one",
             {{"link", "http://lirva.app/promo"}, {"landing", 1}},
             T::openOutside,
             kBanner},
        Case{"landing_mailto",
             {{"link", "mailto:team@lirva.app"}, {"landing", "true"}},
             T::openOutside,
             kBanner},
        Case{"landing_false_text",
             {{"link", "https://lirva.app/promo"}, {"landing", "false"}},
             T::openDeepLink,
             kBanner},
        Case{"landing_file_refused",
             {{"link", "file:///etc/passwd"}, {"landing", true}},
             T::refusedOutside,
             kBanner},
        Case{"landing_javascript_refused",
             {{"link", "javascript:alert(1)"}, {"landing", true}},
             T::refusedOutside,
             kBanner},
        Case{"landing_app_scheme_refused",
             {{"link", "lirvaapp://settings"}, {"landing", true}},
             T::refusedOutside,
             kBanner},
        Case{"link_not_text", {{"link", 42}}, T::none, kBanner},
        Case{"link_blank", {{"link", "   "}}, T::none, kBanner},
        Case{"link_unparsable", {{"link", "http://exa mple.com/%zz"}}, T::none, kBanner},
        Case{"wake",
             {{"action", "sharedPlaybackWakeHost"}, {"sessionId", "s1"}},
             T::sharedPlaybackWake,
             kWake},
        Case{"wake_with_link_is_still_a_wake",
             {{"action", "sharedPlaybackWakeHost"}, {"link", "https://lirva.app/x"}},
             T::sharedPlaybackWake,
             kWake},
        Case{"other_action",
             {{"action", "promo"}, {"link", "lirvaapp://home"}},
             T::openDeepLink,
             kBanner},
        Case{"action_case_matters", {{"action", "SharedPlaybackWakeHost"}}, T::none, kBanner}));

// Numbers are accepted where text is expected, so 5 becomes "5" and 77 becomes "77". The landing
// flag is stricter: "yes" is not one of its accepted forms and leaves it false.
TEST(PushDataTest, ReadsTextForms) {
    const PushData data = PushData::parse({{"action", 5}, {"sessionId", 77}, {"landing", "yes"}});
    EXPECT_EQ(data.action, QStringLiteral("5"));
    EXPECT_EQ(data.sessionId, QStringLiteral("77"));
    EXPECT_FALSE(data.landing);
    EXPECT_FALSE(data.link.has_value());
}

} // namespace
} // namespace lirva::app::services::push
