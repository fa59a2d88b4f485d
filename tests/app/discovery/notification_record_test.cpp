/*
 * These tests pin how notification entries are ordered, filtered by tab and query, and turned into
 * a tap target and an artwork URL. Each test builds PushUpdate records with notificationRecord
 * and, except in the comparator test, which compares the records directly, passes them through
 * NotificationEntry::from before calling the function under test. Results of filterNotifications
 * are checked either as a list of ids, which shows both selection and order, or by size alone. The
 * parameterised suites hold one row per rule, so a new rule usually means a new row.
 */
#include "api/models/push_update.h"
#include "app/discovery/notification_record.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lirva::app::discovery {
namespace {

using api::models::ContentTypeResource;
using api::models::PushUpdate;
using api::models::Timestamp;

// The defaults give an Album record without content, so a test spells out only what it is about.
// Album is also the kind that tab 1 lists, which the query tests below rely on.
PushUpdate notificationRecord(const char *id, std::optional<const char *> at,
                              ContentTypeResource type = ContentTypeResource::Album,
                              std::optional<QString> content = std::nullopt) {
    PushUpdate record;
    record.id = QString::fromLatin1(id);
    if (at) {
        // With std::nullopt this step is skipped and updateAt keeps its default, which is how the
        // tests get undated records.
        record.updateAt = Timestamp::parseIso(std::string_view(*at));
    }
    record.contentType = type;
    record.contentValue = std::move(content);
    return record;
}

QStringList notificationIds(const std::vector<const NotificationEntry *> &entries) {
    QStringList ids;
    for (const NotificationEntry *entry : entries) {
        // A missing id becomes an empty string instead of being dropped, so the list keeps one
        // item per entry and a comparison still sees it.
        ids.push_back(entry->id.value_or(QString()));
    }
    return ids;
}

// The input order is mixed on purpose. "micro" comes last in the input and is one microsecond
// later than "same-1" and "same-2", so it must move ahead of both, while those two, equal in time,
// keep their input order. The two undated records also keep theirs, at the end.
TEST(NotificationOrder, NewestFirstUndatedLastEqualTimesInBackendOrder) {
    std::vector<NotificationEntry> entries;
    for (const PushUpdate &record : {notificationRecord("undated-a", std::nullopt),
                                     notificationRecord("old", "2026-12-01T10:00:00Z"),
                                     notificationRecord("same-1", "2026-12-10T10:00:00Z"),
                                     notificationRecord("undated-b", std::nullopt),
                                     notificationRecord("new", "2026-12-16T10:00:00Z"),
                                     notificationRecord("same-2", "2026-12-10T10:00:00Z"),
                                     notificationRecord("micro", "2026-12-10T10:00:00.000001Z")}) {
        entries.push_back(NotificationEntry::from(record));
    }
    // Tab -1 and a null query filter nothing out, so all seven ids must come back and only their
    // order is in question.
    EXPECT_EQ(notificationIds(filterNotifications(entries, -1, QString())),
              (QStringList{"new", "micro", "same-1", "same-2", "old", "undated-a", "undated-b"}));
}

// The comparator must be a strict weak ordering for any pair and triple of
// records, or a sort with it is undefined.
TEST(NotificationOrder, ComparatorIsAStrictWeakOrdering) {
    // The set covers the edge cases: two undated records (a, f), two with equal times (b, c), one
    // at exactly zero seconds since 1970 (d) and one a second before that (e). Treating a missing
    // date as time zero would make a equal to d and put e behind a.
    const std::vector<PushUpdate> records{notificationRecord("a", std::nullopt),
                                          notificationRecord("b", "2026-12-01T10:00:00Z"),
                                          notificationRecord("c", "2026-12-01T10:00:00Z"),
                                          notificationRecord("d", "1970-01-01T00:00:00Z"),
                                          notificationRecord("e", "1969-12-31T23:59:59Z"),
                                          notificationRecord("f", std::nullopt)};
    const auto less = [](const PushUpdate &a, const PushUpdate &b) {
        return notificationNewerFirst(a, b);
    };
    // Two records are equivalent when neither sorts before the other, which is how a sort sees a
    // tie.
    const auto equivalent = [&less](const PushUpdate &a, const PushUpdate &b) {
        return !less(a, b) && !less(b, a);
    };
    // The loops also pair each record with itself and run through all 216 ordered triples. They
    // check in turn that no record precedes itself, that two records never precede each other, and
    // that order and ties both carry over from a to c.
    for (const PushUpdate &a : records) {
        EXPECT_FALSE(less(a, a));
        for (const PushUpdate &b : records) {
            EXPECT_FALSE(less(a, b) && less(b, a));
            for (const PushUpdate &c : records) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c));
                }
                // Ties must chain too. If a missing date tied with every date, b would tie with a
                // and a with d, yet b is newer than d and would sort before it.
                if (equivalent(a, b) && equivalent(b, c)) {
                    EXPECT_TRUE(equivalent(a, c));
                }
            }
        }
    }
    // A dated record before 1970 still comes before an undated one.
    EXPECT_TRUE(less(records[4], records[0]));
}

