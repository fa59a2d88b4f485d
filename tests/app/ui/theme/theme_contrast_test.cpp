#include "app/ui/theme/app_theme.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/navigation_accents.h"
#include "app/ui/theme/navigation_styles.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_roles_b.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

namespace lirva::app::ui::theme {
namespace {

// The ratio of WCAG 2, written out here on its own so the table does not
// trust the code it checks: sRGB to linear light, relative luminance,
// (lighter + 0.05) / (darker + 0.05). A translucent colour is first
// composited over the background, as on screen.
double wcagChannel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double wcagLuminance(double r, double g, double b) {
    return 0.2126 * wcagChannel(r) + 0.7152 * wcagChannel(g) + 0.0722 * wcagChannel(b);
}

double wcagRatio(const QColor &foreground, const QColor &background) {
    const double a = foreground.alphaF();
    const auto over = [a](double top, double bottom) { return top * a + bottom * (1 - a); };
    const double fg = wcagLuminance(over(foreground.redF(), background.redF()),
                                    over(foreground.greenF(), background.greenF()),
                                    over(foreground.blueF(), background.blueF()));
    const double bg = wcagLuminance(background.redF(), background.greenF(), background.blueF());
    return (std::max(fg, bg) + 0.05) / (std::min(fg, bg) + 0.05);
}

QColor contrastTestAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

// What a view paints its text or mark with, and what lies under it.
using Pick = std::function<QColor(const AppTheme &, const UiKitColors &)>;

struct PairCase {
    const char *name;
    Pick foreground;
    Pick background;
    // Text 4.5; text of 24 px or more, glyphs and control boundaries 3.
    double minimum;
};

// The segmented control's track, the selected segment's fill.
QColor contrastTestTrack(const AppTheme &t) {
    return blendOver(contrastTestAlpha(t.colors.onSurface, t.isDark() ? 0.035 : 0.02),
                     t.colors.surfaceContainerHigh);
}

QColor contrastTestSelection(const AppTheme &t, const QColor &accent) {
    return blendOver(contrastTestAlpha(accent, t.isDark() ? 0.16 : 0.11),
                     t.colors.surfaceContainerHighest);
}

QColor contrastTestTint(const QColor &tone, double alpha, const QColor &under) {
    return blendOver(contrastTestAlpha(tone, alpha), under);
}

// The now-playing page's ground under its texts: the surface veil, as thick
// as the texts need, over the worst artwork for the theme (black under dark
// text, white under light text); 60 % at the least.
QColor contrastTestVeiled(const AppTheme &t) {
    const QColor worst = t.isDark() ? QColor(Qt::white) : QColor(Qt::black);
    const double veil = scrimOpacityFor(
        t.colors.surface, worst, {t.colors.onSurface, t.colors.onSurfaceVariant, t.hint}, 4.5, 0.6);
    return contrastTestTint(t.colors.surface, veil, worst);
}

// The artwork scrim as painted over the worst picture for light text: a
// white one.
QColor contrastTestScrimOnWhite(const AppTheme &t) {
    return blendOver(t.artworkScrim, QColor(Qt::white));
}

// A grouped settings card as painted: the violet tint over the grouped ground.
QColor contrastTestCard(const AppTheme &t, const UiKitColors &k) {
    return contrastTestTint(k.accentViolet,
                            t.isDark() ? kit::settings.cardTintDark : kit::settings.cardTintLight,
                            k.groupedBackground);
}

// The imported playlist's artwork the copy glyph stood on: a dark blue-grey.
QColor contrastTestDarkArtwork() {
    return QColor(0x1D, 0x24, 0x33);
}

// The second streaming service's own green, which its row writes in.
QColor contrastTestServiceGreen() {
    return QColor(QStringLiteral("#") + QString::fromLatin1(kit::navigationAccents.spotifyText));
}

// Every text and mark role pair the kit draws, by where it is drawn.
const PairCase kPairs[] = {
    // Body text on every surface tone.
    {"text on the page", [](auto &t, auto &) { return t.colors.onSurface; },
     [](auto &t, auto &) { return t.colors.surface; }, 4.5},
    {"text on the lowest container", [](auto &t, auto &) { return t.colors.onSurface; },
     [](auto &t, auto &) { return t.colors.surfaceContainerLow; }, 4.5},
    {"text in a field", [](auto &t, auto &) { return t.colors.onSurface; },
     [](auto &t, auto &) { return t.colors.surfaceContainer; }, 4.5},
    {"text on the snack bar", [](auto &t, auto &) { return t.colors.onSurface; },
     [](auto &t, auto &) { return t.snackBar; }, 4.5},
    {"text on a grouped settings card", [](auto &t, auto &) { return t.colors.onSurface; },
     [](auto &, auto &k) { return k.groupedBackground; }, 4.5},
    {"text on a tinted settings card", [](auto &t, auto &) { return t.colors.onSurface; },
     [](auto &t, auto &k) { return contrastTestCard(t, k); }, 4.5},
    // De-emphasised text.
    {"subtitle on the page", [](auto &t, auto &) { return t.hint; },
     [](auto &t, auto &) { return t.colors.surface; }, 4.5},
    {"subtitle on a grouped settings card", [](auto &t, auto &) { return t.hint; },
     [](auto &, auto &k) { return k.groupedBackground; }, 4.5},
    {"subtitle on a tinted settings card", [](auto &t, auto &) { return t.hint; },
     [](auto &t, auto &k) { return contrastTestCard(t, k); }, 4.5},
    {"panel message on its card", [](auto &t, auto &) { return t.colors.onSurfaceVariant; },
     [](auto &t, auto &k) {
         return contrastTestTint(k.accentViolet, t.isDark() ? 0.025 : 0.015,
                                 t.colors.surfaceContainerLow);
     },
     4.5},
    {"input hint", [](auto &t, auto &) { return t.placeholder; },
     [](auto &t, auto &) { return t.colors.surfaceContainer; }, 4.5},
    {"greyed song title", [](auto &t, auto &) { return t.disabled; },
     [](auto &t, auto &) { return t.colors.surface; }, 4.5},
    {"section label on the page", [](auto &t, auto &) { return t.sectionLabel; },
     [](auto &t, auto &) { return t.colors.surface; }, 4.5},
    {"section label on the lowest container", [](auto &t, auto &) { return t.sectionLabel; },
     [](auto &t, auto &) { return t.colors.surfaceContainerLow; }, 4.5},
    {"link field label", [](auto &t, auto &) { return t.colors.onSurfaceVariant; },
     [](auto &t, auto &) { return t.colors.surface; }, 4.5},
    {"count badge", [](auto &t, auto &) { return t.colors.onSurfaceVariant; },
     [](auto &t, auto &) { return contrastTestTint(t.colors.onSurface, 0.065, t.colors.surface); },
     4.5},
    {"drawer footer",
     [](auto &t, auto &) {
         return contrastTestAlpha(t.colors.onSurface, kit::drawer.footerOpacity);
     },
     [](auto &t, auto &) { return t.colors.surface; }, 4.5},
    // Text and glyphs over artwork, on the scrim that keeps them legible.
    {"text on artwork over its scrim", [](auto &t, auto &) { return t.onArtwork; },
     [](auto &t, auto &) { return contrastTestScrimOnWhite(t); }, 4.5},
    {"quiet text on artwork over its scrim", [](auto &t, auto &) { return t.onArtworkMuted; },
     [](auto &t, auto &) { return contrastTestScrimOnWhite(t); }, 4.5},
    {"text on artwork over the scrim on a black picture",
     [](auto &t, auto &) { return t.onArtwork; },
     [](auto &t, auto &) { return blendOver(t.artworkScrim, QColor(Qt::black)); }, 4.5},
    // Segments and tabs (4.47:1 under the pointer before).
    {"unselected segment label", [](auto &t, auto &) { return t.idleLabel; },
     [](auto &t, auto &) { return contrastTestTrack(t); }, 4.5},
    {"unselected segment label under the pointer", [](auto &t, auto &) { return t.idleLabel; },
     [](auto &t, auto &k) {
         return contrastTestTint(k.accentBlue, kit::segmented.hoverTint, contrastTestTrack(t));
     },
     4.5},
    {"unselected segment label with the focus", [](auto &t, auto &) { return t.idleLabel; },
     [](auto &t, auto &k) {
         return contrastTestTint(k.accentBlue, kit::segmented.focusTint, contrastTestTrack(t));
     },
     4.5},
    {"unselected pink segment label pressed", [](auto &t, auto &) { return t.idleLabel; },
     [](auto &t, auto &k) {
         return contrastTestTint(k.brand, kit::segmented.splashTint, contrastTestTrack(t));
     },
     4.5},
    {"selected segment label", [](auto &t, auto &) { return t.colors.onSurface; },
     [](auto &t, auto &k) { return contrastTestSelection(t, k.accentBlue); }, 4.5},
    {"selected segment glyph, blue accent",
     [](auto &t, auto &k) {
         return AppTheme::accentOn(k.accentBlue, contrastTestSelection(t, k.accentBlue));
     },
     [](auto &t, auto &k) { return contrastTestSelection(t, k.accentBlue); }, 3.0},
    {"selected segment glyph, pink accent",
     [](auto &t, auto &k) {
         return AppTheme::accentOn(k.brand, contrastTestSelection(t, k.brand));
     },
     [](auto &t, auto &k) { return contrastTestSelection(t, k.brand); }, 3.0},
    // The brand colour as a fill and as text.
    {"label on a pink button", [](auto &t, auto &) { return t.colors.onPrimary; },
     [](auto &t, auto &) { return t.colors.primary; }, 4.5},
    {"tour bubble text", [](auto &, auto &k) { return contentOn(k.accentBlue, k.ink, k.white); },
     [](auto &, auto &k) { return k.accentBlue; }, 4.5},
    {"swipe label on the pink pane", [](auto &, auto &k) { return k.ink; },
     [](auto &, auto &k) { return k.brand; }, 4.5},
    {"swipe label on the undoing pane",
     [](auto &t, auto &k) { return contentOn(t.destructivePane, k.ink, k.white); },
     [](auto &t, auto &) { return t.destructivePane; }, 4.5},
    {"duplicate badge", [](auto &t, auto &) { return t.primaryText; },
     [](auto &t, auto &) { return contrastTestTint(t.colors.primary, 0.12, t.colors.surface); },
     4.5},
    {"selected artist name", [](auto &t, auto &) { return t.primaryText; },
     [](auto &t, auto &) { return t.colors.surface; }, 4.5},
    {"error text", [](auto &t, auto &) { return t.colors.error; },
     [](auto &t, auto &) { return t.colors.surface; }, 4.5},
    {"error notice text",
     [](auto &t, auto &) {
         return AppTheme::accentOn(t.colors.error,
                                   contrastTestTint(t.colors.error, 0.09, t.colors.surface), true);
     },
     [](auto &t, auto &) { return contrastTestTint(t.colors.error, 0.09, t.colors.surface); }, 4.5},
    {"notice text", [](auto &t, auto &) { return t.colors.onSurfaceVariant; },
     [](auto &t, auto &) { return contrastTestTint(t.colors.primary, 0.09, t.colors.surface); },
     4.5},
    {"tooltip", [](auto &t, auto &) { return t.colors.onInverseSurface; },
     [](auto &t, auto &) { return t.colors.inverseSurface; }, 4.5},
    {"selected text", [](auto &t, auto &) { return t.colors.onPrimary; },
     [](auto &t, auto &) { return t.colors.primary; }, 4.5},
    // What a new user met below the goal: each the pair as painted now.
    // Text of these sizes (at most 17 px, none bold at 18.66 px) is body
    // text: 4.5:1; glyphs 3:1.
    {"For-you tile name on its amber (1.63:1 in white)",
     [](auto &, auto &) { return UiKitRolesB::onRecommendationAmber(); },
     [](auto &, auto &) { return UiKitRolesB::recommendationAmber(); }, 4.5},
    {"For-you tile brand mark on its amber",
     [](auto &, auto &) { return UiKitRolesB::onRecommendationAmber(); },
     [](auto &, auto &) { return UiKitRolesB::recommendationAmber(); }, 3.0},
    {"second service's Connect on its card (2.44:1 in its green)",
     [](auto &t, auto &k) {
         return AppTheme::accentOn(contrastTestServiceGreen(), contrastTestCard(t, k), true);
     },
     [](auto &t, auto &k) { return contrastTestCard(t, k); }, 4.5},
    {"account Disconnect on its card (3.11:1 in the brand pink)",
     [](auto &t, auto &) { return t.primaryText; },
     [](auto &t, auto &k) { return contrastTestCard(t, k); }, 4.5},
    {"account Disconnect on the grouped ground", [](auto &t, auto &) { return t.primaryText; },
     [](auto &, auto &k) { return k.groupedBackground; }, 4.5},
    {"now-playing artist over the veiled artwork (3.6:1 before)",
     [](auto &t, auto &) { return t.colors.onSurfaceVariant; },
     [](auto &t, auto &) { return contrastTestVeiled(t); }, 4.5},
    {"now-playing times over the veiled artwork", [](auto &t, auto &) { return t.hint; },
     [](auto &t, auto &) { return contrastTestVeiled(t); }, 4.5},
    {"imported playlist's Add to library glyph over its dark artwork (1.05:1 in the ink)",
     [](auto &, auto &k) { return contrastTestAlpha(k.white, kit::iconButton.glyphOpacity); },
     [](auto &, auto &) { return contrastTestDarkArtwork(); }, 3.0},
    {"imported playlist's Add to library glyph on the page",
     [](auto &t, auto &) {
         return contrastTestAlpha(t.colors.onSurface, kit::iconButton.glyphOpacity);
     },
     [](auto &t, auto &) { return t.colors.surface; }, 3.0},
    {"playlist description on the page (1.15:1 dark on dark)",
     [](auto &t, auto &) { return t.colors.onSurface; },
     [](auto &t, auto &) { return t.colors.surface; }, 4.5},
    {"intro Done on its fill", [](auto &, auto &) { return UiKitRolesD::onAccent(); },
     [](auto &, auto &) { return UiKitRolesD::strongBrand(); }, 4.5},
    {"intro Done under the pointer (4.06:1 before)",
     [](auto &, auto &) { return UiKitRolesD::onAccent(); },
     [](auto &, auto &) { return UiKitRolesD::strongBrandHover(); }, 4.5},
    // The accent as text where a new user measured it (each ratio before in
    // brackets): it was the brand pink #FF4D8D on light grounds.
    {"join card's Remote on its card as measured (2.40:1)",
     [](auto &t, auto &) { return t.colors.primary; },
     [](auto &t, auto &) {
         return t.isDark() ? contrastTestTint(t.colors.primary, 0.12, t.colors.surfaceContainerHigh)
                           : QColor(0xEC, 0xDD, 0xE9);
     },
     4.5},
    {"TOP PLAYLISTS on the region card (2.68:1)", [](auto &t, auto &) { return t.colors.primary; },
     [](auto &t, auto &) { return t.colors.surfaceContainer; }, 4.5},
    {"Enter code on its pale button (2.79:1)", [](auto &t, auto &) { return t.colors.primary; },
     [](auto &t, auto &) {
         return contrastTestTint(t.colors.primary, 0.10, t.colors.surfaceContainerHigh);
     },
     4.5},
    {"mini player's Preview and artist (2.82:1)", [](auto &t, auto &) { return t.colors.primary; },
     [](auto &t, auto &) { return t.colors.surfaceContainerLow; }, 4.5},
    {"accent text on the highest container", [](auto &t, auto &) { return t.colors.primary; },
     [](auto &t, auto &) { return t.colors.surfaceContainerHighest; }, 4.5},
    // Glyphs.
    {"icon button glyph",
     [](auto &t, auto &) { return contrastTestAlpha(t.colors.onSurface, 0.72); },
     [](auto &t, auto &) { return t.colors.surface; }, 3.0},
    {"field glyphs", [](auto &t, auto &) { return t.hint; },
     [](auto &t, auto &) { return t.colors.surfaceContainer; }, 3.0},
    {"search launch glyph", [](auto &t, auto &) { return t.colors.onSurfaceVariant; },
     [](auto &t, auto &) { return t.colors.surfaceContainerHighest; }, 3.0},
    {"settings chevron", [](auto &, auto &k) { return k.tertiaryLabel; },
     [](auto &, auto &k) { return k.groupedBackground; }, 3.0},
    {"badge glyph on its tint",
     [](auto &t, auto &) {
         return AppTheme::accentOn(t.colors.primary,
                                   contrastTestTint(t.colors.primary, 0.22, t.colors.surface));
     },
     [](auto &t, auto &) { return contrastTestTint(t.colors.primary, 0.22, t.colors.surface); },
     3.0},
    {"notice glyph on its tint",
     [](auto &t, auto &) {
         return AppTheme::accentOn(t.colors.primary,
                                   contrastTestTint(t.colors.primary, 0.09, t.colors.surface));
     },
     [](auto &t, auto &) { return contrastTestTint(t.colors.primary, 0.09, t.colors.surface); },
     3.0},
    {"white glyph on the badge's pink", [](auto &, auto &k) { return k.white; },
     [](auto &, auto &k) { return k.brand; }, 3.0},
    {"white glyph on the badge's violet", [](auto &, auto &k) { return k.white; },
     [](auto &, auto &k) { return k.accentViolet; }, 3.0},
    {"white glyph on the badge's blue", [](auto &, auto &k) { return k.white; },
     [](auto &, auto &k) { return k.accentBlue; }, 3.0},
    {"loved heart on the page", [](auto &, auto &k) { return k.brand; },
     [](auto &t, auto &) { return t.colors.surface; }, 3.0},
    {"skip mark on the page", [](auto &t, auto &) { return t.disabled; },
     [](auto &t, auto &) { return t.colors.surface; }, 3.0},
    {"explicit mark", [](auto &t, auto &) { return contrastTestAlpha(t.colors.onSurface, 0.72); },
     [](auto &t, auto &) { return t.colors.surface; }, 3.0},
    // Control boundaries and states.
    {"focus ring on the page", [](auto &t, auto &) { return t.focusRing; },
     [](auto &t, auto &) { return t.colors.surface; }, 3.0},
    {"focus ring on a field", [](auto &t, auto &) { return t.focusRing; },
     [](auto &t, auto &) { return t.colors.surfaceContainer; }, 3.0},
    {"focus ring on the segment track", [](auto &t, auto &) { return t.focusRing; },
     [](auto &t, auto &) { return contrastTestTrack(t); }, 3.0},
    {"focus ring on a settings card", [](auto &t, auto &) { return t.focusRing; },
     [](auto &, auto &k) { return k.groupedBackground; }, 3.0},
    {"switch off track on its card", [](auto &t, auto &) { return t.switchTrack; },
     [](auto &, auto &k) { return k.groupedBackground; }, 3.0},
    {"switch knob on the off track", [](auto &, auto &k) { return k.white; },
     [](auto &t, auto &) { return t.switchTrack; }, 3.0},
    {"switch on track on its card", [](auto &, auto &k) { return k.brand; },
     [](auto &, auto &k) { return k.groupedBackground; }, 3.0},
    {"switch knob on the on track", [](auto &, auto &k) { return k.white; },
     [](auto &, auto &k) { return k.brand; }, 3.0},
    {"scroll thumb on the page", [](auto &t, auto &) { return t.scrollThumb; },
     [](auto &t, auto &) { return t.colors.surface; }, 3.0},
};

struct ThemePair {
    Brightness brightness;
    const PairCase *pair;
};

void PrintTo(const ThemePair &p, std::ostream *out) {
    *out << (p.brightness == Brightness::dark ? "dark: " : "light: ") << p.pair->name;
}

class ThemeContrastTest : public ::testing::TestWithParam<ThemePair> {};

TEST_P(ThemeContrastTest, ReadsAtTheGoal) {
    const AppTheme &theme = AppTheme::of(GetParam().brightness);
    const UiKitColors &kit = UiKitColors::of(GetParam().brightness);
    const PairCase &pair = *GetParam().pair;
    const QColor fg = pair.foreground(theme, kit);
    const QColor bg = pair.background(theme, kit);
    ASSERT_TRUE(fg.isValid() && bg.isValid());
    ASSERT_EQ(bg.alpha(), 255) << "a background is what the eye sees: opaque";
    EXPECT_GE(wcagRatio(fg, bg), pair.minimum)
        << fg.name(QColor::HexArgb).toStdString() << " on " << bg.name().toStdString();
}

std::vector<ThemePair> contrastTestCases() {
    std::vector<ThemePair> cases;
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        for (const PairCase &pair : kPairs) {
            cases.push_back({brightness, &pair});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ThemeContrastTest, ::testing::ValuesIn(contrastTestCases()),
                         [](const ::testing::TestParamInfo<ThemePair> &info) {
                             std::string name =
                                 info.param.brightness == Brightness::dark ? "dark_" : "light_";
                             for (const char *c = info.param.pair->name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// A segment or tab that cannot be chosen looks it: plainly fainter than an
// idle one (which reads at 4.5:1), yet still there to be read. WCAG asks no
// contrast of an inactive control; an equal one hid the difference.
TEST(DisabledSegmentTest, IsPlainlyFainterThanAnIdleOne) {
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        SCOPED_TRACE(brightness == Brightness::dark ? "dark" : "light");
        const AppTheme &t = AppTheme::of(brightness);
        const QColor track = contrastTestTrack(t);
        const double idle = wcagRatio(t.idleLabel, track);
        const double disabled = wcagRatio(t.disabledLabel, track);
        EXPECT_GE(idle, 4.5);
        EXPECT_LE(disabled * 1.5, idle);
        EXPECT_GE(disabled, 2.0);
        // Between the two labels themselves, a step the eye sees.
        EXPECT_GE(wcagRatio(blendOver(t.disabledLabel, track), blendOver(t.idleLabel, track)), 1.5);
    }
}

// The selected entry of the side bar (4.27:1 before) reads on the fill of
// every destination's accent, in both themes.
TEST(NavigationContrastTest, TheSelectedEntryReadsOnEveryAccent) {
    const kit::NavigationAccents &a = kit::navigationAccents;
    const QRgb accents[] = {a.home,
                            a.recommendation,
                            a.currentPlay,
                            a.shareLinks,
                            a.feed,
                            a.notifications,
                            a.love,
                            a.library,
                            a.appleMusicLink,
                            a.topPlaylists,
                            a.search,
                            a.allPlaylists,
                            a.recent,
                            a.disliked,
                            a.devices,
                            a.settings,
                            a.family,
                            a.friends,
                            a.relationshipRequests};
    for (const bool dark : {false, true}) {
        for (const QRgb accent : accents) {
            const QColor fill = kit::navigationAccentFill(QColor::fromRgb(accent), dark);
            EXPECT_GE(wcagRatio(kit::navigationSelectedInk(fill), fill), 4.5)
                << (dark ? "dark " : "light ") << QColor::fromRgb(accent).name().toStdString();
        }
    }
}

// One accent for texts and actions and one colour on it, in each theme: the
// pink of texts is the primary itself, and the intro's strong button fills
// with the light theme's primary and writes with its colour on it.
TEST(AccentTest, TextsAndActionsShareOneAccentAndOneColourOnIt) {
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        SCOPED_TRACE(brightness == Brightness::dark ? "dark" : "light");
        const AppTheme &t = AppTheme::of(brightness);
        EXPECT_EQ(t.primaryText, t.colors.primary);
        EXPECT_GE(wcagRatio(t.colors.onPrimary, t.colors.primary), 4.5);
    }
    const AppTheme &light = AppTheme::of(Brightness::light);
    EXPECT_EQ(UiKitRolesD::strongBrand(), light.colors.primary);
    EXPECT_EQ(UiKitRolesD::onAccent(), light.colors.onPrimary);
}

// A pale button that can be pressed reads as text on its tint; one that
// cannot is plainly fainter (30 % of the text colour on a 6 % grey), so the
// two no longer look alike (1.9:1 apart before). On the join card (the
// container tone) the demo paints "Remote" at 4.74:1 when it can be pressed
// and at 1.88:1 when it cannot, its label a 2.66:1 step from the other.
TEST(PaleButtonTest, AnEnabledOneReadsAndADisabledOneIsPlainlyFainter) {
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        SCOPED_TRACE(brightness == Brightness::dark ? "dark" : "light");
        const AppTheme &t = AppTheme::of(brightness);
        for (const QColor &under : {t.colors.surface, t.colors.surfaceContainerLow,
                                    t.colors.surfaceContainer, t.colors.surfaceContainerHigh}) {
            SCOPED_TRACE(under.name().toStdString());
            const QColor enabledGround = contrastTestTint(t.colors.primary, 0.10, under);
            const QColor disabledGround = contrastTestTint(t.colors.onSurface, 0.06, under);
            const QColor disabledLabel =
                blendOver(contrastTestAlpha(t.colors.onSurface, 0.30), disabledGround);
            const double enabled = wcagRatio(t.colors.primary, enabledGround);
            const double disabled = wcagRatio(disabledLabel, disabledGround);
            EXPECT_GE(enabled, 4.5);
            EXPECT_LE(disabled * 1.5, enabled);
            EXPECT_LT(disabled, 3.0);
            // The two labels side by side: a step the eye sees, not two
            // tones of one grey.
            EXPECT_GE(wcagRatio(t.colors.primary, disabledLabel), 1.5);
        }
    }
}

// A picture does not follow the theme, so neither does what lies on it:
// the tones pages drew as literals before, white text over a black veil at
// 70 % with quieter lines at 78 %, in both themes.
TEST(ArtworkTokensTest, AreTheLightTextAndDarkVeilOfBothThemes) {
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        SCOPED_TRACE(brightness == Brightness::dark ? "dark" : "light");
        const AppTheme &t = AppTheme::of(brightness);
        EXPECT_EQ(t.onArtwork, QColor(0xFF, 0xFF, 0xFF));
        EXPECT_EQ(t.onArtworkMuted.rgb() & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NEAR(t.onArtworkMuted.alphaF(), 0.78, 0.005);
        EXPECT_EQ(t.artworkScrim.rgb() & 0xFFFFFF, 0x000000u);
        EXPECT_NEAR(t.artworkScrim.alphaF(), 0.7, 0.005);
        // The veil still lets the picture through.
        EXPECT_LT(t.artworkScrim.alpha(), 255);
    }
}

// The helper the theme reaches its tones with agrees with the definition.
TEST(ContrastRatioTest, MatchesTheDefinitionOnKnownPairs) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    // The brand pink under white text: why the text on it is ink.
    EXPECT_NEAR(contrastRatio(Qt::white, QColor(0xFF, 0x4D, 0x8D)), 3.14, 0.01);
    // Black at half opacity over white is a mid grey.
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 128), Qt::white),
                wcagRatio(QColor(0, 0, 0, 128), Qt::white), 1e-6);
}

