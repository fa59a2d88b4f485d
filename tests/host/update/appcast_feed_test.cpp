/*
 * Tests the reading of the XML feed that announces updates and the choice of the version to offer.
 * Small builders assemble a feed from an item's attributes; parseAppcastFeed then returns the
 * usable items with a count and reasons for those left out, or throws when the feed as a whole
 * cannot be read. newestUpdate takes such a feed and the current version, and gives the newest
 * item above it or nothing.
 */
#include "host/update/appcast_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace lirva::host::update {
namespace {

// Made-up bytes of the right length: parsing checks the form of a signature, not whether it fits a
// package. In base64 the 64 bytes take 88 characters, ending in "==".
const QByteArray kAppcastSignature = QByteArray(64, '\x11').toBase64();

// Binds the lirva prefix that the items' attributes use. The XML declaration at the start is 21
// characters long, and the documentType case below cuts off exactly that many, so the two must
// change together.
QByteArray appcastOf(const QByteArray &items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
           "xmlns:lirva=\"https://lirva.app/xml-namespaces/update\"><channel><title>Lirva</title>" +
           items + "</channel></rss>";
}

QByteArray appcastItem(const QByteArray &enclosureAttributes, const QByteArray &title = "Lirva") {
    return "<item><title>" + title + "</title><enclosure " + enclosureAttributes + "/></item>";
}

// A usable item with no lirva:os, which shows that the attribute may be absent. The version goes
// in unchecked, so callers can also build an item with an unreadable one.
QByteArray goodEnclosure(const QByteArray &version = "1.5.0") {
    return "url=\"https://lirva.app/d/lirva-" + version + ".tar.xz\" length=\"2048\" " +
           "lirva:version=\"" + version + "\" lirva:edSignature=\"" + kAppcastSignature + "\"";
}

TEST(AppcastFeed, ReadsACompleteItem) {
    const AppcastFeed feed = parseAppcastFeed(appcastOf(appcastItem(
        "url=\"https://lirva.app/d/lirva.tar.xz\" length=\"2048\" lirva:version=\"1.5.0\" "
        "lirva:displayVersion=\"1.5\" lirva:os=\"linux\" lirva:edSignature=\"" +
            kAppcastSignature + "\"",
        "  Lirva\n 1.5  ")));
    ASSERT_EQ(feed.items.size(), 1u);
    EXPECT_EQ(feed.skippedItems, 0);
    const AppcastItem &item = feed.items.front();
    // Spaces at the ends are dropped and the line break with its space becomes a single space.
    EXPECT_EQ(item.title, QStringLiteral("Lirva 1.5"));
    EXPECT_EQ(item.version, QStringLiteral("1.5.0"));
    EXPECT_EQ(item.displayVersion, QStringLiteral("1.5"));
    EXPECT_EQ(item.packageUrl, QUrl(QStringLiteral("https://lirva.app/d/lirva.tar.xz")));
    EXPECT_EQ(item.length, 2048);
    // The item holds the decoded 64 bytes, not the base64 text.
    EXPECT_EQ(item.signature, QByteArray(64, '\x11'));
}

// Items that cannot be used are left out one by one; the rest of the feed
// still counts.
TEST(AppcastFeed, SkipsUnusableItems) {
    // Each case spoils one thing in an otherwise usable item, so the skip can be put down to that
    // alone.
    struct Case {
        const char *name;
        QByteArray attributes;
    };
    const QByteArray sig = "lirva:edSignature=\"" + kAppcastSignature + "\"";
    // In signatureNotCanonical the text ends in "R==" instead of "Q==". The two letters differ
    // only in bits that padding leaves unused, so both decode to the same 64 bytes, yet only the
    // usual spelling is accepted. In signature63Bytes the base64 is valid but one byte short.
    const Case cases[] = {
        {"noVersion", "url=\"https://lirva.app/a\" length=\"1\" " + sig},
        {"versionWithSpace",
         "url=\"https://lirva.app/a\" length=\"1\" lirva:version=\"1 2\" " + sig},
        {"versionWithoutNamespace",
         "url=\"https://lirva.app/a\" length=\"1\" version=\"2.0\" " + sig},
        {"noUrl", "length=\"1\" lirva:version=\"2.0\" " + sig},
        {"relativeUrl", "url=\"/a.tar\" length=\"1\" lirva:version=\"2.0\" " + sig},
        {"fileUrl", "url=\"file:///etc/passwd\" length=\"1\" lirva:version=\"2.0\" " + sig},
        {"urlWithPassword",
         "url=\"https://me:pw@lirva.app/a\" length=\"1\" lirva:version=\"2.0\" " + sig},
        {"noLength", "url=\"https://lirva.app/a\" lirva:version=\"2.0\" " + sig},
        {"zeroLength", "url=\"https://lirva.app/a\" length=\"0\" lirva:version=\"2.0\" " + sig},
        {"negativeLength",
         "url=\"https://lirva.app/a\" length=\"-5\" lirva:version=\"2.0\" " + sig},
        {"hugeLength",
         "url=\"https://lirva.app/a\" length=\"99999999999999\" lirva:version=\"2.0\" " + sig},
        {"noSignature", "url=\"https://lirva.app/a\" length=\"1\" lirva:version=\"2.0\""},
        {"signatureBadBase64", "url=\"https://lirva.app/a\" length=\"1\" lirva:version=\"2.0\" "
                               "lirva:edSignature=\"not base64!\""},
        {"signature63Bytes", "url=\"https://lirva.app/a\" length=\"1\" lirva:version=\"2.0\" "
                             "lirva:edSignature=\"" +
                                 QByteArray(63, 'a').toBase64() + "\""},
        {"anotherSystem", goodEnclosure() + " lirva:os=\"windows\""},
        {"emptyVersionPart",
         "url=\"https://lirva.app/a\" length=\"1\" lirva:version=\"1..2\" " + sig},
        {"versionEndsInADot",
         "url=\"https://lirva.app/a\" length=\"1\" lirva:version=\"2.\" " + sig},
        {"signatureNotCanonical",
         "url=\"https://lirva.app/a\" length=\"1\" lirva:version=\"2.0\" lirva:edSignature=\"" +
             kAppcastSignature.chopped(3) + "R==\""},
    };
    // A good item follows the bad one, so this also proves that reading goes on after a skip.
    for (const Case &c : cases) {
        const AppcastFeed feed =
            parseAppcastFeed(appcastOf(appcastItem(c.attributes) + appcastItem(goodEnclosure())));
        EXPECT_EQ(feed.skippedItems, 1) << c.name;
        EXPECT_EQ(feed.skipReasons.size(), 1) << c.name;
        ASSERT_EQ(feed.items.size(), 1u) << c.name;
        EXPECT_EQ(feed.items.front().version, QStringLiteral("1.5.0")) << c.name;
    }
    // Both packages would be usable alone, but an item with two is ambiguous: neither is taken,
    // and it counts as one skipped item.
    const AppcastFeed twoPackages =
        parseAppcastFeed(appcastOf("<item><enclosure " + goodEnclosure() + "/><enclosure " +
                                   goodEnclosure("1.6") + "/></item>"));
    EXPECT_TRUE(twoPackages.items.empty());
    EXPECT_EQ(twoPackages.skippedItems, 1);
}

TEST(AppcastFeed, SaysWhyAnItemWithAnUnreadableVersionIsLeftOut) {
    const AppcastFeed feed = parseAppcastFeed(
        appcastOf(appcastItem(goodEnclosure("1.5.0")) + appcastItem(goodEnclosure("1..2"))));
    ASSERT_EQ(feed.items.size(), 1u);
    // Items are numbered from 1 in feed order, with accepted ones counted too, so the second is
    // "item 2".
    EXPECT_EQ(feed.skipReasons,
              QStringList{QStringLiteral("item 2: its version \"1..2\" cannot be read")});
}

// Whatever order the feed lists its items in, the same one is offered: "1u"
// comes after every number, "1.2" and "1.2.0" are the same version.
TEST(AppcastFeed, EveryOrderOfTheItemsOffersTheSameOne) {
    // The items are built by hand, without the parser. That lets "1..2" reach newestUpdate, which
    // has to pass over it by itself.
    struct Case {
        const char *name;
        std::vector<QByteArray> versions;
        QString current;
        QString offered;
    };
    // Equal versions need a fixed choice too: "1.2", "1.2.0" and "01.2" tie, yet "1.2.0" must be
    // offered whichever comes first. Likewise "10.0.0" is offered over "10".
    const Case cases[] = {
        {"numberAndText", {"10", "9", "1u"}, QStringLiteral("1.0"), QStringLiteral("1u")},
        {"numbersOnly",
         {"10", "9", "2.5", "10.0.0"},
         QStringLiteral("1.0"),
         QStringLiteral("10.0.0")},
        {"equivalentSpellings",
         {"1.2", "1.2.0", "01.2", "1.1"},
         QStringLiteral("1.0"),
         QStringLiteral("1.2.0")},
        {"withUnreadable", {"9", "1..2", "8"}, QStringLiteral("1.0"), QStringLiteral("9")},
    };
    for (const Case &c : cases) {
        std::vector<std::size_t> order(c.versions.size());
        // next_permutation visits every order only when it starts from the sorted one, hence the
        // indices 0, 1, 2 and so on. Three versions give 6 orders and four give 24; the do-while
        // includes the starting order.
        std::iota(order.begin(), order.end(), 0);
        int permutations = 0;
        do {
            AppcastFeed feed;
            for (const std::size_t index : order) {
                const QByteArray version = c.versions[index];
                AppcastItem item;
                item.title = QStringLiteral("Lirva");
                item.version = QString::fromLatin1(version);
                item.displayVersion = item.version;
                item.packageUrl = QUrl(QStringLiteral("https://lirva.app/d/") + item.version);
                item.length = 2048;
                item.signature = QByteArray(64, '\x11');
                feed.items.push_back(item);
            }
            const auto offered = newestUpdate(feed, c.current);
            ASSERT_TRUE(offered.has_value()) << c.name;
            EXPECT_EQ(offered->version, c.offered) << c.name << " permutation " << permutations;
            ++permutations;
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// Faults of the feed as a whole throw, unlike a bad item, which is skipped. An update is not
// picked from the readable part of a damaged feed.
TEST(AppcastFeed, RefusesFeedsThatCannotBeRead) {
    struct Case {
        const char *name;
        QByteArray xml;
    };
    // For truncated, cutting 12 characters removes "</rss>" and half of "</channel>", leaving
    // "</ch". For documentType, mid(21) drops the builder's own XML declaration, since the case
    // brings one before its DOCTYPE. For tooLarge, 1 MiB of spaces plus the surrounding tags goes
    // over 1 MiB.
    const Case cases[] = {
        {"empty", ""},
        {"notXml", "{\"version\": \"2.0\"}"},
        {"truncated", appcastOf(appcastItem(goodEnclosure())).chopped(12)},
        {"notRss", "<feed><channel/></feed>"},
        {"noChannel", "<rss version=\"2.0\"></rss>"},
        {"unknownEntity", appcastOf(appcastItem(goodEnclosure(), "&boom;"))},
        {"documentType", "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">]>" +
                             appcastOf(appcastItem(goodEnclosure(), "&a;")).mid(21)},
        {"trailingGarbage", appcastOf(appcastItem(goodEnclosure())) + "<rss>"},
        {"tooLarge", appcastOf(QByteArray(1024 * 1024, ' '))},
    };
    for (const Case &c : cases) {
        EXPECT_THROW(static_cast<void>(parseAppcastFeed(c.xml)), AppcastFeedError) << c.name;
    }
}

TEST(AppcastFeed, OffersOnlyTheNewestNewerVersion) {
    // Parts compare as numbers: 1.10.0 is above 1.9.2, although it would sort below it as text.
    // The newest item stands neither first nor last, so picking by position would fail.
    const AppcastFeed feed = parseAppcastFeed(
        appcastOf(appcastItem(goodEnclosure("1.4.0")) + appcastItem(goodEnclosure("1.10.0")) +
                  appcastItem(goodEnclosure("1.9.2")) + appcastItem(goodEnclosure("1.3"))));
    struct Case {
        const char *current;
        const char *offered; // empty: nothing
    };
    // "1.10" equals "1.10.0", so nothing is offered, and from "2.0" no older version is offered
    // either.
    const Case cases[] = {{"1.4.0", "1.10.0"}, {"1.9.9", "1.10.0"}, {"1.10.0", ""},
                          {"1.10", ""},        {"2.0", ""},         {"1.2", "1.10.0"}};
    for (const Case &c : cases) {
        const auto offered = newestUpdate(feed, QString::fromLatin1(c.current));
        // The two branches stay apart because offered->version may be read only when there is an
        // offer.
        if (*c.offered == '\0') {
            EXPECT_FALSE(offered.has_value()) << c.current;
        } else {
            ASSERT_TRUE(offered.has_value()) << c.current;
            EXPECT_EQ(offered->version, QString::fromLatin1(c.offered)) << c.current;
        }
    }
}

} // namespace
} // namespace lirva::host::update
