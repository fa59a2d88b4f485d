#include "app/settings/storefront_selection.h"

#include "utils/scheduler.h"
#include "utils/shared_completion.h"

namespace lirva::app::settings {

QString storefrontFlag(const QString &code) {
    const QString upper = code.toUpper();
    const auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    if (upper.size() != 2 || !isLetter(upper.at(0)) || !isLetter(upper.at(1))) {
        return QStringLiteral("🌐");
    }
    // Regional indicator symbol letter A is U+1F1E6, 127397 above 'A'.
    const char32_t flag[2] = {static_cast<char32_t>(upper.at(0).unicode() + 127397),
                              static_cast<char32_t>(upper.at(1).unicode() + 127397)};
    return QString::fromUcs4(flag, 2);
}

std::vector<StorefrontData> filterStorefronts(const std::vector<StorefrontData> &all,
                                              const QString &query) {
    if (query.isEmpty()) {
        return all;
    }
    const QString needle = query.toLower();
    std::vector<StorefrontData> kept;
    for (const StorefrontData &storefront : all) {
        const bool byId = storefront.id.toLower().contains(needle);
        const bool byName = storefront.attributes && storefront.attributes->name &&
                            storefront.attributes->name->toLower().contains(needle);
        if (byId || byName) {
            kept.push_back(storefront);
        }
    }
    return kept;
}

QCoro::Task<bool> StorefrontSelection::select(StorefrontSelectionDeps deps,
                                              StorefrontData storefront) {
    const QString wanted = storefront.id.toLower();
    const bool waiting = deps.selectedId().toLower() != wanted;
    // The wait listens before the change is added, so the state that
    // confirms it cannot pass unseen. The context ends the listening when
    // this pick is over.
    auto context = std::make_unique<QObject>();
    utils::SharedCompletion<bool> confirmed;
    if (waiting) {
        const std::function<QString()> selectedId = deps.selectedId;
        deps.onAuthState(context.get(), [confirmed, selectedId, wanted]() mutable {
            if (!confirmed.isCompleted() && selectedId().toLower() == wanted) {
                confirmed.complete(true);
            }
        });
    }
    deps.setStoreFront(storefront);
    if (waiting) {
        try {
            (void)co_await confirmed.waitAsync(deps.scheduler, kConfirmTimeoutMs);
        } catch (const utils::TimeoutError &) {
            // The change stays queued in the authorisation bloc and may still
            // land; nothing is reloaded for it now.
            co_return false;
        }
    }
    context.reset();
    if (deps.reloadTopPlaylists) {
        deps.scheduler->schedule(kTopPlaylistsDelayMs, nullptr, deps.reloadTopPlaylists);
    }
    if (deps.reloadAllPlaylists) {
        deps.scheduler->schedule(kAllPlaylistsDelayMs, nullptr, deps.reloadAllPlaylists);
    }
    if (deps.updateSettings) {
        deps.updateSettings();
    }
    if (deps.logSelection) {
        deps.logSelection(storefront.id);
    }
    co_return true;
}

} // namespace lirva::app::settings
