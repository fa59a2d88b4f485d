// Deferred messages resolved through the catalogue.
#include "app/l10n/catalogue_l10n_resolver.h"
#include "app/l10n/custom_localization.h"
#include "test_tables.h"
#include "utils/l10n_message.h"

#include <gtest/gtest.h>

namespace lirva::app::l10n {
namespace {

// Exercises the path from a deferred L10NMessage to a translated text. The fixture registers this
// small Russian table, builds a catalogue over it and installs that catalogue as the static
// L10NResolver; the tests then load a locale to make it current and call value(), which falls back
// to the message's own default when the catalogue yields nothing. Because the resolver is shared
// static state, it is set back to null after use. In the array templates a string is literal text
// and a number is the index of an argument.
const QByteArray kRussianTable = R"({
  "localeName": "ru",
  "messages": {
    "unknown_error": "Упс! Что-то пошло не так.",
    "shareJoinError": ["Сбой подключения: ", 0],
    "stationHistoryTrackCount": {"one": [0, " трек"], "few": [0, " трека"], "many": [0, " треков"], "other": [0, " трека"]}
  }
})";

class CatalogueL10NResolverTest : public ::testing::Test {
protected:
    CatalogueL10NResolverTest()
        : catalogue_(tables_.add(QStringLiteral("ru"), kRussianTable).source()) {
        CatalogueL10NResolver::install(catalogue_);
    }
    // The destructor body runs before the members are destroyed, so the resolver is cleared while
    // catalogue_ still exists and no later test can reach a dead one.
    ~CatalogueL10NResolverTest() override { utils::L10NResolver::install(nullptr); }

    // Must stay declared before catalogue_: members are initialised in declaration order, and the
    // catalogue's initialiser calls add() on this object.
    test::FakeTables tables_;
    MessageCatalogue catalogue_;
};

TEST_F(CatalogueL10NResolverTest, KeyOfTheCurrentTable) {
    (void)CustomLocalization::load(LocaleId("ru"), catalogue_);
    const utils::L10NMessage message(QStringLiteral("Unknown error"),
                                     QStringLiteral("unknown_error"));
    EXPECT_EQ(message.value(), u"Упс! Что-то пошло не так.");
}

TEST_F(CatalogueL10NResolverTest, KeyTheCurrentTableLacksShowsTheDefault) {
    (void)CustomLocalization::load(LocaleId("ru"), catalogue_);
    const utils::L10NMessage message(QStringLiteral("Server said no"), QStringLiteral("errorHttp"));
    EXPECT_EQ(message.value(), u"Server said no");
    const utils::L10NMessage unknown(QStringLiteral("Bad value"), QStringLiteral("required_error"));
    EXPECT_EQ(unknown.value(), u"Bad value");
}

TEST_F(CatalogueL10NResolverTest, ArgumentsAndExplicitLocale) {
    (void)CustomLocalization::load(LocaleId("en"), catalogue_);
    // Makes the Russian table available for lookup by explicit locale while English stays current,
    // which the last expectation of this test confirms.
    catalogue_.initializeMessages(QStringLiteral("ru"));
    const utils::L10NMessage join(QStringLiteral("fallback"), QStringLiteral("shareJoinError"),
                                  false, {QStringLiteral("timeout")});
    EXPECT_EQ(join.value(), u"Connection failed: timeout");
    // The regional name ru_RU reaches the table registered as plain ru.
    EXPECT_EQ(join.value(std::nullopt, QStringLiteral("ru_RU")), u"Сбой подключения: timeout");
    const utils::L10NMessage tracks(QStringLiteral("fallback"),
                                    QStringLiteral("stationHistoryTrackCount"), false, {22});
    // 22 ends in 2 and is not in 12 to 14, so Russian takes the "few" form: argument 0 followed by
    // " трека", not the " треков" of "many".
    EXPECT_EQ(tracks.value(std::nullopt, QStringLiteral("ru")), u"22 трека");
    EXPECT_EQ(tracks.value(), u"22 tracks");
}

TEST_F(CatalogueL10NResolverTest, UnusableArgumentsFallBackToTheDefault) {
    (void)CustomLocalization::load(LocaleId("ru"), catalogue_);
    // The template refers to argument 0 but none is given, so the whole default is shown, not the
    // bare prefix "Сбой подключения: ".
    const utils::L10NMessage missing(QStringLiteral("fallback"), QStringLiteral("shareJoinError"));
    EXPECT_EQ(missing.value(), u"fallback");
    // A plural form is chosen by a numeric count. The text "many" is not a count, even though it
    // equals a form name in the table.
    const utils::L10NMessage notANumber(QStringLiteral("fallback"),
                                        QStringLiteral("stationHistoryTrackCount"), false,
                                        {QStringLiteral("many")});
    EXPECT_EQ(notANumber.value(), u"fallback");
}

TEST_F(CatalogueL10NResolverTest, DefaultOnlyNeverAsks) {
    (void)CustomLocalization::load(LocaleId("ru"), catalogue_);
    // The key exists in the loaded table, so getting "Plain" shows that the true flag bypasses the
    // lookup.
    const utils::L10NMessage message(QStringLiteral("Plain"), QStringLiteral("unknown_error"),
                                     true);
    EXPECT_EQ(message.value(), u"Plain");
}

// The application's catalogue reads the compiled-in tables and becomes the
// resolver of deferred messages on its first load.
TEST(SharedCatalogueTest, FirstLoadInstallsTheResolver) {
    // Starts from null so that the resolver found after load() can only come from that call, which
    // passes no catalogue of its own.
    utils::L10NResolver::install(nullptr);
    const auto texts = CustomLocalization::load(LocaleId("en", {}, "GB"));
    EXPECT_EQ(texts.unknown_error(), u"Oops! Something went wrong.");
    ASSERT_NE(utils::L10NResolver::current(), nullptr);
    const utils::L10NMessage message(QStringLiteral("Unknown error"),
                                     QStringLiteral("unknown_error"));
    EXPECT_EQ(message.value(), u"Oops! Something went wrong.");
    utils::L10NResolver::install(nullptr);
}

// Plural selection depends on counts arriving as JSON numbers, not as text; an invalid QVariant
// maps to JSON null.
TEST(MessageArgumentTest, KeepsNumbersAsNumbers) {
    EXPECT_EQ(messageArgument(QVariant(5)), nlohmann::ordered_json(5));
    EXPECT_EQ(messageArgument(QVariant(2.5)), nlohmann::ordered_json(2.5));
    EXPECT_EQ(messageArgument(QVariant(QStringLiteral("x"))), nlohmann::ordered_json("x"));
    EXPECT_TRUE(messageArgument(QVariant()).is_null());
}

} // namespace
} // namespace lirva::app::l10n
