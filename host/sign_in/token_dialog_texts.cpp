#include "host/sign_in/token_dialog_texts.h"

namespace lirva::host::sign_in {

TokenDialogTexts TokenDialogTexts::forLanguage(const QString &languageCode) {
    if (languageCode.startsWith(QLatin1String("ru"))) {
        return TokenDialogTexts{
            QStringLiteral("Lirva — Apple Music"),
            QStringLiteral("Подключите Apple Music"),
            QStringLiteral("Lirva играет музыку через ваш аккаунт Apple Music. Вставьте токен "
                           "пользователя, который выдал сервис, и выберите страну аккаунта. "
                           "Токен хранится только на этом компьютере."),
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
        };
    }
    return TokenDialogTexts{
        QStringLiteral("Lirva — Apple Music"),
        QStringLiteral("Connect Apple Music"),
        QStringLiteral("Lirva plays music through your Apple Music account. Paste the user token "
                       "the service issued you and choose your account’s country. The token "
                       "stays on this computer."),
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
    };
}

} // namespace lirva::host::sign_in
