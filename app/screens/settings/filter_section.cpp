/*
 * Shows a header row that folds a body widget out and in beneath it. The constructor picks the
 * body once: the widget made by deps.filterScreen if that is set, otherwise the switches from
 * makeSwitches. Both kinds start hidden, and the tap handler keeps expanded_, the body's
 * visibility and the accessible state in step. The fallback switches take their first values from
 * the settings store and write back through a callback from the deps or to the store itself.
 */
#include "app/screens/settings/filter_section.h"

#include "app/components/settings_list.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_rows.h"
#include "app/services/settings/settings_store.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

using components::Glyph;
using components::SettingsListRow;
using components::SettingsListSection;

FilterSection::FilterSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent)
    : QWidget(parent) {
    const l10n::CustomLocalization texts;
    auto *column = ui::marginlessColumn(this);
    // Without a currentLocale function, or with any language code other than "ru", the subtitle is
    // the English one.
    const bool russian =
        deps.currentLocale && deps.currentLocale().languageCode() == QLatin1String("ru");
    toggle_ = new SettingsListRow(
        ui, {.title = texts.filter_title(),
             .subtitle = russian ? QStringLiteral("Новые треки, контент, годы и жанры")
                                 : QStringLiteral("New tracks, content, years and genres"),
             .glyph = Glyph::filter,
             .chevron = true,
             .onTap = [this]() {
                 // The first tap turns false into true and shows the body, the second hides it
                 // again. body_ is read at tap time, so the row can be built before the body
                 // exists.
                 expanded_ = !expanded_;
                 body_->setVisible(expanded_);
                 toggle_->setAccessibleExpanded(expanded_);
             }});
    toggle_->setObjectName(QStringLiteral("settings_filter"));
    // A reader says whether the filter is folded out: Return on the row
    // changed nothing it could hear.
    toggle_->setAccessibleExpanded(false);
    // The factory gets this section as parent and has to return a widget, because body_ is used
    // right away.
    if (deps.filterScreen) {
        // The listening filter screen, embedded: the page scrolls it.
        body_ = deps.filterScreen(this);
        body_->setContentsMargins(0, ui::theme::kit::page.labelGap, 0, 0);
    } else {
        body_ = makeSwitches(ui, deps);
    }
    body_->setObjectName(QStringLiteral("settings_filter_body"));
    // An explicit hide keeps the body hidden when the page itself is shown, which matches
    // expanded_ starting as false.
    body_->hide();
    column->addWidget(new SettingsListSection(ui, {toggle_}, texts.filter_title(),
                                              settingsSectionMargins(), this));
    // The body sits below the section and not inside it, so folding leaves the header's own
    // section as it is.
    column->addWidget(body_);
}

// Builds the fallback body. Each switch reads its value from the store once, here, and shows off
// when there is no store.
QWidget *FilterSection::makeSwitches(ui::UiContext ui, const SettingsPageDeps &deps) {
    const l10n::CustomLocalization texts;
    services::settings::SettingsStore *store = deps.store;
    // The handler copies the callback and the store pointer, so it does not depend on deps after
    // construction. The store is a plain pointer and has to outlive the switches.
    auto *explicitRow = settingsSwitch(ui, texts.skipExplicit(), {}, Glyph::explicitMark,
                                       store != nullptr && store->skipExplicit(),
                                       [write = deps.setSkipExplicit, store](bool on) {
                                           // The callback wins: when it is set, the store is not
                                           // written here, so the callback has to see to saving
                                           // the value. Without callback and store, a change is
                                           // not kept anywhere.
                                           if (write) {
                                               write(on);
                                           } else if (store != nullptr) {
                                               store->setSkipExplicit(on);
                                           }
                                       });
    explicitRow->setObjectName(QStringLiteral("settings_skip_explicit"));
    // Same order of choice as the explicit switch, with the value held under skipRu in the store.
    auto *cyrillicRow = settingsSwitch(ui, texts.skipCyrillic(), {}, Glyph::language,
                                       store != nullptr && store->skipRu(),
                                       [write = deps.setSkipCyrillic, store](bool on) {
                                           if (write) {
                                               write(on);
                                           } else if (store != nullptr) {
                                               store->setSkipRu(on);
                                           }
                                       });
    cyrillicRow->setObjectName(QStringLiteral("settings_skip_cyrillic"));
    auto *onlyNewRow =
        settingsSwitch(ui, texts.onlyNew(), texts.onlyNewDescription(), Glyph::newspaper,
                       store != nullptr && store->onlyNew(), [store](bool on) {
                           // This switch has no callback in the deps, so its value goes to the
                           // store or nowhere.
                           if (store != nullptr) {
                               store->setOnlyNew(on);
                           }
                       });
    onlyNewRow->setObjectName(QStringLiteral("settings_only_new"));
    // The top margin equals the one set on the embedded screen, so both kinds of body keep the
    // same gap to the header.
    return new SettingsListSection(ui, {explicitRow, cyrillicRow, onlyNewRow}, {},
                                   QMargins(0, ui::theme::kit::page.labelGap, 0, 0), this);
}

} // namespace lirva::app::screens::settings
