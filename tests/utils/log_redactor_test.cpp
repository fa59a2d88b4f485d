#include "utils/log_redactor.h"
#include "utils/logger.h"
#include "utils/logger_di.h"

#include "tests/utils/log_capture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace lirva::utils {
namespace log_redactor_test {

struct LogRedactorCase {
    std::string name;
    QString input;
    QString expected;
};

void PrintTo(const LogRedactorCase &c, std::ostream *os) {
    *os << c.name;
}

class LogRedactorTest : public testing::TestWithParam<LogRedactorCase> {};

TEST_P(LogRedactorTest, MasksCredentials) {
    EXPECT_EQ(LogRedactor::redact(GetParam().input), GetParam().expected);
}

// A quoted value long enough to exhaust a backtracking matcher's stack.
QString longQuotedValueThenSecret() {
    return QStringLiteral(R"({"token": ")") + QString(22'000, QLatin1Char('a')) +
           QStringLiteral(R"(", "refresh_token": "r-1"})");
}

QString repeatedJwtPrefix() {
    return QStringLiteral("eyJ").repeated(100'000);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LogRedactorTest,
    testing::Values(
        LogRedactorCase{"BearerHeader", "Authorization: Bearer abc.DEF-123_x",
                        "Authorization: Bearer [REDACTED]"},
        LogRedactorCase{"BearerLowerCase", "header bearer Zm9vYmFy==", "header bearer [REDACTED]"},
        LogRedactorCase{"MusicUserTokenHeader",
                        "Music-User-Token: AkzR+9/xyz=", "Music-User-Token: [REDACTED]"},
        LogRedactorCase{"MusicUserTokenJson", R"({"Music-User-Token":"AkzR9xyz"})",
                        R"({"Music-User-Token":"[REDACTED]"})"},
        LogRedactorCase{"Jwt", "developer eyJhbGciOiJFUzI1NiJ9.eyJpc3MiOiJhYmMifQ.c2lnbmF0dXJl end",
                        "developer [REDACTED] end"},
        LogRedactorCase{"TokenField", R"({"token": "s3cr3t", "id": 5})",
                        R"({"token": "[REDACTED]", "id": 5})"},
        LogRedactorCase{"RefreshTokenField", R"({"refresh_token":"r-1","user":"ann"})",
                        R"({"refresh_token":"[REDACTED]","user":"ann"})"},
        LogRedactorCase{"CamelCaseToken", R"({"accessToken": "abc"})",
                        R"({"accessToken": "[REDACTED]"})"},
        LogRedactorCase{"CodeField", R"({"code": "oauth-code-1"})", R"({"code": "[REDACTED]"})"},
        LogRedactorCase{"QueryParameters", "https://x.test/cb?code=abc123&state=ok&token=t0k",
                        "https://x.test/cb?code=[REDACTED]&state=ok&token=[REDACTED]"},
        LogRedactorCase{"KeyValueText", "Token refreshed: token=abc, session=7",
                        "Token refreshed: token=[REDACTED], session=7"},
        LogRedactorCase{"EscapedQuoteInValue", R"({"token": "a\"b", "n": 1})",
                        R"({"token": "[REDACTED]", "n": 1})"},
        LogRedactorCase{"LookalikeKeysKept",
                        R"({"errorCode": 40015, "tokens_left": 3, "zipcode": "x"})",
                        R"({"errorCode": 40015, "tokens_left": 3, "zipcode": "x"})"},
        LogRedactorCase{"PlainTextKept",
                        "Shared playback host lease renewed: session=42, generation=3",
                        "Shared playback host lease renewed: session=42, generation=3"},
        // An empty value ends at its line: the next line's key is its own.
        LogRedactorCase{"EmptyBearerBeforeLineBreak",
                        "Authorization: Bearer \nMusic-User-Token: SECRET",
                        "Authorization: Bearer \nMusic-User-Token: [REDACTED]"},
        LogRedactorCase{"EmptyCodeBeforeLineBreak", "code=\nMusic-User-Token: S",
                        "code=\nMusic-User-Token: [REDACTED]"},
        LogRedactorCase{"EmptyTokenBeforeCrLf", "token= \r\nrefresh_token=S",
                        "token= \r\nrefresh_token=[REDACTED]"},
        LogRedactorCase{"BearerBeforeLineBreak", "header Bearer\nMusic-User-Token: S",
                        "header Bearer\nMusic-User-Token: [REDACTED]"},
        LogRedactorCase{"LongQuotedValueThenSecret", longQuotedValueThenSecret(),
                        R"({"token": "[REDACTED]", "refresh_token": "[REDACTED]"})"},
        LogRedactorCase{"UnterminatedQuotedValue", R"({"token": "abc)", R"({"token": "[REDACTED])"},
        LogRedactorCase{"UnterminatedValueMasksToTheEnd", "token='abc\nid=5", "token='[REDACTED]"},
        LogRedactorCase{"AuthorizationWithoutScheme", "Authorization: abc123",
                        "Authorization: [REDACTED]"},
        LogRedactorCase{"AuthorizationOtherScheme", "authorization=Token abc123&x=1",
                        "authorization=Token [REDACTED]&x=1"},
        LogRedactorCase{"AuthorizationJson", R"({"Authorization":"Bearer abc","n":1})",
                        R"({"Authorization":"[REDACTED]","n":1})"},
        LogRedactorCase{"BearerAsTokenValue", "access_token: Bearer abc",
                        "access_token: Bearer [REDACTED]"},
        LogRedactorCase{"HostLeaseId", R"({"connectionId":"c1","hostLeaseId":"lease-7","n":3})",
                        R"({"connectionId":"c1","hostLeaseId":"[REDACTED]","n":3})"},
        LogRedactorCase{"LeaseInALogLine",
                        "Shared host lease claimed: session=s1, connection=c1, lease=lease-7, n=3",
                        "Shared host lease claimed: session=s1, connection=c1, lease=[REDACTED], "
                        "n=3"},
        LogRedactorCase{"HostLeaseIdInALogLine", "resume accepted: connection=c1, hostLeaseId=l-9",
                        "resume accepted: connection=c1, hostLeaseId=[REDACTED]"},
        LogRedactorCase{"AlreadyMaskedKept", "token=[REDACTED]&state=ok",
                        "token=[REDACTED]&state=ok"},
        LogRedactorCase{"JwtPrefixWithoutPartsKept", repeatedJwtPrefix(), repeatedJwtPrefix()},
        // A quote left open at the end of its line is not closed by a quote
        // on a later line: that one opens the next line's value.
        LogRedactorCase{"QuoteOpenAtLineEndFailsClosed", "code='\npassword: 'hunter2'",
                        "code='[REDACTED]"},
        LogRedactorCase{"DoubleQuoteOpenAtLineEndFailsClosed",
                        "{\"token\": \"abc\n\"password\": \"hunter2\"}",
                        "{\"token\": \"[REDACTED]"},
        LogRedactorCase{"BackslashDoesNotEscapeALineBreak", "token=\"a\\\nx\" password=\"hunter2\"",
                        "token=\"[REDACTED]"},
        LogRedactorCase{"QuoteOpenAtCrLfFailsClosed", "code='\r\nsecret='hunter2'",
                        "code='[REDACTED]"},
        LogRedactorCase{"QuoteClosedOnItsLineKeepsTheNextLine", "token='a b'\nid=5",
                        "token='[REDACTED]'\nid=5"},
        // Redacting twice changes nothing.
        LogRedactorCase{"MaskedBearerHeaderKept", "Authorization: Bearer [REDACTED]",
                        "Authorization: Bearer [REDACTED]"},
        LogRedactorCase{"MaskedOtherSchemeKept", "authorization=Token [REDACTED]&x=1",
                        "authorization=Token [REDACTED]&x=1"},
        LogRedactorCase{"MaskedBearerTokenValueKept", "access_token: Bearer [REDACTED]",
                        "access_token: Bearer [REDACTED]"},
        LogRedactorCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<LogRedactorCase> &info) { return info.param.name; });

