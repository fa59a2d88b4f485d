/*
 * Adds the invitation name sheets and the playback history sheet to a gallery page. The history
 * sheets run their real loading path against stub callbacks, and a HistoryCase picks whether the
 * load waits, throws, or returns an empty or a filled view. The waiting load shares a completion
 * with its sheet's destroyed handler, which ends the wait through EndsTheLoad once the sheet has
 * gone.
 */
#include "app/screens/gallery/share_link_sheets_gallery_rows.h"

#include "app/components/gallery/gallery_pages.h"
#include "app/screens/share_link/share_link_name_sheets.h"
#include "app/screens/share_link/share_playback_history_sheet.h"
#include "utils/cancellation_token.h"
#include "utils/shared_completion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <stdexcept>

namespace lirva::app::screens::gallery {

namespace {

using app::shared_playback::PublicShareHistoryItem;
using app::shared_playback::PublicShareView;
using share_link::ShareLinkNameSheet;
using share_link::SharePlaybackHistoryDeps;
using share_link::SharePlaybackHistorySheet;

PublicShareHistoryItem sampleTrack(const QString &id, const QString &name, const QString &artist,
                                   std::optional<QString> isrc, std::optional<qint64> rating,
                                   bool current) {
    PublicShareHistoryItem item;
    item.id = id;
    // The catalogue id is the short id behind a fixed prefix: "1" gives "70000001".
    item.catalogId = QStringLiteral("7000000") + id;
    item.name = name;
    item.artistName = artist;
    item.isrc = std::move(isrc);
    item.authorRating = rating;
    item.isCurrent = current;
    return item;
}

// The history of the gallery: one of every kind of tile.
PublicShareView sampleView() {
    PublicShareView view;
    view.name = QStringLiteral("Friday mix");
    // The tracks cover a rating of 1 on the current track, a rating of -1, and one with no name,
    // artist, ISRC or rating.
    view.history = {
        sampleTrack(QStringLiteral("1"), QStringLiteral("Morning"), QStringLiteral("Low Harbor"),
                    QStringLiteral("QZFKE2400001"), 1, true),
        sampleTrack(QStringLiteral("2"), QStringLiteral("Drift"), QStringLiteral("Low Harbor"),
                    QStringLiteral("QZFKE2400002"), -1, false),
        sampleTrack(QStringLiteral("3"), QString(), QString(), std::nullopt, std::nullopt, false)};
    return view;
}

// Ends the loading sheet's wait when the last copy of it goes: on a later
// turn of the loop, or with the loop's events at the end, so always after
// the sheet has gone; its load then finds no sheet and touches nothing.
struct EndsTheLoad {
    // Copying is deleted so that the destructor runs once for each wait; the object is shared
    // through a pointer instead. A null wait is allowed and does nothing.
    std::shared_ptr<utils::SharedCompletion<PublicShareView>> wait;
    EndsTheLoad() = default;
    EndsTheLoad(const EndsTheLoad &) = delete;
    EndsTheLoad &operator=(const EndsTheLoad &) = delete;
    ~EndsTheLoad() {
        if (wait) {
            wait->fail(std::make_exception_ptr(utils::OperationCancelled()));
        }
    }
};

enum class HistoryCase {
    loading,
    failed,
    empty,
    data
};

QWidget *historySheet(ui::UiContext ui, HistoryCase shown, QWidget *parent) {
    SharePlaybackHistoryDeps deps;
    // Loading waits on a completion that never comes while the page is open.
    auto never = std::make_shared<utils::SharedCompletion<PublicShareView>>();
    // A lambda's captures live in the lambda object, not in the coroutine's frame, so the waiting
    // branch reads the completion only before it suspends.
    deps.publicShare = [shown, never](QString) -> QCoro::Task<PublicShareView> {
        switch (shown) {
        case HistoryCase::loading:
            co_return co_await never->waitAsync();
        case HistoryCase::failed:
            // Thrown inside a coroutine, this is kept in the task and reaches the sheet where it
            // awaits the result.
            throw std::runtime_error("gallery: no backend");
        case HistoryCase::empty: {
            PublicShareView view;
            view.name = QStringLiteral("Friday mix");
            co_return view;
        }
        case HistoryCase::data:
            break;
        }
        co_return sampleView();
    };
    // The lookup finds no songs, so the sheet has only the history's own fields to show.
    deps.songsByIsrc = [](QStringList) -> QCoro::Task<std::vector<apple::SongPtr>> {
        co_return std::vector<apple::SongPtr>{};
    };
    auto *sheet = new SharePlaybackHistorySheet(ui, std::move(deps), QStringLiteral("abc123"),
                                                parent->locale(), {}, parent);
    sheet->setMinimumHeight(360);
    // Waiting for ever once the sheet went, the load and what it holds would
    // never be freed.
    QObject::connect(sheet, &QObject::destroyed, [never]() {
        auto ends = std::make_shared<EndsTheLoad>();
        ends->wait = never;
        // The queued call has an empty body on purpose: it only carries the pointer, and letting
        // go of the last copy is what ends the wait.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [ends]() {}, Qt::QueuedConnection);
    });
    return sheet;
}

} // namespace

void addShareLinkSheetRows(QWidget *host, ui::UiContext ui) {
    // Opens a titled section and returns its layout; the cast relies on that being a box layout.
    const auto row = [host, ui](const QString &title) {
        return static_cast<QBoxLayout *>(
            components::gallery::addGallerySection(host, ui, title)->layout());
    };
    QBoxLayout *names = row(QStringLiteral("Invitation sheets: create, refused name, rename"));
    // The sheets are created with the section's own widget as parent, which the layout gives back.
    QWidget *namesRow = names->parentWidget();
    names->addWidget(ShareLinkNameSheet::forCreate(ui, host->locale(), {}, {}, namesRow), 1,
                     Qt::AlignTop);
    ShareLinkNameSheet *refused =
        ShareLinkNameSheet::forCreate(ui, host->locale(), {}, {}, namesRow);
    // The name is typed into the field after the sheet is made, so it takes the same way as a
    // user's input and the sheet can show its refusal.
    refused->nameField()->setText(QStringLiteral("Dr.Who"));
    names->addWidget(refused, 1, Qt::AlignTop);
    names->addWidget(ShareLinkNameSheet::forRename(ui, host->locale(), QStringLiteral("Friday mix"),
                                                   {}, {}, namesRow),
                     1, Qt::AlignTop);

    QBoxLayout *waiting = row(QStringLiteral("Playback history: loading, failed"));
    // The order of the cases has to follow the row's title, as the sheets carry no label of their
    // own here.
    for (const HistoryCase shown : {HistoryCase::loading, HistoryCase::failed}) {
        waiting->addWidget(historySheet(ui, shown, waiting->parentWidget()), 1);
    }
    QBoxLayout *loaded = row(QStringLiteral("Playback history: empty, tracks"));
    for (const HistoryCase shown : {HistoryCase::empty, HistoryCase::data}) {
        loaded->addWidget(historySheet(ui, shown, loaded->parentWidget()), 1);
    }
}

} // namespace lirva::app::screens::gallery