TEST(ContrastRatioTest, ReadableOnKeepsWhatReadsAndRaisesWhatDoesNot) {
    // Already readable: unchanged.
    EXPECT_EQ(readableOn(QColor(0x17, 0x1A, 0x25), {Qt::white}, 4.5), QColor(0x17, 0x1A, 0x25));
    // Translucent ink grows opaque before it changes tone.
    const QColor faint = readableOn(QColor(0x17, 0x1A, 0x25, 97), {Qt::white}, 4.5);
    EXPECT_EQ(faint.rgb() & 0xFFFFFF, 0x171A25u);
    EXPECT_GE(wcagRatio(faint, Qt::white), 4.5);
    EXPECT_LT(wcagRatio(contrastTestAlpha(faint, 0.97), Qt::white), 4.5);
    // An opaque accent deepens, keeping its hue.
    const QColor pink = readableOn(QColor(0xFF, 0x4D, 0x8D), {Qt::white}, 4.5);
    EXPECT_GE(wcagRatio(pink, Qt::white), 4.5);
    EXPECT_NEAR(pink.hslHueF(), QColor(0xFF, 0x4D, 0x8D).hslHueF(), 0.01);
    // On a dark ground it lightens instead.
    const QColor blue = readableOn(QColor(0x20, 0x26, 0x3A), {QColor(0x07, 0x09, 0x12)}, 3.0);
    EXPECT_GE(wcagRatio(blue, QColor(0x07, 0x09, 0x12)), 3.0);
    EXPECT_GT(blue.lightnessF(), QColor(0x20, 0x26, 0x3A).lightnessF());
}

} // namespace
} // namespace lirva::app::ui::theme
