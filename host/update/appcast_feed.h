#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>
#include <stdexcept>
#include <vector>

namespace lirva::host::update {

// The namespace of our own attributes in the update feed.
inline constexpr auto kAppcastNamespace = "https://lirva.app/xml-namespaces/update";
// The platform name an item may carry in "lirva:os"; items for other systems
// are skipped.
inline constexpr auto kAppcastPlatform = "linux";

// One downloadable release of the feed (an RSS item with its enclosure).
struct AppcastItem {
    QString title;
    // The build version the order is decided on ("lirva:version").
    QString version;
    // What the user is shown ("lirva:displayVersion", else the version).
    QString displayVersion;
    QUrl packageUrl;
    // The package's exact size in bytes.
    qint64 length = 0;
    // The Ed25519 signature of the whole package, 64 bytes.
    QByteArray signature;

    friend bool operator==(const AppcastItem &, const AppcastItem &) = default;
};

struct AppcastFeed {
    std::vector<AppcastItem> items;
    // Items left out because they are incomplete, malformed (a version that
    // cannot be read among them) or for another system.
    int skippedItems = 0;
    // Why, one line per item left out: "item 2: its version \"1..2\" cannot
    // be read".
    QStringList skipReasons;
};

// The feed cannot be read at all: not well-formed XML, no RSS channel, a
// document type declaration, or too large.
class AppcastFeedError : public std::runtime_error {
public:
    explicit AppcastFeedError(const QString &reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    [[nodiscard]] const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

inline constexpr qsizetype kMaxAppcastFeedBytes = 1024 * 1024;
inline constexpr qint64 kMaxPackageBytes = qint64(1024) * 1024 * 1024;

// Reads an update feed. Whole-feed faults throw AppcastFeedError; a single
// item that is unusable is skipped and counted. Items keep feed order.
[[nodiscard]] AppcastFeed parseAppcastFeed(QByteArrayView xml);

// The item to offer for a copy at `currentVersion`: the highest version
// that is newer than it (compareVersions); none when nothing is newer or the
// current version cannot be read. The same item whatever the order of the
// feed's items.
[[nodiscard]] std::optional<AppcastItem> newestUpdate(const AppcastFeed &feed,
                                                      const QString &currentVersion);

} // namespace lirva::host::update
