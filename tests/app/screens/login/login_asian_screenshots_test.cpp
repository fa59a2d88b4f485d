// The login screen in Japanese, Thai and Hindi, three scripts the app's own
// typeface lacks: its longest states in both looks at both widths, saved
// under screenshots/login_scripts/ to look at, and checked that no text is
// cut. Japanese and Thai write no spaces between words, so a wrapped label
// is measured by the pieces between the text layout's own line-break
// opportunities, not by blank-separated words.
#include "app/auth/sign_in/apple_connect_exception.h"
#include "app/components/onboarding/action_button.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/login/login_help_section.h"
#include "app/screens/login/login_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/text_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTextBoundaryFinder>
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

// The pieces of `text` between its line-break opportunities, each with the
// blanks it ends with dropped: what a wrapped line can never split.
QStringList scriptUnbreakablePieces(const QString &text) {
    QStringList pieces;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    for (qsizetype end = breaks.toNextBoundary(); end != -1; end = breaks.toNextBoundary()) {
        const QString piece = text.mid(start, end - start).trimmed();
        if (!piece.isEmpty()) {
            pieces.append(piece);
        }
        start = end;
    }
    return pieces;
}

// Every visible text of `screen` that has less room than it needs.
QStringList scriptLoginCutTexts(const QWidget &screen) {
    QStringList cut;
    for (const QLabel *label : screen.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&screen) || label->text().isEmpty() ||
            Qt::mightBeRichText(label->text())) {
            continue;
        }
        if (!label->wordWrap()) {
            if (label->sizeHint().width() > label->width()) {
                cut.append(label->text());
            }
            continue;
        }
        const int room = label->contentsRect().width() - 2 * label->margin() - 2 * label->indent();
        const QFontMetrics metrics(label->font());
        for (const QString &piece : scriptUnbreakablePieces(label->text())) {
            if (metrics.horizontalAdvance(piece) > room) {
                cut.append(label->text() + QStringLiteral(" [") + piece + u']');
            }
        }
        if (label->heightForWidth(label->width()) > label->height()) {
            cut.append(label->text() + QStringLiteral(" [lines]"));
        }
    }
    for (const ActionButton *button : screen.findChildren<ActionButton *>()) {
        const bool iconOnly = button->toolTip() == button->label();
        if (button->isVisibleTo(&screen) && !iconOnly &&
            button->sizeHint().width() > button->width()) {
            cut.append(button->label());
        }
    }
    return cut;
}

LoginState scriptLoginIssue(AppleMusicConnectionIssue issue) {
    return LoginState::initial(false)
        .copyWithoutError(LoginViewModel{false}, false)
        .copy({.data = std::nullopt,
               .error = std::make_exception_ptr(AppleConnectException(
                   issue, QStringLiteral("Error calling Apple Music Authorization."))),
               .isLoading = false});
}

struct ScriptLoginShot {
    const char *name;
    AppleMusicConnectionIssue issue;
    bool helpOpen;
};

class LoginScriptScreenshotTest : public ::testing::Test {
protected:
    LoginScriptScreenshotTest() : ui{theme, scheduler} {}
    ~LoginScriptScreenshotTest() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui;
};

TEST_F(LoginScriptScreenshotTest, JapaneseThaiAndHindiKeepTheirRoom) {
    const ScriptLoginShot shots[] = {
        {"subscription", AppleMusicConnectionIssue::subscription, false},
        {"permission", AppleMusicConnectionIssue::permissionDenied, false},
        {"help", AppleMusicConnectionIssue::unknown, true},
    };
    const auto nothing = []() {};
    int saved = 0;
    for (const char *language : {"ja", "th", "hi"}) {
        const auto texts =
            l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language)));
        ASSERT_NE(texts.cancel(), QStringLiteral("Cancel")) << language;
        // Loading the texts moves the catalogue the theme's fonts follow.
        ASSERT_EQ(ui::theme::textLanguage(), QString::fromLatin1(language));
        for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
            theme.setBrightness(brightness);
            for (const int width : {599, 1024}) {
                for (const ScriptLoginShot &shot : shots) {
                    LoginScreen screen(
                        ui, LoginScreenActions{nothing, nothing, nothing, nothing, nothing});
                    screen.resize(width, 860);
                    screen.render(scriptLoginIssue(shot.issue));
                    screen.show();
                    if (shot.helpOpen) {
                        auto *help = screen.findChild<LoginHelpSection *>();
                        ASSERT_NE(help, nullptr);
                        help->setExpanded(true);
                        help->setDetailsExpanded(true);
                    }
                    scheduler.advance(400);
                    const QString name = QStringLiteral("login_scripts/%1_%2_%3_%4")
                                             .arg(QString::fromLatin1(shot.name),
                                                  brightness == ui::theme::Brightness::dark
                                                      ? QStringLiteral("dark")
                                                      : QStringLiteral("light"),
                                                  QString::fromLatin1(language))
                                             .arg(width);
                    EXPECT_FALSE(test::saveScreenshot(screen, name).isEmpty());
                    EXPECT_EQ(scriptLoginCutTexts(screen).join(u'|').toStdString(), "")
                        << name.toStdString();
                    ++saved;
                }
            }
        }
    }
    EXPECT_EQ(saved, 3 * 2 * 2 * 3);
}

// Thai runs of several words come apart only where the layout finds a word
// boundary: the pieces a label may not split are words, not whole clauses.
TEST_F(LoginScriptScreenshotTest, ThaiClausesHaveBreaksBetweenTheirWords) {
    const auto texts = l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("th")));
    // "Apple will ask you to allow Lirva to access your music library".
    const QString note = texts.loginPermissionNote();
    const QStringList blankSeparated = note.split(u' ', Qt::SkipEmptyParts);
    EXPECT_GT(scriptUnbreakablePieces(note).size(), blankSeparated.size() + 3)
        << note.toStdString();
}

} // namespace
} // namespace lirva::app::screens::login