// The name becomes part of the test's name, so it must be unique within the suite and use only
// letters, digits and underscores. The ids are in the order the list must have.
struct TabCase {
    const char *name;
    int tab;
    QStringList ids;
};

class NotificationTabs : public ::testing::TestWithParam<TabCase> {};

TEST_P(NotificationTabs, ListsTheTabsKindOnly) {
    std::vector<NotificationEntry> entries;
    int day = 10;
    for (const auto &[id, type] : std::vector<std::pair<const char *, ContentTypeResource>>{
             {"playlist", ContentTypeResource::PlaylistRecom},
             {"album", ContentTypeResource::Album},
             {"artist", ContentTypeResource::ArtistRecom},
             {"song", ContentTypeResource::Song},
             {"none", ContentTypeResource::None},
             {"artist-kind", ContentTypeResource::Artist}}) {
        const std::string at = "2026-12-" + std::to_string(day--) + "T10:00:00Z";
        entries.push_back(NotificationEntry::from(notificationRecord(id, at.c_str(), type)));
    }
    EXPECT_EQ(notificationIds(filterNotifications(entries, GetParam().tab, QString())),
              GetParam().ids);
    // The count is taken without a query and must agree with the length of the unsearched list for
    // the same tab.
    EXPECT_EQ(notificationCount(entries, GetParam().tab), GetParam().ids.size());
}

// Tab 2 takes ArtistRecom but not Artist, so "artist-kind" shows only outside the three tabs. A
// tab number past the last one, here 3, keeps all six kinds, None included.
INSTANTIATE_TEST_SUITE_P(
    Tabs, NotificationTabs,
    ::testing::Values(
        TabCase{"playlists", 0, {"playlist"}}, TabCase{"albums", 1, {"album"}},
        TabCase{"artists", 2, {"artist"}},
        TabCase{"outside", 3, {"playlist", "album", "artist", "song", "none", "artist-kind"}}),
    [](const ::testing::TestParamInfo<TabCase> &info) { return info.param.name; });

// The dataMessage value is itself JSON written inside a string, hence the escaped quotes, so its
// fields are reached only by parsing a second time. The artwork URL stands only in that inner
// object, and year is a number, not a string.
const QString kNotificationAlbum = QStringLiteral(
    R"({"data": {"albumId": "800100003", "storeFront": "us", "year": 2026,
        "dataMessage": "{\"ArtworkUrl\": \"https://art.example/{w}x{h}.png\", \"Name\": \"Mira Solenne\"}"},
        "notification": {"title": "New single", "body": "Glass Season is out"}})");

struct QueryCase {
    const char *name;
    QString query;
    bool matches;
};

class NotificationQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(NotificationQuery, MatchesAnyTextOfTheMessage) {
    const NotificationEntry entry = NotificationEntry::from(notificationRecord(
        "q", "2026-12-10T10:00:00Z", ContentTypeResource::Album, kNotificationAlbum));
    // The list made from {entry} lives only until the end of this statement, so the size is read
    // at once and no returned pointer is kept. Tab 1 accepts the Album entry, which leaves the
    // query to decide.
    EXPECT_EQ(filterNotifications({entry}, 1, GetParam().query).size(),
              GetParam().matches ? 1u : 0u);
}

// The query is trimmed and compared without regard to case: "  NEW sing " becomes "new sing",
// found in "New single", while the untrimmed trailing space would prevent a match. Spaces alone
// trim to an empty query, which keeps the entry. Numbers match by their digits, and values inside
// the nested dataMessage count as well.
INSTANTIATE_TEST_SUITE_P(
    Queries, NotificationQuery,
    ::testing::Values(QueryCase{"title_any_case", QStringLiteral("  NEW sing "), true},
                      QueryCase{"body", QStringLiteral("glass season"), true},
                      QueryCase{"data_value", QStringLiteral("800100003"), true},
                      QueryCase{"data_number", QStringLiteral("2026"), true},
                      QueryCase{"data_message_value", QStringLiteral("mira"), true},
                      QueryCase{"only_spaces_keeps_all", QStringLiteral("   "), true},
                      QueryCase{"nowhere", QStringLiteral("orchard"), false}),
    [](const ::testing::TestParamInfo<QueryCase> &info) { return info.param.name; });

// The parameterised tests run under Queries/NotificationQuery, so this plain test can share the
// suite name. A record without content must still be listed, but it has no text to find, nothing
// to open and no artwork.
TEST(NotificationQuery, WithoutAMessageMatchesOnlyTheEmptyQuery) {
    const std::vector<NotificationEntry> entries{NotificationEntry::from(
        notificationRecord("q", "2026-12-10T10:00:00Z", ContentTypeResource::Album))};
    const NotificationEntry &entry = entries.front();
    EXPECT_EQ(filterNotifications(entries, 1, QString()).size(), 1u);
    EXPECT_TRUE(filterNotifications(entries, 1, QStringLiteral("a")).empty());
    EXPECT_EQ(notificationTarget(entry).kind, NotificationTarget::Kind::nothing);
    EXPECT_FALSE(notificationArtwork(entry).has_value());
}

