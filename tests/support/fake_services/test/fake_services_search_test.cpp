/*
 * Calls the fakes' search function directly, with no server or network between, and checks its
 * paging and its two kinds of empty outcome. Each test builds the merged catalogue from the
 * resource files and passes it in with a query made by the helper below.
 */
#include "tests/support/fake_services/fake_search.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace lirva::test {
namespace {

using Json = nlohmann::ordered_json;

// The merged catalogue the program answers from: the base fixture with the
// search page's entries appended.
Json searchTestCatalog() {
    Json catalog = Json::object();
    for (const char *name :
         {":/fake_services/music_catalog.json", ":/fake_services/catalog/search.json"}) {
        QFile file(QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const Json part = Json::parse(file.readAll().toStdString());
        for (const auto &[key, value] : part.items()) {
            // Lists under the same key are joined, later files last; a key that is new or not a
            // list is set or replaced.
            if (value.is_array() && catalog.contains(key)) {
                catalog[key].insert(catalog[key].end(), value.begin(), value.end());
            } else {
                catalog[key] = value;
            }
        }
    }
    return catalog;
}

// The limit is fixed at 24, so the second page starts at offset 24.
QUrlQuery searchTestQuery(const char *term, const char *types, int offset) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("term"), QString::fromUtf8(term));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("24"));
    query.addQueryItem(QStringLiteral("types"), QString::fromLatin1(types));
    query.addQueryItem(QStringLiteral("offset"), QString::number(offset));
    return query;
}

TEST(FakeSearch, PagesEachKindWithNextLinksUntilTheEnd) {
    const Json catalog = searchTestCatalog();
    const auto first =
        fakeSearch(catalog, QStringLiteral("us"), searchTestQuery("tide", "artists", 0));
    ASSERT_TRUE(first);
    const Json &artists = (*first)["results"]["artists"];
    EXPECT_EQ(artists["data"].size(), 24U);
    EXPECT_NE(artists["next"].get<std::string>().find("offset=24"), std::string::npos);
    EXPECT_FALSE((*first)["results"].contains("songs"));
    const auto second =
        fakeSearch(catalog, QStringLiteral("us"), searchTestQuery("tide", "artists", 24));
    ASSERT_TRUE(second);
    // There are 31 matches: 24 fill the first page and 7 remain, so no next link follows.
    EXPECT_EQ((*second)["results"]["artists"]["data"].size(), 7U);
    EXPECT_FALSE((*second)["results"]["artists"].contains("next"));
}

TEST(FakeSearch, NoMatchLeavesTheKindOutAndFailAnswersNothing) {
    const Json catalog = searchTestCatalog();
    const auto none =
        fakeSearch(catalog, QStringLiteral("us"), searchTestQuery("qqqq", "songs", 0));
    // A search without matches still gives an answer, with empty results, whereas the term "fail"
    // gives no answer at all.
    ASSERT_TRUE(none);
    EXPECT_TRUE((*none)["results"].empty());
    EXPECT_FALSE(fakeSearch(catalog, QStringLiteral("us"), searchTestQuery("fail", "songs", 0)));
}

} // namespace
} // namespace lirva::test
