#pragma once

#include "app/base/deep_link/deep_link_handlers.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class QWidget;

#include <functional>
#include <memory>
#include <vector>

namespace lirva::utils {
class Logger;
class Scheduler;
} // namespace lirva::utils
namespace lirva::app::apple {
class Song;
}
namespace lirva::app::base::di {
class ServiceContainer;
}

namespace lirva::app::core {

// The link actions of the features the app has: a song link plays the songs
// found for its ISRC through current play and opens the now-playing page; a
// callback of the second streaming service finishes its sign-in; an opened
// catalogue link is counted; a share link asks over the app's window whether
// to play here or only steer, and joins the link as chosen (a dismissed
// prompt joins nothing). A feature that is not there is named in the log
// (once), never thrown at the link's sender.
class AppDeepLinkHandlers final : public base::deep_link::DeepLinkHandlers {
public:
    // The songs of an ISRC; by default the app's song provider.
    using SongLookup = std::function<QCoro::Task<std::vector<std::shared_ptr<apple::Song>>>(
        QString isrc, QString storefront)>;

    // The window a share link's prompt stands over (none: no window on
    // screen); by default the app's active or first shown window.
    using PromptHost = std::function<QWidget *()>;

    AppDeepLinkHandlers(base::di::ServiceContainer &container, utils::Scheduler &scheduler,
                        utils::Logger &logger, SongLookup lookup = {}, PromptHost promptHost = {});
    ~AppDeepLinkHandlers() override;

    QCoro::Task<void> openShareLinkAsync(QString shortId) override;
    QCoro::Task<void> playSongByIsrcAsync(QString isrc, QString storefront) override;
    QCoro::Task<void> exchangeSpotifyCodeAsync(QString code, QString redirectUri,
                                               std::optional<QString> state) override;
    void sharedOpen(const QString &kind, const QString &id, const QString &storefront) override;

private:
    // Logs `message` as a warning the first time `topic` comes up.
    void warnOnce(const QString &topic, const QString &message);
    [[nodiscard]] SongLookup songLookup();

    base::di::ServiceContainer &container_;
    utils::Scheduler &scheduler_;
    utils::Logger &logger_;
    SongLookup lookup_;
    PromptHost promptHost_;
    QStringList warned_;
    // Context of the scheduled opening of the now-playing page.
    QObject context_;
};

} // namespace lirva::app::core
