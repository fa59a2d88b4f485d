#include "host/update/appcast_feed.h"

#include "host/update/update_rules.h"

#include <QtCore/QXmlStreamReader>

#include <algorithm>

namespace lirva::host::update {

namespace {

constexpr qsizetype kMaxVersionLength = 64;
constexpr qsizetype kMaxTitleLength = 256;

bool isVersionText(const QString &text) {
    if (text.isEmpty() || text.size() > kMaxVersionLength) {
        return false;
    }
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
               c == u'.' || c == u'-' || c == u'+' || c == u'_';
    });
}

bool isDisplayText(const QString &text, qsizetype maxLength) {
    if (text.size() > maxLength) {
        return false;
    }
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

std::optional<QUrl> packageUrlOf(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return std::nullopt;
    }
    return url;
}

// Reads the attributes of an <enclosure>; none when the item cannot be used.
std::optional<AppcastItem> itemOf(const QXmlStreamAttributes &attributes, const QString &title) {
    const QString ns = QString::fromLatin1(kAppcastNamespace);
    if (attributes.hasAttribute(ns, QStringLiteral("os")) &&
        attributes.value(ns, QStringLiteral("os")) != QLatin1String(kAppcastPlatform)) {
        return std::nullopt;
    }
    AppcastItem item;
    item.title = title.simplified();
    if (!isDisplayText(item.title, kMaxTitleLength)) {
        return std::nullopt;
    }
    item.version = attributes.value(ns, QStringLiteral("version")).toString();
    if (!isVersionText(item.version)) {
        return std::nullopt;
    }
    item.displayVersion = attributes.hasAttribute(ns, QStringLiteral("displayVersion"))
                              ? attributes.value(ns, QStringLiteral("displayVersion")).toString()
                              : item.version;
    if (item.displayVersion.isEmpty() || !isDisplayText(item.displayVersion, kMaxVersionLength)) {
        return std::nullopt;
    }
    const auto url = packageUrlOf(attributes.value(QStringLiteral("url")).toString());
    if (!url) {
        return std::nullopt;
    }
    item.packageUrl = *url;
    const QString length = attributes.value(QStringLiteral("length")).toString();
    bool lengthOk = false;
    item.length = length.toLongLong(&lengthOk);
    if (!lengthOk || length.startsWith(u'+') || item.length <= 0 ||
        item.length > kMaxPackageBytes) {
        return std::nullopt;
    }
    const auto signature =
        decodeStrictBase64(attributes.value(ns, QStringLiteral("edSignature")).toString());
    if (!signature || signature->size() != 64) {
        return std::nullopt;
    }
    item.signature = *signature;
    return item;
}

bool isPlain(const QXmlStreamReader &reader, const char *name) {
    return reader.namespaceUri().isEmpty() && reader.name() == QLatin1String(name);
}

class AppcastReader {
public:
    explicit AppcastReader(QByteArrayView xml) : m_reader(xml.toByteArray()) {}

    AppcastFeed read() {
        AppcastFeed feed;
        // The prolog: a document type could declare entities that expand
        // without bound, and a feed has no use for one.
        while (!m_reader.atEnd() && m_reader.readNext() != QXmlStreamReader::StartElement) {
            if (m_reader.tokenType() == QXmlStreamReader::DTD) {
                fail(QStringLiteral("The update feed declares a document type."));
            }
        }
        check();
        if (m_reader.tokenType() != QXmlStreamReader::StartElement || !isPlain(m_reader, "rss")) {
            fail(QStringLiteral("The update feed is not an RSS document."));
        }
        bool sawChannel = false;
        while (nextStartElement()) {
            if (isPlain(m_reader, "channel") && !sawChannel) {
                sawChannel = true;
                readChannel(feed);
            } else {
                skip();
            }
        }
        // Whatever follows the root must still be well-formed.
        while (!m_reader.atEnd()) {
            m_reader.readNext();
        }
        check();
        if (!sawChannel) {
            fail(QStringLiteral("The update feed has no channel."));
        }
        return feed;
    }

private:
    void readChannel(AppcastFeed &feed) {
        while (nextStartElement()) {
            if (isPlain(m_reader, "item")) {
                readItem(feed);
            } else {
                skip();
            }
        }
    }

    void readItem(AppcastFeed &feed) {
        QString title;
        std::optional<QXmlStreamAttributes> enclosure;
        bool usable = true;
        while (nextStartElement()) {
            if (isPlain(m_reader, "title")) {
                title = m_reader.readElementText(QXmlStreamReader::SkipChildElements);
                check();
            } else if (isPlain(m_reader, "enclosure")) {
                // Two packages for one release: which one is meant is unclear.
                usable = usable && !enclosure;
                enclosure = m_reader.attributes();
                skip();
            } else {
                skip();
            }
        }
        std::optional<AppcastItem> item;
        if (usable && enclosure) {
            item = itemOf(*enclosure, title);
        }
        if (item) {
            feed.items.push_back(std::move(*item));
        } else {
            ++feed.skippedItems;
        }
    }

    // The next child start element of the current element; false at its end.
    bool nextStartElement() {
        const bool found = m_reader.readNextStartElement();
        check();
        return found;
    }

    void skip() {
        m_reader.skipCurrentElement();
        check();
    }

    void check() {
        if (m_reader.hasError()) {
            fail(QStringLiteral("The update feed is not well-formed XML (line %1: %2).")
                     .arg(m_reader.lineNumber())
                     .arg(m_reader.errorString()));
        }
    }

    [[noreturn]] static void fail(const QString &reason) { throw AppcastFeedError(reason); }

    QXmlStreamReader m_reader;
};

} // namespace

AppcastFeed parseAppcastFeed(QByteArrayView xml) {
    if (xml.size() > kMaxAppcastFeedBytes) {
        throw AppcastFeedError(QStringLiteral("The update feed is too large."));
    }
    if (xml.isEmpty()) {
        throw AppcastFeedError(QStringLiteral("The update feed is empty."));
    }
    AppcastReader reader(xml);
    return reader.read();
}

std::optional<AppcastItem> newestUpdate(const AppcastFeed &feed, const QString &currentVersion) {
    std::optional<AppcastItem> best;
    for (const AppcastItem &item : feed.items) {
        if (compareVersions(item.version, currentVersion) <= 0) {
            continue;
        }
        if (!best || compareVersions(item.version, best->version) > 0) {
            best = item;
        }
    }
    return best;
}

} // namespace lirva::host::update
