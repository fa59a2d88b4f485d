/*
 * Builds the support rows of the settings page and carries out their taps. Both rows call back
 * into the section, which works on its own copy of the page's dependencies. A mail tap builds a
 * mailto link and tries to open it; if that fails, it falls back to the clipboard and a message.
 * The callbacks in the dependencies may be unset, so each one is tested before it is called.
 */
#include "app/screens/settings/support_section.h"

#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_rows.h"

#include <QtCore/QUrlQuery>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

using components::Glyph;
using components::SettingsListRow;

SupportSection::SupportSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent)
    : QWidget(parent), deps_(deps) {
    const l10n::CustomLocalization texts;
    auto *mail = new SettingsListRow(ui, {.title = deps_.supportAddress,
                                          .glyph = Glyph::mail,
                                          .onTap = [this]() { mailSupport(); }});
    mail->setObjectName(QStringLiteral("settings_support_mail"));
    auto *review = new SettingsListRow(
        ui, {.title = isRussian() ? QStringLiteral("Оценить Lirva") : QStringLiteral("Rate Lirva"),
             .glyph = Glyph::star,
             .chevron = true,
             .onTap = [this]() {
                 // An unset std::function throws when called, so without a review callback the tap
                 // does nothing.
                 if (deps_.review) {
                     deps_.review();
                 }
             }});
    review->setObjectName(QStringLiteral("settings_review"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new components::SettingsListSection(
        ui, {mail, review}, texts.settingsSupport(), settingsSectionMargins(), this));
}

// The body opens with a line break, which leaves an empty first line for the user's own text above
// the platform and the version.
void SupportSection::mailSupport() {
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(deps_.supportAddress);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QString());
    query.addQueryItem(QStringLiteral("body"),
                       QStringLiteral("\r\nLinux\r\n") + deps_.version + QStringLiteral("\r\n"));
    // The query is already percent-encoded here (a line break is %0D%0A), so strict mode takes it
    // as it stands.
    mail.setQuery(query.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    if (deps_.openUrl && deps_.openUrl(mail)) {
        return;
    }
    if (deps_.copyToClipboard) {
        deps_.copyToClipboard(deps_.supportAddress);
    }
    if (deps_.showMessage) {
        deps_.showMessage(isRussian()
                              ? QStringLiteral("Почтовое приложение не найдено. Адрес поддержки "
                                               "скопирован.")
                              : QStringLiteral("No email app found. Support address copied."));
    }
}

// Compares the language code alone, so the region plays no part; without a locale callback the
// answer is false and the texts are English.
bool SupportSection::isRussian() const {
    return deps_.currentLocale && deps_.currentLocale().languageCode() == QLatin1String("ru");
}

} // namespace lirva::app::screens::settings
