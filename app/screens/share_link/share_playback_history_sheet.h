#pragma once

#include "app/apple/song/song.h"
#include "app/shared_playback/shared_playback_models.h"
#include "app/ui/ui_context.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace lirva::utils {
class Logger;
}
namespace lirva::app::playback {
class SongPlayPort;
}
namespace lirva::app::components::sheet {
class BottomSheet;
}

namespace lirva::app::screens::share_link {

// What the playback history needs from outside: the backend's public view
// of an invitation, the user's own storefront's songs of an ISRC (the
// author's catalogue id is never played: it may not exist here), and the one
// road to playback.
struct SharePlaybackHistoryDeps {
    // `SharedPlaybackApi::getPublicShare`.
    std::function<QCoro::Task<app::shared_playback::PublicShareView>(QString shortId)> publicShare;
    // `SongProvider::getSongsByIsrcAsync` with its default options.
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList isrcs)> songsByIsrc;
    std::shared_ptr<playback::SongPlayPort> play;
    // Where failures are written; the app's logger of this view when none.
    utils::Logger *logger = nullptr;
};

// The public listening history of one invitation: the tracks its author
// played, in the backend's order, with the author's own rating of each and
// a mark on the one playing now. A tap plays the track on this computer,
// found by its ISRC in the user's storefront; the sheet then closes and the
// now-playing view opens.
class SharePlaybackHistorySheet final : public QWidget {
    Q_OBJECT

public:
    enum class Phase {
        loading,
        failed,
        empty,
        data
    };

    // `close` closes the sheet the view sits in (none: nothing to close);
    // the texts are in `locale`'s language.
    SharePlaybackHistorySheet(ui::UiContext ui, SharePlaybackHistoryDeps deps, QString shortId,
                              const QLocale &locale, std::function<void()> close,
                              QWidget *parent = nullptr);
    ~SharePlaybackHistorySheet() override;

    // Loads the view again; the progress shows until it is there.
    void refresh();

    [[nodiscard]] Phase phase() const { return phase_; }
    [[nodiscard]] const QString &shortId() const { return shortId_; }
    // The item whose track is being started, if any.
    [[nodiscard]] const std::optional<QString> &startingItemId() const { return startingId_; }

    // The sheet's texts in `locale`'s language.
    struct Texts {
        QString loadFailed;
        QString retry;
        QString subtitle;
        QString refresh;
        QString empty;
        QString nowPlaying;
        QString noIsrc;
        QString notInRegion;
    };
    [[nodiscard]] static Texts texts(const QLocale &locale);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> load(quint64 generation);
    QCoro::Task<void> play(app::shared_playback::PublicShareView view,
                           app::shared_playback::PublicShareHistoryItem item);
    void showPhase(Phase phase);
    void showView(const app::shared_playback::PublicShareView &view);
    void setStarting(std::optional<QString> itemId);
    void setupStates();
    void applyTheme();
    [[nodiscard]] utils::Logger &logger() const;

    ui::UiContext ui_;
    SharePlaybackHistoryDeps deps_;
    QString shortId_;
    Texts texts_;
    std::function<void()> close_;
    Phase phase_ = Phase::loading;
    quint64 generation_ = 0;
    std::optional<app::shared_playback::PublicShareView> view_;
    std::optional<QString> startingId_;
    QStackedLayout *pages_ = nullptr;
    QWidget *loadingPage_ = nullptr;
    QWidget *errorPage_ = nullptr;
    QWidget *emptyPage_ = nullptr;
    QWidget *dataPage_ = nullptr;
};

// Opens the playback history of the invitation `shortId` over `context`'s
// window. A blank short id opens nothing (none is returned); the short id is
// passed on as given otherwise.
components::sheet::BottomSheet *showPlaybackHistory(QWidget *context, ui::UiContext ui,
                                                    SharePlaybackHistoryDeps deps,
                                                    const QString &shortId);

} // namespace lirva::app::screens::share_link
