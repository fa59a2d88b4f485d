/*
 * Plays both ends of an authorisation code sign-in with fixed answers and no stored state. The
 * page handler turns a valid request into a redirect with the fixed code and the caller's own
 * state; the token handler trades that code, or the fixed refresh token, for one user token. Each
 * returns nullopt for a path that is not its own.
 */
#include "tests/support/fake_services/fake_streaming_account.h"

#include <QtCore/QUrl>

#include <nlohmann/json.hpp>

namespace lirva::test {

namespace {

// The reason goes into the JSON unescaped, so it must hold no quotes or backslashes.
FakeHttpReply fakeStreamingRefused(const char *why) {
    return FakeHttpReply::json(QByteArray(R"({"error": ")") + why + "\"}", 400);
}

QByteArray fakeStreamingToken(const std::string &access) {
    const nlohmann::json answer{{"access_token", access},
                                {"token_type", "Bearer"},
                                {"expires_in", 3600},
                                {"refresh_token", "fake-streaming-refresh"},
                                {"scope", "playlist-read-private"}};
    return QByteArray::fromStdString(answer.dump());
}

} // namespace

std::optional<FakeHttpReply> fakeStreamingAuthorize(const FakeHttpRequest &request) {
    if (request.path != QStringLiteral("/authorize")) {
        return std::nullopt;
    }
    const QUrlQuery &query = request.query;
    const QString redirect =
        query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (query.queryItemValue(QStringLiteral("client_id")) !=
            QLatin1String(FakeStreamingAccount::kClientId) ||
        query.queryItemValue(QStringLiteral("response_type")) != QStringLiteral("code")) {
        return fakeStreamingRefused("invalid_client");
    }
    QUrl back(redirect);
    // A missing redirect_uri gives an empty and therefore invalid QUrl, so it is refused here too.
    if (!back.isValid() || back.scheme() != QStringLiteral("lirvaapp") || state.isEmpty()) {
        return fakeStreamingRefused("invalid_request");
    }
    QUrlQuery answer;
    answer.addQueryItem(QStringLiteral("code"), QString::fromLatin1(FakeStreamingAccount::kCode));
    // The state was fully decoded above, so it is encoded once more: a state a%2Bb goes out as
    // a%252Bb and is read back as a%2Bb.
    answer.addQueryItem(QStringLiteral("state"),
                        QString::fromLatin1(QUrl::toPercentEncoding(state)));
    back.setQuery(answer);
    FakeHttpReply reply = FakeHttpReply::text("", 302);
    reply.location = back.toEncoded();
    return reply;
}

std::optional<FakeHttpReply> fakeStreamingTokens(const FakeHttpRequest &request,
                                                 const QString &rest) {
    if (rest != QStringLiteral("spotify/exchange") && rest != QStringLiteral("spotify/refresh")) {
        return std::nullopt;
    }
    // With exceptions off, a malformed body parses to a discarded value, which fails is_object and
    // ends in a 400.
    const nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object()) {
        return fakeStreamingRefused("invalid_request");
    }
    if (rest == QStringLiteral("spotify/refresh")) {
        if (body.value("refresh_token", std::string()) != "fake-streaming-refresh") {
            return fakeStreamingRefused("invalid_grant");
        }
        return FakeHttpReply::json(fakeStreamingToken(FakeStreamingAccount::kUserToken));
    }
    // rfind from position 0 tests only the prefix. The state need only be present, since none is
    // kept to compare it with.
    if (body.value("code", std::string()) != FakeStreamingAccount::kCode ||
        body.value("state", std::string()).empty() ||
        body.value("redirect_uri", std::string()).rfind("lirvaapp:", 0) != 0) {
        return fakeStreamingRefused("invalid_grant");
    }
    return FakeHttpReply::json(fakeStreamingToken(FakeStreamingAccount::kUserToken));
}

} // namespace lirva::test