// Redaction is idempotent: what comes out of it goes through unchanged, so
// a text redacted at more than one stage reads the same as one redacted once.
TEST_P(LogRedactorTest, RedactingTheRedactedTextChangesNothing) {
    const QString once = LogRedactor::redact(GetParam().input);
    EXPECT_EQ(LogRedactor::redact(once), once);
}

// The same over every input the fuzz target keeps, read as the target reads
// them (the first byte picks a planted field; the rest is the text).
TEST(LogRedactorCorpusTest, RedactingTheRedactedTextChangesNothing) {
    const QDir corpus(qEnvironmentVariable("LIRVA_SOURCE_ROOT") +
                      QStringLiteral("/tests/fuzz/log_redactor/corpus"));
    const QStringList names = corpus.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty()) << corpus.path().toStdString();
    for (const QString &name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        for (const QString &text : {QString::fromUtf8(bytes), QString::fromUtf8(bytes.mid(1))}) {
            const QString once = LogRedactor::redact(text);
            EXPECT_EQ(LogRedactor::redact(once), once) << name.toStdString();
        }
    }
}

TEST(LogRedactorBoundTest, TextBeyondTheBoundIsMaskedWhole) {
    const QString atBound(1'048'576, QLatin1Char('a'));
    EXPECT_EQ(LogRedactor::redact(atBound), atBound);
    const QString beyond = QString(1'048'570, QLatin1Char('a')) + QStringLiteral(" t=abc");
    ASSERT_EQ(beyond.size(), 1'048'576);
    EXPECT_EQ(LogRedactor::redact(beyond + QLatin1Char('x')), QStringLiteral("[REDACTED]"));
}

TEST(LogRedactorBoundTest, RecordWithAFieldBeyondTheBoundIsMaskedWhole) {
    LogRecord record;
    record.call = LogCall::error;
    record.logger = QStringLiteral("serviceHttp");
    record.message = QStringLiteral("request failed");
    record.tag = QStringLiteral("HttpService");
    record.errorType = QStringLiteral("runtime_error");
    record.errorText = QStringLiteral("token=abc");
    record.stackTrace = QString(1'048'577, QLatin1Char('#'));
    LogRedactor::redact(record);
    const QString mask = QStringLiteral("[REDACTED]");
    EXPECT_EQ(record.message, mask);
    EXPECT_EQ(record.tag, mask);
    EXPECT_EQ(record.errorType, mask);
    EXPECT_EQ(record.errorText, mask);
    EXPECT_EQ(record.stackTrace, mask);
    EXPECT_EQ(record.logger, QStringLiteral("serviceHttp"));
    EXPECT_EQ(record.call, LogCall::error);
}

TEST(LogRedactorSinkTest, NoSinkReceivesASecret) {
    const test::LogCapture capture;
    LoggerDi::logger(QStringLiteral("test.redaction"))
        .e(QStringLiteral("request failed: Authorization: Bearer abc123"),
           LogError(QStringLiteral(R"({"refresh_token": "r-secret"})")),
           QStringLiteral("HttpService"), QStringLiteral("at token=t-secret"));
    const auto entries = capture.entriesOf(QStringLiteral("test.redaction"));
    ASSERT_EQ(entries.size(), 1U);
    const LogRecord &record = entries[0].record;
    for (const QString &text : {record.message, record.errorText, record.stackTrace}) {
        EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("abc123"))) << text.toStdString();
    }
}

} // namespace log_redactor_test
} // namespace lirva::utils