struct LinkCase {
    const char *name;
    ContentTypeResource type;
    QString content;
    NotificationTarget expected;
};

class NotificationLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(NotificationLinks, TapOpensWhatTheRecordNames) {
    const NotificationEntry entry = NotificationEntry::from(
        notificationRecord("l", "2026-12-10T10:00:00Z", GetParam().type, GetParam().content));
    EXPECT_EQ(notificationTarget(entry), GetParam().expected);
}

// A link target carries only the URL; its id stays empty and its storefront unset.
NotificationTarget notificationLink(const char *url) {
    return {NotificationTarget::Kind::link, QUrl(QString::fromLatin1(url)), {}, std::nullopt};
}

// The defaults describe a target with neither id nor storefront, as for nothing and invalidLink.
// The empty id made from "" equals a default QString, since Qt compares null and empty strings as
// equal.
NotificationTarget notificationKind(NotificationTarget::Kind kind, const char *id = "",
                                    std::optional<QString> store = std::nullopt) {
    return {kind, {}, QString::fromLatin1(id), std::move(store)};
}

// A link field is looked at first, whatever the record's kind. If it is present but unusable, even
// empty, the result is invalidLink, and albumId "1" is not used instead. Without a link, albumId
// counts only for Album and may be a JSON number: 800100003 gives the id "800100003". ArtistRecom
// takes its Id from the nested dataMessage. Malformed JSON at either level gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Links, NotificationLinks,
    ::testing::Values(
        LinkCase{"link_of_any_kind", ContentTypeResource::Song,
                 R"({"data": {"link": "lirvaapp://album?id=800100001"}})",
                 notificationLink("lirvaapp://album?id=800100001")},
        LinkCase{"link_wins_over_album_id", ContentTypeResource::Album,
                 R"({"data": {"link": "https://lirva.app/playlist/us/pl.x", "albumId": "1"}})",
                 notificationLink("https://lirva.app/playlist/us/pl.x")},
        LinkCase{"text_that_is_no_link", ContentTypeResource::Album,
                 R"({"data": {"link": "not a link", "albumId": "1"}})",
                 notificationKind(NotificationTarget::Kind::invalidLink)},
        LinkCase{"empty_link", ContentTypeResource::PlaylistRecom, R"({"data": {"link": ""}})",
                 notificationKind(NotificationTarget::Kind::invalidLink)},
        LinkCase{"broken_scheme", ContentTypeResource::PlaylistRecom,
                 R"({"data": {"link": "ht tp://x y"}})",
                 notificationKind(NotificationTarget::Kind::invalidLink)},
        LinkCase{
            "album_with_storefront", ContentTypeResource::Album,
            R"({"data": {"albumId": "800100003", "storeFront": "de"}})",
            notificationKind(NotificationTarget::Kind::album, "800100003", QStringLiteral("de"))},
        LinkCase{"album_without_storefront", ContentTypeResource::Album,
                 R"({"data": {"albumId": 800100003}})",
                 notificationKind(NotificationTarget::Kind::album, "800100003")},
        LinkCase{"album_id_on_another_kind", ContentTypeResource::PlaylistRecom,
                 R"({"data": {"albumId": "800100003"}})",
                 notificationKind(NotificationTarget::Kind::nothing)},
        LinkCase{"artist_from_data_message", ContentTypeResource::ArtistRecom,
                 R"({"data": {"dataMessage": "{\"Id\": \"900100001\"}"}})",
                 notificationKind(NotificationTarget::Kind::artist, "900100001")},
        LinkCase{"artist_message_not_json", ContentTypeResource::ArtistRecom,
                 R"({"data": {"dataMessage": "{Id"}})",
                 notificationKind(NotificationTarget::Kind::nothing)},
        LinkCase{"content_not_json", ContentTypeResource::Album, R"({"data": )",
                 notificationKind(NotificationTarget::Kind::nothing)}),
    [](const ::testing::TestParamInfo<LinkCase> &info) { return info.param.name; });

// The {w}x{h} placeholders must come back unfilled, so the size is still open at this point.
TEST(NotificationMessage, ArtworkFallsBackToTheDataMessage) {
    const NotificationEntry entry = NotificationEntry::from(
        notificationRecord("a", std::nullopt, ContentTypeResource::Album, kNotificationAlbum));
    EXPECT_EQ(notificationArtwork(entry), QStringLiteral("https://art.example/{w}x{h}.png"));
    // This has to be an ASSERT, because the lines below dereference the message and must not run
    // when it is null.
    ASSERT_NE(entry.message, nullptr);
    EXPECT_EQ(entry.message->title, QStringLiteral("New single"));
    // A missing Name gives the empty default, so the test fails on the comparison.
    EXPECT_EQ(entry.message->dataMessage.value("Name", std::string()), "Mira Solenne");
}

} // namespace
} // namespace lirva::app::discovery
