/*
 * Shows the storefront and the interface language as settings rows and opens a modal sheet to
 * change either. The settings bloc drives the display: each state goes through render, which picks
 * the form of the storefront slot and refreshes the subtitles. A choice in a sheet comes back
 * through a callback that starts a coroutine, which applies the choice and then closes the sheet.
 * Since the section or the sheet may be gone by then, the callbacks and coroutines hold them
 * through QPointer.
 */
#include "app/screens/settings/language_region_section.h"

#include "app/components/settings_list.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/change_lang.h"
#include "app/screens/settings/settings_rows.h"
#include "app/screens/settings/storefront_picker.h"
#include "app/services/settings/settings_store.h"
#include "app/settings/language_choices.h"
#include "app/settings/settings_bloc.h"
#include "app/ui/adaptive_modal.h"
#include "app/ui/layout_items.h"
#include "app/ui/skeleton_base.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

using app::settings::SettingsState;
using components::Glyph;
using components::SettingsListRow;

LanguageRegionSection::LanguageRegionSection(ui::UiContext ui, const SettingsPageDeps &deps,
                                             QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(deps) {
    const l10n::CustomLocalization texts;
    // The tints are read once at construction; render does not update them.
    const QColor indigo = ui::theme::UiKitColors::of(ui_.theme.brightness()).accentViolet;
    const QColor blue = ui::theme::UiKitColors::of(ui_.theme.brightness()).accentBlue;
    // The storefront row takes one of three forms; they share one slot.
    slot_ = new QWidget(this);
    auto *slot = ui::marginlessColumn(slot_);
    auto *skeleton = ui::SkeletonBase::line(ui_.theme, ui_.theme.text().bodySmall.size, 0.25);
    placeholder_ = new SettingsListRow(ui_, {.title = texts.settingChooseCountry(),
                                             .extra = skeleton,
                                             .glyph = Glyph::language,
                                             .tint = blue});
    storefront_ = new SettingsListRow(ui_, {.title = texts.settingChooseCountry(),
                                            .subtitle = QStringLiteral(" "),
                                            .glyph = Glyph::language,
                                            .tint = blue,
                                            .chevron = true,
                                            .onTap = [this]() { openStorefronts(); }});
    storefront_->setObjectName(QStringLiteral("getStores"));
    // The retry only queues a load event. Its outcome comes back as a new bloc state, and render
    // then swaps the panel for whatever fits.
    error_ = components::errorStatePanel(
        ui_, texts.errorControl(),
        [this]() {
            if (deps_.bloc) {
                deps_.bloc->add(std::make_shared<app::settings::LoadSettingsEvent>());
            }
        },
        slot_);
    error_->setObjectName(QStringLiteral("settings_storefront_error"));
    slot->addWidget(placeholder_);
    slot->addWidget(storefront_);
    slot->addWidget(error_);
    // Leaves the placeholder as the one visible form. Without a bloc render is never called, so
    // this start state then stays.
    storefront_->hide();
    error_->hide();

    // currentLocale may be unset; the language row then starts with an empty subtitle.
    const std::optional<l10n::LocaleId> locale =
        deps_.currentLocale ? std::optional(deps_.currentLocale()) : std::nullopt;
    language_ = new SettingsListRow(
        ui_, {.title = texts.settingChooseLang(),
              .subtitle = locale ? app::settings::langLabel(*locale, false) : QString(),
              .glyph = Glyph::language,
              .tint = indigo,
              .chevron = true,
              .onTap = [this]() { openLanguages(); }});
    language_->setObjectName(QStringLiteral("settings_language"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The slot goes in as a single row, so its three forms can change places without touching the
    // section.
    column->addWidget(new components::SettingsListSection(
        ui_, {slot_, language_}, texts.settingsLanguageRegion(), settingsSectionMargins(), this));
    // Listening covers later states; the direct render call shows the state the bloc already has,
    // so the section need not wait for the next change.
    if (deps_.bloc) {
        deps_.bloc->listen(this, [this](const SettingsState &state) { render(state); });
        render(deps_.bloc->state());
    }
}

// Data outranks an error: a state with both still shows the row. No data and no error gives the
// placeholder, no data with an error gives the error panel, and data with a storefront list gives
// the row.
void LanguageRegionSection::render(const SettingsState &state) {
    const bool hasData = state.data().has_value();
    const bool failed = !hasData && state.error() != nullptr;
    const bool placeholder = !hasData && !failed;
    const bool row = hasData && state.data()->storefronts.has_value();
    placeholder_->setVisible(placeholder);
    error_->setVisible(failed);
    storefront_->setVisible(row);
    // Data without a storefront list matches none of the three forms, so the whole slot is hidden.
    slot_->setVisible(placeholder || failed || row);
    if (row && state.data()->storeFront) {
        // The selected id takes precedence over the storefront in the state, but only if the list
        // contains it. Case is ignored, so "US" finds "us"; an empty or unknown id leaves the
        // state's own storefront in the subtitle.
        QString id = deps_.selection.selectedId ? deps_.selection.selectedId() : QString();
        std::optional<app::settings::StorefrontData> current = state.data()->storeFront;
        for (const auto &storefront : *state.data()->storefronts) {
            if (!id.isEmpty() && storefront.id.toLower() == id.toLower()) {
                current = storefront;
            }
        }
        storefront_->setSubtitle(app::settings::storefrontSubtitle(*current));
    }
    // Read anew on each render, because the locale is not part of the bloc's state. The load event
    // sent by chooseLanguage is what brings a new language here.
    if (deps_.currentLocale) {
        language_->setSubtitle(app::settings::langLabel(deps_.currentLocale(), false));
    }
}

// This is public and can be called while the row is hidden, so it checks for the list itself and
// does nothing without one.
void LanguageRegionSection::openStorefronts() {
    if (!deps_.bloc || !deps_.bloc->state().data() || !deps_.bloc->state().data()->storefronts) {
        return;
    }
    // A copy, so the open picker keeps its list even if the bloc moves on to another state.
    const app::settings::SettingsViewModel model = *deps_.bloc->state().data();
    // Same precedence as in render: the selected id first, then the storefront from the state. If
    // both are absent the id stays empty.
    QString currentId = deps_.selection.selectedId ? deps_.selection.selectedId() : QString();
    if (currentId.isEmpty() && model.storeFront) {
        currentId = model.storeFront->id;
    }
    // The sheet belongs to the window and not to this section, so a tap may arrive after the
    // section is gone; the callback checks this pointer first.
    const QPointer<LanguageRegionSection> self(this);
    ui::AdaptiveModalOptions options;
    options.background = ui_.theme.colors().surface;
    options.expand = false;
    auto *modal = new ui::AdaptiveModal(
        window(), ui_, options, [self, model, currentId](ui::AdaptiveModal &sheet) -> QWidget * {
            // Lets the coroutine notice that the sheet was closed while it was waiting.
            const QPointer<QWidget> sheetRef(&sheet);
            return new StorefrontPicker(
                self->ui_, *model.storefronts, currentId,
                [self, sheetRef](const app::settings::StorefrontData &storefront) {
                    if (self) {
                        utils::spawn(self->selectStorefront(storefront, sheetRef));
                    }
                });
        });
    modal->setObjectName(QStringLiteral("store_front_sheet"));
    modal->show();
}

void LanguageRegionSection::openLanguages() {
    // Taken from the store and not from currentLocale: without a store, or without a saved locale,
    // no language is marked as current.
    const std::optional<l10n::LocaleId> current =
        deps_.store != nullptr ? deps_.store->locale() : std::nullopt;
    const QPointer<LanguageRegionSection> self(this);
    ui::AdaptiveModalOptions options;
    options.background = ui_.theme.colors().surface;
    options.expand = false;
    auto *modal = new ui::AdaptiveModal(
        window(), ui_, options, [self, current](ui::AdaptiveModal &sheet) -> QWidget * {
            const QPointer<QWidget> sheetRef(&sheet);
            return new ChangeLang(self->ui_, current,
                                  [self, sheetRef](const l10n::LocaleId &locale) {
                                      if (self) {
                                          utils::spawn(self->chooseLanguage(locale, sheetRef));
                                      }
                                  });
        });
    modal->setObjectName(QStringLiteral("language_sheet"));
    modal->show();
}

// The parameters are taken by value because the coroutine goes on after the caller has returned.
// After the first co_await only locals and parameters are used, no members.
QCoro::Task<void> LanguageRegionSection::chooseLanguage(l10n::LocaleId locale,
                                                        QPointer<QWidget> sheet) {
    // Copies: a new language builds the app's pages again, this one too, so
    // what the rest needs must outlive the page.
    const std::shared_ptr<app::settings::SettingsBloc> bloc = deps_.bloc;
    // Held by reference, so the scheduler has to outlive this page.
    utils::Scheduler &scheduler = ui_.scheduler;
    const std::function<QCoro::Task<void>(l10n::LocaleId)> change = deps_.changeLocale;
    if (change) {
        co_await change(locale);
    }
    // A turn of the loop later, so the new locale's redraw comes first.
    co_await scheduler.sleepAsync(0);
    // If the sheet was closed in the meantime, the reload below is skipped as well.
    if (!sheet) {
        co_return;
    }
    // Makes the bloc load again, so that sections listening to it render with the new locale.
    if (bloc) {
        bloc->add(std::make_shared<app::settings::LoadSettingsEvent>());
    }
    if (auto *modal = qobject_cast<ui::AdaptiveModal *>(sheet.data())) {
        modal->close();
    }
}

// Runs the selection and closes the sheet only on success; when select returns false the sheet
// stays open for another choice.
QCoro::Task<void> LanguageRegionSection::selectStorefront(app::settings::StorefrontData storefront,
                                                          QPointer<QWidget> sheet) {
    const QPointer<LanguageRegionSection> self(this);
    // The scheduler is set on a copy, so deps_.selection stays unchanged and the copy can be moved
    // into the call.
    app::settings::StorefrontSelectionDeps selection = deps_.selection;
    selection.scheduler = &ui_.scheduler;
    const bool done = co_await app::settings::StorefrontSelection::select(std::move(selection),
                                                                          std::move(storefront));
    // Both pointers are checked after the wait, as either widget may have been destroyed during
    // it.
    if (!self || !done || !sheet) {
        co_return;
    }
    if (auto *modal = qobject_cast<ui::AdaptiveModal *>(sheet.data())) {
        modal->close();
    }
}

} // namespace lirva::app::screens::settings
