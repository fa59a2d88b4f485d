/*
 * Turns the bytes of an RSS update feed into a list of releases and picks the one to offer.
 * parseAppcastFeed bounds the size, then a one-shot reader walks rss, channel and item in a single
 * forward pass, and itemOf checks the enclosure. A fault in the document throws and drops the
 * items read so far, while one in an item costs that item and leaves a reason. newestUpdate works
 * on the result alone. Signatures are checked here for their form, not against a package.
 */
#include "host/update/appcast_feed.h"

#include "host/update/update_rules.h"

#include <QtCore/QXmlStreamReader>

#include <algorithm>
#include <tuple>
#include <variant>

namespace lirva::host::update {

namespace {

constexpr qsizetype kMaxVersionLength = 64;
constexpr qsizetype kMaxTitleLength = 256;
// What a reason quotes of the feed's own text.
constexpr qsizetype kMaxQuotedLength = 64;

// Length counts UTF-16 units. An empty text passes, so an item may lack a title; the display
// version is tested for emptiness by its caller. Refusing format characters keeps out direction
// overrides such as U+202E, which could make a text read differently from what it holds.
bool isDisplayText(const QString &text, qsizetype maxLength) {
    if (text.size() > maxLength) {
        return false;
    }
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

std::optional<QUrl> packageUrlOf(const QString &text) {
    // Strict mode makes a malformed address invalid instead of repairing it. A bare path then
    // falls for having no scheme, and a user name or password before the host is refused too.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return std::nullopt;
    }
    return url;
}

// The feed's text in a log line: printable, and short.
QString quoted(const QString &text) {
    QString shown;
    // Works on UTF-16 units, so a character outside the basic plane comes out as two question
    // marks. A text of 70 units shows its first 64, then an ellipsis ahead of the closing quote.
    for (const QChar c : text.left(kMaxQuotedLength)) {
        shown += c.isPrint() ? c : QChar(u'?');
    }
    return QLatin1Char('"') + shown +
           (text.size() > kMaxQuotedLength ? QStringLiteral("…\"") : QStringLiteral("\""));
}

// Reads the attributes of an <enclosure>: the item, or why it cannot be used.
std::variant<AppcastItem, QString> itemOf(const QXmlStreamAttributes &attributes,
                                          const QString &title) {
    const QString ns = QString::fromLatin1(kAppcastNamespace);
    // An item without the attribute is taken as fit for this platform; one that has it must match
    // exactly, letter case included. The checks stop at the first failure, so an item gets one
    // reason.
    if (attributes.hasAttribute(ns, QStringLiteral("os")) &&
        attributes.value(ns, QStringLiteral("os")) != QLatin1String(kAppcastPlatform)) {
        return QStringLiteral("for another system");
    }
    AppcastItem item;
    item.title = title.simplified();
    if (!isDisplayText(item.title, kMaxTitleLength)) {
        return QStringLiteral("its title cannot be shown");
    }
    item.version = attributes.value(ns, QStringLiteral("version")).toString();
    if (!isReadableVersion(item.version)) {
        return QStringLiteral("its version %1 cannot be read").arg(quoted(item.version));
    }
    item.displayVersion = attributes.hasAttribute(ns, QStringLiteral("displayVersion"))
                              ? attributes.value(ns, QStringLiteral("displayVersion")).toString()
                              : item.version;
    if (item.displayVersion.isEmpty() || !isDisplayText(item.displayVersion, kMaxVersionLength)) {
        return QStringLiteral("its display version cannot be shown");
    }
    const auto url = packageUrlOf(attributes.value(QStringLiteral("url")).toString());
    if (!url) {
        return QStringLiteral("its package address is not an absolute http(s) address");
    }
    item.packageUrl = *url;
    const QString length = attributes.value(QStringLiteral("length")).toString();
    bool lengthOk = false;
    item.length = length.toLongLong(&lengthOk);
    // toLongLong takes a leading plus sign, so that is refused separately. Exactly 1073741824
    // bytes still passes; one more does not, nor does zero.
    if (!lengthOk || length.startsWith(u'+') || item.length <= 0 ||
        item.length > kMaxPackageBytes) {
        return QStringLiteral("its package length %1 is not a size from 1 byte to 1 GiB")
            .arg(quoted(length));
    }
    const auto signature =
        decodeStrictBase64(attributes.value(ns, QStringLiteral("edSignature")).toString());
    if (!signature || signature->size() != 64) {
        return QStringLiteral("its signature is not 64 bytes of canonical base64");
    }
    item.signature = *signature;
    return item;
}

// A prefixed title from an RSS extension has a namespace, so it is skipped and not mistaken for
// the item's own.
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
        // Ahead of the root test, so that broken XML is reported with its line and not as a
        // document of another kind.
        check();
        if (m_reader.tokenType() != QXmlStreamReader::StartElement || !isPlain(m_reader, "rss")) {
            fail(QStringLiteral("The update feed is not an RSS document."));
        }
        bool sawChannel = false;
        // Each pass must leave the reader at the end of the child it was given, by reading it
        // through or skipping it; otherwise the next call would descend into that child and take
        // its children for siblings. A second channel is skipped.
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
                // Copied before skip(), which moves the reader off the start element and its
                // attributes.
                enclosure = m_reader.attributes();
                skip();
            } else {
                skip();
            }
        }
        std::variant<AppcastItem, QString> item;
        if (!enclosure) {
            item = QStringLiteral("it has no package");
        } else if (!usable) {
            item = QStringLiteral("it has more than one package");
        } else {
            // Judged after the loop, as the title may come after the enclosure.
            item = itemOf(*enclosure, title);
        }
        ++m_itemNumber;
        if (auto *const read = std::get_if<AppcastItem>(&item)) {
            feed.items.push_back(std::move(*read));
        } else {
            ++feed.skippedItems;
            // The number is filled in first: the reason may quote the feed, and a "%1" in it must
            // not be taken for a place marker.
            feed.skipReasons.push_back(
                QStringLiteral("item %1: %2").arg(m_itemNumber).arg(std::get<QString>(item)));
        }
    }

    // The next child start element of the current element; false at its end.
    bool nextStartElement() {
        // False means either the parent's end or an error, so check() has to follow to tell them
        // apart.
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
    // Items met so far, counted from 1 in feed order.
    int m_itemNumber = 0;
};

// The order of items that offer equivalent versions ("1.2" and "1.2.0"):
// every field in turn, so that which one is offered never depends on the
// order of the feed.
bool isAfter(const AppcastItem &a, const AppcastItem &b) {
    if (const int order = compareVersions(a.version, b.version); order != 0) {
        return order > 0;
    }
    // Plain text order settles it here: between "1.2" and "1.2.0" the latter wins, as the longer
    // string with the same start. Items equal in every field are interchangeable.
    const auto key = [](const AppcastItem &item) {
        return std::make_tuple(item.version, item.packageUrl.toString(QUrl::FullyEncoded),
                               item.length, item.signature, item.displayVersion, item.title);
    };
    return key(a) > key(b);
}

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
    if (!isReadableVersion(currentVersion)) {
        return std::nullopt;
    }
    std::optional<AppcastItem> best;
    for (const AppcastItem &item : feed.items) {
        // An AppcastFeed can be filled without the parser, so the version is tested again ahead of
        // the comparison.
        if (!isReadableVersion(item.version) ||
            compareVersions(item.version, currentVersion) <= 0) {
            continue;
        }
        if (!best || isAfter(item, *best)) {
            best = item;
        }
    }
    return best;
}

} // namespace lirva::host::update
