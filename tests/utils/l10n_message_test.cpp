#include "utils/base_exception.h"
#include "utils/l10n_message.h"
#include "utils/l10n_resolver.h"

#include "tests/utils/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::utils {
namespace {

// A catalogue that knows one key and, like the real one, answers the key
// itself for anything else.
class FakeCatalogue final : public L10NResolver {
public:
    QString message(const QString &key, const QVariantList &args,
                    const QString &locale) const override {
        ++calls;
        lastArgs = args;
        lastLocale = locale;
        if (key == QStringLiteral("broken")) {
            throw std::runtime_error("catalogue failure");
        }
        if (key == QStringLiteral("blank")) {
            return {};
        }
        if (key == QStringLiteral("greeting")) {
            return QStringLiteral("Hello, %1").arg(args.value(0).toString());
        }
        return key;
    }

    mutable int calls = 0;
    mutable QVariantList lastArgs;
    mutable QString lastLocale;
};

class L10NMessageTest : public testing::Test {
protected:
    void SetUp() override { L10NResolver::install(catalogue_); }
    void TearDown() override { L10NResolver::install(nullptr); }

    std::shared_ptr<FakeCatalogue> catalogue_ = std::make_shared<FakeCatalogue>();
};

TEST_F(L10NMessageTest, DefaultTextWithoutKeyNeverAsksTheCatalogue) {
    const L10NMessage message(QStringLiteral("Plain"));
    EXPECT_TRUE(message.l10NKey().isEmpty());
    EXPECT_EQ(message.value(), QStringLiteral("Plain"));
    EXPECT_EQ(catalogue_->calls, 0);
}

TEST_F(L10NMessageTest, KnownKeyWinsOverTheDefault) {
    const L10NMessage message(QStringLiteral("Hi"), QStringLiteral("greeting"), false,
                              {QStringLiteral("Ann")});
    EXPECT_EQ(message.value(), QStringLiteral("Hello, Ann"));
    EXPECT_EQ(message.value(QVariantList{QStringLiteral("Bob")}, QStringLiteral("de")),
              QStringLiteral("Hello, Bob"));
    EXPECT_EQ(catalogue_->lastLocale, QStringLiteral("de"));
    const L10NMessage defaultOnly(QStringLiteral("Hi"), QStringLiteral("greeting"), true);
    EXPECT_EQ(defaultOnly.value(), QStringLiteral("Hi"));
}

TEST_F(L10NMessageTest, MissingKeyFallsBackToLocalizedDefaultThenDefault) {
    const L10NMessage message(QStringLiteral("Fallback"), QStringLiteral("required_error"));
    EXPECT_EQ(message.value(), QStringLiteral("Fallback"));
    EXPECT_EQ(message.value(std::nullopt, {}, QStringLiteral("Localised")),
              QStringLiteral("Localised"));
}

TEST_F(L10NMessageTest, EmptyOrFailingCatalogueIsLoggedAndFallsBack) {
    const test::LogCapture logs;
    EXPECT_EQ(L10NMessage(QStringLiteral("D1"), QStringLiteral("blank")).value(),
              QStringLiteral("D1"));
    EXPECT_EQ(L10NMessage(QStringLiteral("D2"), QStringLiteral("broken")).value(),
              QStringLiteral("D2"));
    const auto entries = logs.entriesOf(QStringLiteral("L10NMessage"));
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].record.message, QStringLiteral("[Error] Key ***blank*** does not exist"));
    EXPECT_EQ(entries[1].record.message,
              QStringLiteral("[Error] Error on getting localized key-value for key ***broken***. "
                             "Add key to Localizely."));
    EXPECT_TRUE(entries[1].record.errorText.contains(
        QStringLiteral("localizely_key_not_found_exception(broken)")));
}

TEST_F(L10NMessageTest, NoCatalogueYetMeansDefaults) {
    L10NResolver::install(nullptr);
    EXPECT_EQ(L10NMessage(QStringLiteral("Early"), QStringLiteral("greeting")).value(),
              QStringLiteral("Early"));
}

TEST(L10NMessageBuildTest, DefaultOnlyProducerThatThrowsGivesEmptyText) {
    const L10NMessage message =
        L10NMessage::defaultOnly([]() -> QString { throw LocalizationNotInitialized(); });
    EXPECT_TRUE(message.useDefault());
    EXPECT_EQ(message.value(), QString());
}

TEST(L10NMessageBuildTest, FromMapsAndToMap) {
    const L10NMessage message =
        L10NMessage::fromMaps(Json("Unknown error"), Json::parse(R"({"key": "unknown_error"})"));
    EXPECT_EQ(message.l10NKey(), QStringLiteral("unknown_error"));
    EXPECT_EQ(message.defaultValue(), QStringLiteral("Unknown error"));
    EXPECT_FALSE(message.useDefault());
    EXPECT_EQ(
        message.toMap(),
        Json::parse(
            R"({"l10NKey": "unknown_error", "defaultValue": "Unknown error", "useDefault": false})"));

    const L10NMessage empty = L10NMessage::fromMaps(Json(), Json());
    EXPECT_TRUE(empty.l10NKey().isEmpty());
    EXPECT_TRUE(empty.defaultValue().isEmpty());
    EXPECT_EQ(
        message.toString(),
        QStringLiteral(
            "L10NMessage(l10NKey: unknown_error, defaultValue: Unknown error, useDefault: false)"));
}

TEST(BaseExceptionTest, FamilyMessagesAndTextForm) {
    const UnknownException unknown;
    EXPECT_EQ(unknown.message().value(), QStringLiteral("Unknown error"));
    EXPECT_TRUE(unknown.message().useDefault());
    EXPECT_EQ(unknown.toString(), unknown.message().toString() + QStringLiteral(" null null"));

    const MainDIConfiguratorNotRegisteredException configurator;
    EXPECT_EQ(
        configurator.underlinedErrorText(),
        QStringLiteral("DIConfigurator is not registered. Use MainDIConfigurator.initCritical"));

    const BaseException wrapped(L10NMessage(QStringLiteral("Saving failed")),
                                std::make_exception_ptr(std::runtime_error("disk full")),
                                QStringLiteral("#0"));
    EXPECT_EQ(QString::fromUtf8(wrapped.what()), wrapped.toString());
    EXPECT_TRUE(wrapped.toString().endsWith(QStringLiteral(" disk full #0")));
}

TEST(BaseExceptionTest, UserMessageOfAnyError) {
    const auto own = std::make_exception_ptr(BaseException(L10NMessage(QStringLiteral("Own"))));
    const auto foreign = std::make_exception_ptr(std::runtime_error("raw"));
    EXPECT_EQ(BaseException::userMessageOf(own).value(), QStringLiteral("Own"));
    EXPECT_EQ(BaseException::userMessageOf(foreign).value(), QStringLiteral("Unknown error"));
    EXPECT_THROW(throw WrongColorHexFormatException(), UnknownException);
}

} // namespace
} // namespace lirva::utils
