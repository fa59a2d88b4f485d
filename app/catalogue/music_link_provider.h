#pragma once

#include "app/catalogue/music_link.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::cache {
class DriftManager;
}

namespace lirva::app::catalogue {

// The link history on the device: the key "appleMusicLinkHistory" of the
// settings database, a list of {"url", "title"}, newest first.
class AppleMusicLinkRepository {
public:
    AppleMusicLinkRepository(cache::DriftManager &settings, QString webHost)
        : m_settings(settings), m_webHost(std::move(webHost)) {}

    // Every stored element that is a valid item, in stored order; a failed
    // read throws.
    [[nodiscard]] QCoro::Task<std::vector<AppleMusicLinkHistoryItem>> loadHistory();
    [[nodiscard]] QCoro::Task<void> saveHistory(std::vector<AppleMusicLinkHistoryItem> items);

private:
    cache::DriftManager &m_settings;
    QString m_webHost;
};

// What the opener loads a recognised link with. A loader may throw (the load
// failed); `playlist` is empty when playlists cannot be loaded here.
struct AppleMusicLinkLoaders {
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(QString id, QString storefront)> songs;
    std::function<QCoro::Task<std::optional<apple::Album>>(QString id, QString storefront)> album;
    std::function<QCoro::Task<std::optional<apple::Playlist>>(QString storefront, QString id)>
        playlist;
    std::function<QCoro::Task<std::optional<apple::Station>>(QString id, QString storefront)>
        station;
    // The history's storage; none keeps the history in memory only.
    std::function<QCoro::Task<std::vector<AppleMusicLinkHistoryItem>>()> loadHistory;
    std::function<QCoro::Task<void>(std::vector<AppleMusicLinkHistoryItem>)> saveHistory;
};

// The music-link opener: recognises a pasted link, loads what it names and
// keeps the last 50 links that loaded. One for the process: its input,
// result and history outlive the page. Overlapping submits are settled by a
// generation counter (the newest input wins); history writes run one after
// another, each writing the snapshot taken when it was asked for.
class AppleMusicLinkProvider final : public QObject {
    Q_OBJECT

public:
    static constexpr int kHistoryLimit = 50;

    AppleMusicLinkProvider(AppleMusicLinkLoaders loaders, QString webHost,
                           QObject *parent = nullptr);
    ~AppleMusicLinkProvider() override;

    [[nodiscard]] const QString &webHost() const { return m_webHost; }
    [[nodiscard]] const QString &input() const { return m_input; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] std::optional<AppleMusicLinkError> error() const { return m_error; }
    [[nodiscard]] const std::optional<AppleMusicLinkResult> &result() const { return m_result; }
    [[nodiscard]] std::vector<AppleMusicLinkHistoryItem> history() const { return m_history; }
    [[nodiscard]] bool historyStorageError() const { return m_historyStorageError; }
    [[nodiscard]] bool historyRestored() const { return m_historyRestored; }

    // Restores the stored history the first time; later calls wait for that
    // same restore.
    [[nodiscard]] QCoro::Task<void> initialize();
    [[nodiscard]] QCoro::Task<void> submit(QString text);
    [[nodiscard]] QCoro::Task<std::optional<AppleMusicLinkResult>>
    load(AppleMusicLinkTarget target);
    [[nodiscard]] QCoro::Task<void> clearHistory();
    // Every history write asked for so far is done.
    [[nodiscard]] QCoro::Task<void> flushHistory();

    // An edit of the field: a new text abandons a load in flight and clears
    // the result and error.
    void changeInput(const QString &text);
    void clearInput();
    // No further notifications; a running submit ends without touching the
    // state.
    void dispose();

signals:
    void changed();

private:
    struct Shared;

    void resetInput(const QString &text);
    void notify();
    QCoro::Task<void> restoreHistory();
    QCoro::Task<void> saveHistory();

    AppleMusicLinkLoaders m_loaders;
    QString m_webHost;
    QString m_input;
    bool m_isLoading = false;
    std::optional<AppleMusicLinkError> m_error;
    std::optional<AppleMusicLinkResult> m_result;
    std::vector<AppleMusicLinkHistoryItem> m_history;
    quint64 m_generation = 0;
    bool m_disposed = false;
    bool m_historyRestored = false;
    bool m_historyStorageError = false;
    std::shared_ptr<Shared> m_shared;
};

} // namespace lirva::app::catalogue
