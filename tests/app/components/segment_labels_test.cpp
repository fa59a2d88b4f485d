/*
 * Checks that segmented controls and tab bars show their labels whole in English and German, and
 * that a control squeezed into too little width shortens them. The fixture loads a locale before
 * each test, the test builds the controls from the localized texts, and expectWhole() compares
 * what each button shows with the label it was given. The narrow test stands apart from the
 * fixture and uses fixed German words.
 */
#include "app/components/segmented_control.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::components {
namespace {

struct LabelsCase {
    const char *locale;
};

// GoogleTest finds this by the argument's namespace and prints the locale in failure messages
// instead of the struct's raw bytes.
void PrintTo(const LabelsCase &c, std::ostream *out) {
    *out << c.locale;
}

// The segmented controls and tab bars of the app's pages, with their own
// texts, in a window 1024 wide: no label may be cut.
class SegmentLabelsTest : public ::testing::TestWithParam<LabelsCase> {
protected:
    void SetUp() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(GetParam().locale)));
    }
    // The loaded locale outlasts the test, so English is put back for whatever runs next in the
    // same process.
    void TearDown() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }

    TabsWrapper *addTabs(QVBoxLayout *column, std::vector<LirvaSegmentTab> tabs) {
        std::vector<QWidget *> pages;
        // One empty page is made for each tab. This has to come before the tabs are moved into the
        // wrapper, as their count is read here.
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            pages.push_back(new QLabel);
        }
        auto *wrapper = new TabsWrapper(ui, std::move(tabs), std::move(pages));
        column->addWidget(wrapper);
        return wrapper;
    }

    static void expectWhole(const std::vector<LirvaSegmentButton *> &buttons) {
        for (const LirvaSegmentButton *button : buttons) {
            EXPECT_EQ(button->shownLabel(), button->segment().label)
                << button->segment().label.toStdString() << " is cut at " << button->width();
        }
    }

    // ui is built from the theme and the scheduler, so both must stay declared above it.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
};

TEST_P(SegmentLabelsTest, NoLabelIsCutAt1024) {
    // Made after SetUp() has loaded the locale, so the texts come out in the language under test.
    const l10n::CustomLocalization texts;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // The ratings page's mode, as wide as its segments and stretched.
    const std::vector<LirvaSegment> modes = {
        {1, texts.loveStream(), Glyph::favorite, QStringLiteral("mode_like")},
        {-1, texts.navDisLiked(), Glyph::thumbDownFill, QStringLiteral("mode_dislike")},
        {2, texts.authorLikesTab(), Glyph::thumbUp, QStringLiteral("mode_likes")},
        {-2, texts.authorDislikesTab(), Glyph::thumbDown, QStringLiteral("mode_dislikes")},
    };
    auto *natural = new LirvaSegmentedControl(ui, modes, 1, {});
    // The alignment keeps the layout from widening this control beyond its size hint. The
    // stretched one below is added without it and gets the column's full width.
    column->addWidget(natural, 0, Qt::AlignLeft);
    auto *stretched = new LirvaSegmentedControl(ui, modes, 1, {}, std::nullopt, true);
    column->addWidget(stretched);
    // The tab bars of the search, recents, ratings and notifications pages.
    auto *search = addTabs(column, {{texts.songs(), Glyph::musicNote, std::nullopt},
                                    {texts.playlists(), Glyph::queueMusic, std::nullopt},
                                    {texts.albums(), Glyph::album, std::nullopt},
                                    {texts.artists(), Glyph::person, std::nullopt}});
    auto *recent = addTabs(column, {{texts.playlists(), Glyph::queueMusic, std::nullopt},
                                    {texts.recentSongTab(), Glyph::musicNote, std::nullopt},
                                    {texts.albums(), Glyph::album, std::nullopt}});
    // Only these tabs set the third field, so the labels are also checked with that text present.
    auto *updates = addTabs(
        column, {{texts.feed(), Glyph::newspaper, QStringLiteral("12")},
                 {texts.notification_page_title(), Glyph::notifications, QStringLiteral("(148)")},
                 {texts.library_title(), Glyph::libraryMusic, QStringLiteral("3")}});
    window.resize(1024, 600);
    window.show();
    scheduler.advance(1000);

    expectWhole(natural->buttons());
    expectWhole(stretched->buttons());
    expectWhole(search->tabBar()->buttons());
    expectWhole(recent->tabBar()->buttons());
    expectWhole(updates->tabBar()->buttons());
    // A control as wide as its segments asks for all of each label.
    for (const LirvaSegmentButton *button : natural->buttons()) {
        EXPECT_GE(button->width(), button->sizeHint().width())
            << button->segment().label.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, SegmentLabelsTest,
                         ::testing::Values(LabelsCase{"en"}, LabelsCase{"de"}),
                         [](const ::testing::TestParamInfo<LabelsCase> &info) {
                             // The locale becomes the end of the test's name, as in
                             // EnglishAndGerman/SegmentLabelsTest.NoLabelIsCutAt1024/en, so it may
                             // hold only letters, digits and underscores.
                             return std::string(info.param.locale);
                         });

// A control that fills a narrow width still cuts what does not fit, with an
// ellipsis: only a control as wide as its segments never does.
TEST(SegmentLabelsNarrowTest, AFilledControlTooNarrowCutsItsLabels) {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    const std::vector<LirvaSegment> segments = {
        {1, QStringLiteral("Neuerscheinungen"), Glyph::newspaper, {}},
        {2, QStringLiteral("Wiedergabelisten"), Glyph::queueMusic, {}},
    };
    LirvaSegmentedControl filled(ui, segments, 1, {}, std::nullopt, true);
    // Two segments share 160 pixels, about 80 each, too little for a word of 16 letters beside its
    // glyph.
    filled.resize(160, 42);
    filled.show();
    for (const LirvaSegmentButton *button : filled.buttons()) {
        // The cut is marked by the single ellipsis character, so three full stops would not pass.
        EXPECT_TRUE(button->shownLabel().endsWith(QChar(0x2026)))
            << button->shownLabel().toStdString();
    }
    // The same segments at the same width, but without the fill argument: here the labels must
    // stay whole.
    LirvaSegmentedControl natural(ui, segments, 1, {});
    natural.resize(160, 42);
    natural.show();
    for (const LirvaSegmentButton *button : natural.buttons()) {
        EXPECT_EQ(button->shownLabel(), button->segment().label);
    }
}

} // namespace
} // namespace lirva::app::components
