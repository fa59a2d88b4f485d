/*
 * Checks the page that shows the app under a light or dark theme: when its content appears, how a
 * rebuild swaps that content, and which brightness wins between the stored mode, the desktop's and
 * the user's choice. Each test builds a bed that wires settings, a settable desktop brightness, a
 * repository, a bloc and a theme object, then puts a page on top of it. The stored mode has to be
 * written before the bloc loads, because the load is what makes the page reveal its content.
 * Results are read from the theme object and from pixels of the grabbed page, so fixed positions
 * in the painted sample are part of the checks.
 */
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/error_filter.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/platform_brightness.h"
#include "app/ui/theme/theme_bloc.h"
#include "app/ui/theme/theme_page.h"
#include "app/ui/theme/theme_repository.h"
#include "tests/app/services/fakes.h"
#include "tests/app/services/settings/settings_test_bed.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <gtest/gtest.h>

namespace lirva::app::ui::theme {
namespace {

using lirva::test::runTask;
using services::settings::test::SettingsTestBed;

// A small window drawn only from the theme object: what an app page looks
// like in each theme.
class ThemeSampleWindow final : public QWidget {
public:
    explicit ThemeSampleWindow(const CustomTheme &theme) : theme_(theme) {
        setObjectName(QStringLiteral("theme_sample_window"));
    }

protected:
    // Reads the theme afresh on each paint, so the window holds no colours of its own that could
    // go stale after a switch. The positions are fixed numbers that the screenshot test repeats,
    // so moving the margin, the card or the button means changing the probes there too.
    void paintEvent(QPaintEvent *) override {
        const AppTheme &t = theme_.theme();
        const ColorScheme &c = t.colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), t.scaffoldBackground);
        const int margin = 24;
        const int inner = width() - 2 * margin;

