// The login screen in Finnish and in Portuguese, whose words run longest:
// every state in both looks, both widths and both directions, saved under
// screenshots/login/ to look at, and checked that no text is cut: a label on
// one line is as wide as it needs, a wrapped label has room for its longest
// word and for all its lines, and a button shows its whole label.
#include "app/auth/sign_in/apple_connect_exception.h"
#include "app/components/onboarding/action_button.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/login/login_help_section.h"
#include "app/screens/login/login_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::screens::login {
namespace {

using auth::sign_in::AppleConnectException;
using auth::sign_in::AppleMusicConnectionIssue;
using auth::sign_in::LoginState;
using auth::sign_in::LoginViewModel;
using components::onboarding::ActionButton;

// Every visible text of `screen` that has less room than it needs, named by
// the text.
QStringList translatedLoginCutTexts(const QWidget &screen) {
    QStringList cut;
    for (const QLabel *label : screen.findChildren<QLabel *>()) {
        // Rich text is left out because the font metrics below would measure its tags as if they
        // were printed.
        if (!label->isVisibleTo(&screen) || label->text().isEmpty() ||
            Qt::mightBeRichText(label->text())) {
            continue;
        }
        if (!label->wordWrap()) {
            // Without wrapping, the size hint is the width of the whole text. An exact fit passes,
            // and only a label narrower than its hint is reported.
            if (label->sizeHint().width() > label->width()) {
                cut.append(label->text());
            }
            continue;
        }
        const int room = label->contentsRect().width() - 2 * label->margin() - 2 * label->indent();
        const QFontMetrics metrics(label->font());
        // Static, so the pattern is set up once and not again for each label.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QString &word : label->text().split(blanks, Qt::SkipEmptyParts)) {
            // Wrapping cannot help a word that is wider than a line. With room for 200 pixels, a
            // word of 210 is reported in brackets after its label's text, however tall the label
            // is.
            if (metrics.horizontalAdvance(word) > room) {
                cut.append(label->text() + QStringLiteral(" [") + word + u']');
            }
        }
        // Catches the other way to lose text: each word fits, but the wrapped lines need more
        // height than the label was given. One label can be reported for both reasons.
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
    // An empty list means that nothing was found cut. The order is labels first, then buttons.
    return cut;
}

LoginState translatedLoginIdle() {
    return LoginState::initial(false).copyWithoutError(LoginViewModel{false}, false);
}

// The issue is wrapped in the exception, and the message stays the same for each one, so the shots
// differ by the issue alone.
LoginState translatedLoginIssue(AppleMusicConnectionIssue issue) {
    return translatedLoginIdle().copy(
        {.data = std::nullopt,
         .error = std::make_exception_ptr(AppleConnectException(
             issue, QStringLiteral("Error calling Apple Music Authorization."))),
         .isLoading = false});
}

struct TranslatedLoginShot {
    const char *name;
    std::function<LoginState()> state;
    // Opening the help is done on the widget after show, since the login state does not carry it.
    bool helpOpen;
};

class LoginTranslatedScreenshotTest : public ::testing::Test {
protected:
    // No language is loaded here because the test loads its own before it builds a screen.
    LoginTranslatedScreenshotTest() : ui{theme, scheduler} {}
    // Also runs when an ASSERT leaves the test in the middle of its loops, so Finnish or
    // Portuguese does not stay loaded for later tests.
    ~LoginTranslatedScreenshotTest() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }

    // Declared before ui because ui is built from the theme and the scheduler, and members are
    // built in the order of their declaration.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui;
};

TEST_F(LoginTranslatedScreenshotTest, LongWordsKeepTheirRoomInEveryState) {
    const std::vector<TranslatedLoginShot> shots = {
        {"busy", []() { return LoginState::initial(true); }, false},
        {"idle", translatedLoginIdle, false},
        {"unknown", []() { return translatedLoginIssue(AppleMusicConnectionIssue::unknown); },
         false},
        {"subscription",
         []() { return translatedLoginIssue(AppleMusicConnectionIssue::subscription); }, false},
        {"permission",
         []() { return translatedLoginIssue(AppleMusicConnectionIssue::permissionDenied); }, false},
        {"restricted", []() { return translatedLoginIssue(AppleMusicConnectionIssue::restricted); },
         false},
        {"help", []() { return translatedLoginIssue(AppleMusicConnectionIssue::unknown); }, true},
    };
    const auto nothing = []() {};
    int saved = 0;
    for (const char *language : {"fi", "pt"}) {
        const auto texts =
            l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language)));
        // If the texts had stayed English, the checks for cut text would pass without having tried
        // a single long word. A text known to differ proves the load first, and ASSERT ends the
        // test here if it did not happen.
        ASSERT_NE(texts.cancel(), QStringLiteral("Cancel")) << language;
        for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
            theme.setBrightness(brightness);
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (const int width : {599, 1024}) {
                    for (const TranslatedLoginShot &shot : shots) {
                        // Built inside the innermost loop, after language and look are set, so
                        // each shot starts from a screen with its help closed and no earlier
                        // state.
                        LoginScreen screen(
                            ui, LoginScreenActions{nothing, nothing, nothing, nothing, nothing});
                        screen.setLayoutDirection(direction);
                        screen.resize(width, 860);
                        screen.render(shot.state());
                        screen.show();
                        if (shot.helpOpen) {
                            auto *help = screen.findChild<LoginHelpSection *>();
                            help->setExpanded(true);
                            help->setDetailsExpanded(true);
                        }
                        // The clock is moved on before both the picture and the measuring, so the
                        // two describe the screen at the same moment.
                        scheduler.advance(400);
                        // The restricted state in the light look, Portuguese, left to right, at
                        // 1024 gives login/restricted_light_pt_ltr_1024. The language code keeps
                        // these files apart from those of the other tests that save into this
                        // folder.
                        const QString name =
                            QStringLiteral("login/%1_%2_%3_%4_%5")
                                .arg(QString::fromLatin1(shot.name),
                                     brightness == ui::theme::Brightness::dark
                                         ? QStringLiteral("dark")
                                         : QStringLiteral("light"),
                                     QString::fromLatin1(language),
                                     direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                  : QStringLiteral("ltr"))
                                .arg(width);
                        EXPECT_FALSE(test::saveScreenshot(screen, name).isEmpty());
                        // The cut texts are joined and compared with an empty string, and not just
                        // counted, so a failure prints the texts themselves. The name beside them
                        // says which picture to open.
                        EXPECT_EQ(translatedLoginCutTexts(screen).join(u'|').toStdString(), "")
                            << name.toStdString();
                        ++saved;
                    }
                }
            }
        }
    }
    // Two languages, two looks, two directions, two widths and seven states make 112 shots, so a
    // list that loses an entry is noticed.
    EXPECT_EQ(saved, 2 * 2 * 2 * 2 * 7);
}

} // namespace
} // namespace lirva::app::screens::login
