/*
 * Supplies the wording of the music sign-in dialog as one whole set per language, built anew at
 * each call. The start of the language code decides: one branch returns the Russian set, and
 * everything else falls through to the English one, so a caller gets a full set for whatever code
 * it passes. Both sets fill the struct by position, which ties this code to the order of the
 * fields in the header.
 */
#include "host/sign_in/token_dialog_texts.h"

namespace lirva::host::sign_in {

TokenDialogTexts TokenDialogTexts::forLanguage(const QString &languageCode) {
    // The match is case-sensitive: "ru" and "ru_RU" get the Russian texts, while "RU", "en_US" and
    // an empty code go on to the English ones.
    if (languageCode.startsWith(QLatin1String("ru"))) {
        // The window title comes first and the token help last. As every field is a QString, two
        // swapped lines still compile and show up under the wrong label, and a string left out
        // shifts those after it.
        return TokenDialogTexts{
            QStringLiteral("Lirva — Apple Music"),
            QStringLiteral("Подключите Apple Music"),
            QStringLiteral("Lirva играет музыку через ваш аккаунт Apple Music. Вставьте токен "
                           "пользователя, который выдал сервис, и выберите страну аккаунта."),
            QStringLiteral("Apple Music больше не принимает сохранённый токен. Вставьте новый."),
            QStringLiteral("Токен пользователя"),
            QStringLiteral("Вставьте токен"),
            QStringLiteral("Показать токен"),
            QStringLiteral("Страна или регион"),
            QStringLiteral("Токен не должен содержать пробелов и должен быть короче 8 КБ."),
            QStringLiteral("Не удалось сохранить настройки. Проверьте папку настроек и "
                           "попробуйте ещё раз."),
            QStringLiteral("Запретить"),
            QStringLiteral("Отмена"),
            QStringLiteral("Подключить"),
            QStringLiteral("Токен хранится в хранилище паролей этого компьютера."),
            QStringLiteral("На этом компьютере нет хранилища паролей, поэтому Lirva помнит токен "
                           "только до выхода: при следующем запуске его нужно вставить снова."),
            QStringLiteral("Хранилище паролей не сохранило токен. Разблокируйте его и попробуйте "
                           "ещё раз."),
            QStringLiteral("Токен пользователя сервис выдаёт приложению, которому вы разрешили "
                           "доступ к своему аккаунту. Где взять его на этом компьютере, объясняет "
                           "раздел %1 файла README программы Lirva."),
        };
    }
    // A field added to the struct needs its text at the same place here and above. The last text
    // must keep its %1 in both.
    return TokenDialogTexts{
        QStringLiteral("Lirva — Apple Music"),
        QStringLiteral("Connect Apple Music"),
        QStringLiteral("Lirva plays music through your Apple Music account. Paste the user token "
                       "the service issued you and choose your account’s country."),
        QStringLiteral("Apple Music no longer accepts the saved token. Paste a new one."),
        QStringLiteral("User token"),
        QStringLiteral("Paste your token"),
        QStringLiteral("Show token"),
        QStringLiteral("Country or region"),
        QStringLiteral("A token has no spaces and is shorter than 8 KB."),
        QStringLiteral("The settings could not be saved. Check your settings folder and try "
                       "again."),
        QStringLiteral("Don’t Allow"),
        QStringLiteral("Cancel"),
        QStringLiteral("Connect"),
        QStringLiteral("The token is kept in your keyring on this computer."),
        QStringLiteral("This computer has no password keyring, so Lirva keeps the token only "
                       "until it quits: you’ll paste it again next time."),
        QStringLiteral("The keyring didn’t keep the token. Unlock it and try again."),
        QStringLiteral("The service issues a user token to an app you allow to use your account. "
                       "Where to get one on this computer: %1 in Lirva’s README."),
    };
}

} // namespace lirva::host::sign_in