        p.setPen(c.onSurface);
        p.setFont(t.font(t.text.headlineSmall));
        p.drawText(QRect(margin, 24, inner, 32), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Listen now"));
        p.setPen(c.onSurfaceVariant);
        p.setFont(t.font(t.text.bodyMedium));
        p.drawText(QRect(margin, 60, inner, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Picked for you from what you love"));

        // A card on the container surface with a title, a subtitle and a
        // filled accent button.
        const QRectF card(margin, 104, inner, 120);
        QPainterPath cardPath;
        cardPath.addRoundedRect(card, 16, 16);
        p.fillPath(cardPath, c.surfaceContainer);
        p.setPen(c.onSurface);
        p.setFont(t.font(t.text.titleMedium));
        p.drawText(QRectF(card.left() + 16, card.top() + 16, card.width() - 32, 24),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Evening Calm"));
        p.setPen(c.onSurfaceVariant);
        p.setFont(t.font(t.text.bodySmall));
        p.drawText(QRectF(card.left() + 16, card.top() + 40, card.width() - 32, 16),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Playlist · 24 songs"));
        // QRectF's bottom is top plus height, here 104 + 120 = 224, so the button spans y 172 to
        // 208 and x 40 to 136. With a QRect the bottom would be one less.
        const QRectF button(card.left() + 16, card.bottom() - 52, 96, 36);
        QPainterPath buttonPath;
        buttonPath.addRoundedRect(button, 18, 18);
        p.fillPath(buttonPath, c.primary);
        p.setPen(c.onPrimary);
        p.setFont(t.font(t.text.labelLarge));
        p.drawText(button, Qt::AlignCenter, QStringLiteral("Play"));
        // Starts 8 px after the first button, at x 144, and ends at 240, which still fits the card
        // at the narrow width, where the card ends at 351. Its label reuses the font set for the
        // first button.
        const QRectF tonal(button.right() + 8, button.top(), 96, 36);
        QPainterPath tonalPath;
        tonalPath.addRoundedRect(tonal, 18, 18);
        p.fillPath(tonalPath, c.secondaryContainer);
        p.setPen(c.onSecondaryContainer);
        p.drawText(tonal, Qt::AlignCenter, QStringLiteral("Shuffle"));

        // Rows with dividers.
        p.setFont(t.font(t.text.bodyLarge));
        for (int row = 0; row < 3; ++row) {
            // Rows start at 248, 304 and 360, and their dividers lie at 300, 356 and 412. The
            // ground below 413 stays bare, which the screenshot test relies on for its lower
            // probe.
            const int top = 248 + row * 56;
            p.setPen(c.onSurface);
            p.drawText(QRect(margin, top, inner, 48), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Song %1").arg(row + 1));
            p.setPen(t.hint);
            p.drawText(QRect(margin, top, inner, 48), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("3:%1").arg(12 + row * 7));
            p.fillRect(QRect(margin, top + 52, inner, 1), t.divider);
        }
    }

private:
    // Held by reference, so the theme has to outlive the window. The tests declare the bed before
    // the page for this reason.
    const CustomTheme &theme_;
};

// Members are built in the order they are declared, whatever the initializer list says, and
// destroyed in reverse. The directory therefore comes before the settings that use its path, the
// recorders before the analytics, and the repository before the bloc. Keep that order when adding
// a member.
struct ThemePageBed {
    explicit ThemePageBed(Brightness desktop)
        : settings(dir.path())
        , platform(desktop)
        , analytics(true, events, crashes, filter,
                    utils::LoggerDi::logger(QStringLiteral("serviceAnalytics")))
        , repository(settings.service, platform)
        , bloc(repository, analytics)
        , theme(desktop) {}

    QTemporaryDir dir;
    SettingsTestBed settings;
    FixedPlatformBrightness platform;
    services::test::RecordingAnalytics events;
    services::test::NullCrashes crashes;
    services::reporting::ErrorFilter filter;
    services::reporting::AnalyticService analytics;
    ThemeRepositoryImpl repository;
    ThemeBloc bloc;
    CustomTheme theme;
};

// Grabbing renders the widget with its children even if it was never shown. The point counts image
// pixels, which equal widget coordinates at a device pixel ratio of 1.
QColor pixelAt(QWidget &widget, QPoint point) {
    return widget.grab().toImage().pixelColor(point);
}

TEST(ThemePageTest, ShowsNothingUntilTheThemeIsKnownThenTheStoredOne) {
    ThemePageBed bed(Brightness::light);
    // The desktop is light and the stored mode dark, so a dark result can come only from the
    // store.
    bed.settings.putRaw(QStringLiteral("themeModeV2"), QStringLiteral("dark"));
    auto *sample = new ThemeSampleWindow(bed.theme);
    ThemePage page(bed.bloc, bed.theme, bed.platform, sample);
    page.resize(375, 440);
    // The page itself is never shown here, so isVisible would be false both before and after
    // loading. isVisibleTo asks whether the sample would show if the page did.
    EXPECT_FALSE(sample->isVisibleTo(&page));
    runTask(bed.bloc.loadAndWaitForInitState());
    EXPECT_TRUE(sample->isVisibleTo(&page));
    EXPECT_EQ(bed.theme.brightness(), Brightness::dark);
    EXPECT_EQ(pixelAt(page, QPoint(2, 2)), QColor(QStringLiteral("#070912")));
}

// A new interface language builds the app page again: the page shown
// before is gone at once, not left drawn behind the new one until the next
// navigation, and the new one is shown where the old one was.
TEST(ThemePageTest, ARebuiltAppPageReplacesTheOldOneAtOnce) {
    ThemePageBed bed(Brightness::light);
    int built = 0;
    const QColor grounds[] = {QColor(0x20, 0x80, 0x40), QColor(0x90, 0x30, 0xA0)};
    ThemePage page(bed.bloc, bed.theme, bed.platform, [&built, &grounds]() {
        auto app = std::make_unique<QWidget>();
        app->setObjectName(QStringLiteral("app_page_%1").arg(built));
        QPalette palette = app->palette();
        // The index stops at 1, so an unexpected third build reuses the second colour instead of
        // reading past the array, and the count at the end reports it.
        palette.setColor(QPalette::Window, grounds[std::min(built, 1)]);
        app->setPalette(palette);
        // A plain child widget does not paint its palette's window colour unless told to, and the
        // pixel checks need that ground.
        app->setAutoFillBackground(true);
        ++built;
        return app;
    });
    page.resize(375, 440);
    page.show();
    runTask(bed.bloc.loadAndWaitForInitState());
    const QPointer<QWidget> before = page.appPage();
    ASSERT_TRUE(before);
    EXPECT_EQ(pixelAt(page, QPoint(200, 200)), grounds[0]);
    page.rebuildAppPage();
    // The QPointer clears itself when the widget is destroyed. No event loop is run by the test in
    // between, so a deletion merely put off until later would fail here.
    EXPECT_TRUE(before.isNull());
    ASSERT_NE(page.appPage(), nullptr);
    EXPECT_TRUE(page.appPage()->isVisible());
    EXPECT_EQ(page.appPage()->geometry(), page.rect());
    EXPECT_EQ(page.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^app_page_"))).size(),
              1);
    EXPECT_EQ(pixelAt(page, QPoint(200, 200)), grounds[1]);
    EXPECT_EQ(built, 2);
}

TEST(ThemePageTest, TheSystemModeFollowsTheDesktopAndAChosenModeDoesNot) {
    ThemePageBed bed(Brightness::light);
    ThemePage page(bed.bloc, bed.theme, bed.platform, new ThemeSampleWindow(bed.theme));
    page.resize(375, 440);
    runTask(bed.bloc.loadAndWaitForInitState());
    int changes = 0;
    // Connected after loading, so changes made while the stored mode was applied are not counted.
    QObject::connect(&bed.theme, &CustomTheme::themeChanged, &page, [&changes]() { ++changes; });
    EXPECT_EQ(bed.theme.brightness(), Brightness::light);
    bed.platform.set(Brightness::dark);
    EXPECT_EQ(bed.theme.brightness(), Brightness::dark);
    EXPECT_EQ(changes, 1);

    bed.bloc.emplace<ManuallyBrightnessChangedThemeEvent>(Brightness::light);
    ASSERT_TRUE(lirva::test::pumpUntil(
        [&bed]() { return bed.bloc.state().data()->themeMode == ThemeMode::light; }));
    EXPECT_EQ(bed.theme.brightness(), Brightness::light);
    // The desktop already stands at dark, so it goes to light first to make the following step to
    // dark a real change.
    bed.platform.set(Brightness::light);
    bed.platform.set(Brightness::dark);
    EXPECT_EQ(bed.theme.brightness(), Brightness::light) << "the user's choice holds";
    // One change came from the desktop turning dark and one from the user's choice of light; the
    // two later desktop steps add none.
    EXPECT_EQ(changes, 2);
    bed.settings.settle();
}

struct ShotCase {
    const char *name;
    const char *stored;
    int width;
    QColor background;
    QColor text;
    // The accent's fill: the deeper pink that reads as text on the light
    // grounds, the brand pink on the dark ones.
    QColor accent;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of ShotCase; failures
// then show the case's name instead of its raw bytes.
void PrintTo(const ShotCase &c, std::ostream *os) {
    *os << c.name;
}

class ThemeScreenshotTest : public ::testing::TestWithParam<ShotCase> {};

TEST_P(ThemeScreenshotTest, SampleWindow) {
    const ShotCase &c = GetParam();
    ThemePageBed bed(Brightness::light);
    bed.settings.putRaw(QStringLiteral("themeModeV2"), QString::fromLatin1(c.stored));
    ThemePage page(bed.bloc, bed.theme, bed.platform, new ThemeSampleWindow(bed.theme));
    page.resize(c.width, 440);
    runTask(bed.bloc.loadAndWaitForInitState());
    const QImage image = page.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), c.background);
    // At width 375 this is x 372, inside the right margin that begins at 351, and y 430 is below
    // the last divider, so nothing but the ground is painted there.
    EXPECT_EQ(image.pixelColor(c.width - 3, 430), c.background);
    // The accent button's middle, left of its label.
    EXPECT_EQ(image.pixelColor(24 + 16 + 8, 104 + 120 - 52 + 18), c.accent);
    // Compared in the theme rather than in the image, since smoothed glyph edges give no
    // dependable pixel of the pure text colour.
    EXPECT_EQ(bed.theme.colors().onSurface, c.text);
    EXPECT_FALSE(lirva::test::saveScreenshot(page, QString::fromLatin1(c.name)).isEmpty());
}

// Both widths of a theme expect the same colours. What differs is the layout: the card and rows
// stretch from 327 to 976 px while the buttons keep their 96 px.
INSTANTIATE_TEST_SUITE_P(
    Themes, ThemeScreenshotTest,
    ::testing::Values(
        ShotCase{"theme_sample_light_narrow", "light", 375, QColor(255, 255, 255),
                 QColor(QStringLiteral("#171A25")), QColor(QStringLiteral("#B51356"))},
        ShotCase{"theme_sample_light_wide", "light", 1024, QColor(255, 255, 255),
                 QColor(QStringLiteral("#171A25")), QColor(QStringLiteral("#B51356"))},
        ShotCase{"theme_sample_dark_narrow", "dark", 375, QColor(QStringLiteral("#070912")),
                 QColor(QStringLiteral("#F4F5FB")), QColor(QStringLiteral("#FF4D8D"))},
        ShotCase{"theme_sample_dark_wide", "dark", 1024, QColor(QStringLiteral("#070912")),
                 QColor(QStringLiteral("#F4F5FB")), QColor(QStringLiteral("#FF4D8D"))}));

} // namespace
} // namespace lirva::app::ui::theme
