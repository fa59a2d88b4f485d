/*
 * Renders the token dialog in every combination of state, look, language, direction and width, and
 * saves a picture of each. The checks cover the saving and the refusal of a bad token; how the
 * dialog looks is left to the eye.
 */
#include "host/sign_in/music_token_dialog.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace lirva::host::sign_in {
namespace {

// The host's dialog in both looks, at the two widths, both reading
// directions, in English and Russian, plain, renewing and refusing a token;
// saved under screenshots/token_dialog/ to look at.
TEST(TokenDialogScreenshotTest, EveryLookWidthDirectionAndLanguage) {
    QTemporaryDir folder;
    int saved = 0;
    for (const bool dark : {false, true}) {
        for (const char *language : {"en", "ru"}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                for (const int width : {599, 1024}) {
                    for (const char *state : {"plain", "renewal", "error", "notRemembered"}) {
                        MusicTokenDialogOptions options;
                        options.texts =
                            TokenDialogTexts::forLanguage(QString::fromLatin1(language));
                        options.dark = dark;
                        // Wrapped in QByteArray to compare the text; comparing two char pointers
                        // with == would compare addresses.
                        options.renewal = QByteArray(state) == "renewal";
                        options.storefront = QStringLiteral("ru");
                        options.remembers = QByteArray(state) != "notRemembered";
                        const platform::MusicUserSettingsFile file(
                            folder.filePath(QStringLiteral("music-service.json")));
                        // No secret store is attached to this vault; the notice about not
                        // remembering comes from options.remembers alone.
                        MusicTokenDialog dialog(options, file,
                                                std::make_shared<platform::MusicTokenVault>(file));
                        dialog.setLayoutDirection(direction);
                        // The error comes from a real refusal, not from setting the label. It has
                        // to happen before the resize below, so that the height allows for the
                        // message.
                        if (QByteArray(state) == "error") {
                            dialog.findChild<QLineEdit *>(QStringLiteral("token_dialog_token"))
                                ->setText(QStringLiteral("not a token"));
                            EXPECT_FALSE(test::runTask(dialog.connectAccountAsync()));
                        }
                        dialog.resize(width, dialog.sizeHint().height());
                        dialog.show();
                        // All five loop values go into the name, so no picture overwrites another:
                        // for example token_dialog/error_dark_ru_rtl_599.
                        const QString name =
                            QStringLiteral("token_dialog/%1_%2_%3_%4_%5")
                                .arg(QString::fromLatin1(state),
                                     dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                     QString::fromLatin1(language),
                                     direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                  : QStringLiteral("ltr"))
                                .arg(width);
                        // An empty result means that nothing was saved. The check does not stop
                        // the loops, so one run reports every failing combination.
                        EXPECT_FALSE(test::saveScreenshot(dialog, name).isEmpty())
                            << name.toStdString();
                        ++saved;
                        dialog.reject();
                    }
                }
            }
        }
    }
    // One factor for each loop, from the looks to the four states: 2 * 2 * 2 * 2 * 4 = 64. A value
    // added to a loop needs its factor changed here.
    EXPECT_EQ(saved, 2 * 2 * 2 * 2 * 4);
}

} // namespace
} // namespace lirva::host::sign_in
