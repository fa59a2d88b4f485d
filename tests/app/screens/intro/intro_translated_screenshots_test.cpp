// The intro in Finnish and in Portuguese, whose words run longest: every page
// in both looks, both widths and both directions, saved under
// screenshots/intro/ to look at, and checked that no text is cut: a label on
// one line is as wide as it needs, a wrapped label has room for its longest
// word and for all its lines, and a button shows its whole label.
#include "app/components/onboarding/action_button.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/intro/intro_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::screens::intro {
namespace {

using auth::sign_in::IntroFlowState;
using components::onboarding::ActionButton;

// Every visible text of `screen` that has less room than it needs, named by
// the text.
QStringList translatedIntroCutTexts(const QWidget &screen) {
    QStringList cut;
    for (const QLabel *label : screen.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&screen) || label->text().isEmpty() ||
            Qt::mightBeRichText(label->text())) {
            continue;
        }
        const int room = label->contentsRect().width() - 2 * label->margin() - 2 * label->indent();
        const QFontMetrics metrics(label->font());
        if (!label->wordWrap()) {
            if (label->sizeHint().width() > label->width()) {
                cut.append(label->text());
            }
            continue;
        }
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QString &word : label->text().split(blanks, Qt::SkipEmptyParts)) {
            if (metrics.horizontalAdvance(word) > room) {
                cut.append(label->text() + QStringLiteral(" [") + word + u']');
            }
        }
        if (label->heightForWidth(label->width()) > label->height()) {
            cut.append(label->text() + QStringLiteral(" [lines]"));
        }
    }
    for (const ActionButton *button : screen.findChildren<ActionButton *>()) {
        // An icon-only button shows its label as its tooltip instead.
        const bool iconOnly = button->toolTip() == button->label();
        if (button->isVisibleTo(&screen) && !iconOnly &&
            button->sizeHint().width() > button->width()) {
            cut.append(button->label());
        }
    }
    return cut;
}

class IntroTranslatedScreenshotTest : public ::testing::Test {
protected:
    IntroTranslatedScreenshotTest() : ui{theme, scheduler} {}
    ~IntroTranslatedScreenshotTest() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui;
};

TEST_F(IntroTranslatedScreenshotTest, LongWordsKeepTheirRoomOnEveryPage) {
    int saved = 0;
    for (const char *language : {"fi", "pt"}) {
        const auto texts =
            l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language)));
        ASSERT_NE(texts.cancel(), QStringLiteral("Cancel")) << language;
        for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
            theme.setBrightness(brightness);
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (const int width : {599, 1024}) {
                    IntroScreenActions actions;
                    actions.done = []() {};
                    actions.skip = []() {};
                    actions.trial = []() {};
                    IntroScreen screen(ui, actions);
                    screen.setLayoutDirection(direction);
                    screen.resize(width, 760);
                    screen.show();
                    for (int page = 0; page < 6; ++page) {
                        IntroFlowState state;
                        state.showConnectPage = page == 5;
                        state.pageIndex = page;
                        screen.render(state);
                        scheduler.advance(400);
                        const QString name =
                            QStringLiteral("intro/page%1_%2_%3_%4_%5")
                                .arg(page + 1)
                                .arg(brightness == ui::theme::Brightness::dark
                                         ? QStringLiteral("dark")
                                         : QStringLiteral("light"),
                                     QString::fromLatin1(language),
                                     direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                  : QStringLiteral("ltr"))
                                .arg(width);
                        EXPECT_FALSE(test::saveScreenshot(screen, name).isEmpty());
                        EXPECT_EQ(translatedIntroCutTexts(screen).join(u'|').toStdString(), "")
                            << name.toStdString();
                        ++saved;
                    }
                }
            }
        }
    }
    EXPECT_EQ(saved, 2 * 2 * 2 * 2 * 6);
}

} // namespace
} // namespace lirva::app::screens::intro
