/*
 * Runs the settings page's events against the functions handed to the bloc. A load builds a whole
 * view model; the two update events replace one field of a loaded model and emit nothing while
 * there is none. Each result is emitted as a copy of the state the bloc has at that moment.
 */
#include "app/settings/settings_bloc.h"

#include <stdexcept>

namespace lirva::app::settings {

namespace {

QString settingsBrightnessText(const std::optional<Brightness> &brightness) {
    if (!brightness) {
        return QStringLiteral("null");
    }
    return *brightness == Brightness::dark ? QStringLiteral("Brightness.dark")
                                           : QStringLiteral("Brightness.light");
}

} // namespace

QString SettingsViewModel::toString() const {
    return QStringLiteral("SettingsViewModel(brightness: ") + settingsBrightnessText(brightness) +
           QStringLiteral(", storefronts: ") +
           (storefronts ? QString::number(storefronts->size()) : QStringLiteral("null")) +
           QStringLiteral(", storeFront: ") +
           (storeFront ? storeFront->toString() : QStringLiteral("null")) +
           QStringLiteral(", isRotated: ") +
           (isRotated ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

QString storefrontName(const StorefrontData &storefront) {
    // A name of blanks only counts as missing, so the page never shows an empty title.
    if (storefront.attributes && storefront.attributes->name &&
        !storefront.attributes->name->trimmed().isEmpty()) {
        return storefront.attributes->name->trimmed();
    }
    return storefront.id.toUpper();
}

QString storefrontSubtitle(const StorefrontData &storefront) {
    if (storefront.attributes && storefront.attributes->name &&
        !storefront.attributes->name->trimmed().isEmpty()) {
        return storefront.id.toUpper() + QStringLiteral(" - ") +
               storefront.attributes->name->trimmed();
    }
    return storefront.id.toUpper();
}

SettingsBloc::SettingsBloc(SettingsBlocDeps deps)
    : QvBloc(SettingsState::initial(), QString::fromLatin1(kLoggerName)), deps_(std::move(deps)) {}

// Another event can run whenever a load is suspended, which is why the load reads bloc.state()
// again for its last emit instead of keeping the state it began with.
bloc::EventTransformer<SettingsEvent> SettingsBloc::transform() {
    return bloc::EventTransformer<SettingsEvent>::concurrent();
}

QCoro::Task<void> LoadSettingsEvent::applyAsync(SettingsBloc &bloc,
                                                bloc::Emitter<SettingsState> emitter) {
    emitter(bloc.state().copy({.isLoading = true, .clearError = true}));
    const SettingsBlocDeps deps = bloc.deps();
    std::optional<std::vector<StorefrontData>> storefronts = co_await deps.storefronts();
    // The emitter may have finished during the wait. This has to be asked after each co_await,
    // before anything more is read or emitted.
    if (emitter.isDone()) {
        co_return;
    }
    // Only an absent list fails the load; an empty one passes. An absent brightness is accepted as
    // well and stays unset in the model.
    if (!storefronts) {
        throw std::runtime_error("the storefront list is unavailable");
    }
    const std::optional<Brightness> brightness = co_await deps.brightness();
    if (emitter.isDone()) {
        co_return;
    }
    // Read after the last wait, so a storefront picked while the load was suspended is the one
    // that ends up in the model.
    std::optional<StorefrontData> selected = deps.selectedStoreFront();
    if (!selected) {
        throw std::runtime_error("no storefront is selected");
    }
    SettingsViewModel model;
    model.brightness = brightness;
    model.isRotated = deps.isRotated();
    model.storefronts = std::move(storefronts);
    model.storeFront = std::move(selected);
    emitter(bloc.state().copy({.data = std::move(model), .isLoading = false, .clearError = true}));
}

QCoro::Task<void> UpdateSettingsEvent::applyAsync(SettingsBloc &bloc,
                                                  bloc::Emitter<SettingsState> emitter) {
    const std::optional<SettingsViewModel> &current = bloc.state().data();
    if (!current) {
        co_return;
    }
    // std::nullopt keeps the brightness. If no storefront is selected any more, copyWith keeps the
    // previous one too.
    emitter(bloc.state().copy(
        {.data = current->copyWith(std::nullopt, bloc.deps().selectedStoreFront())}));
}

QCoro::Task<void> UpdateBrightnessSettingsEvent::applyAsync(SettingsBloc &bloc,
                                                            bloc::Emitter<SettingsState> emitter) {
    const Brightness brightness = isLight_ ? Brightness::light : Brightness::dark;
    // The theme is told before the model is checked, so the switch takes effect even when nothing
    // has been loaded yet.
    bloc.deps().chooseBrightness(brightness);
    const std::optional<SettingsViewModel> &current = bloc.state().data();
    if (!current) {
        co_return;
    }
    emitter(bloc.state().copy({.data = current->copyWith(brightness)}));
}

} // namespace lirva::app::settings
