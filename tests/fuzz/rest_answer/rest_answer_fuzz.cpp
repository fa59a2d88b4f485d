// A product backend answer as the REST client reads it. The input is a
// content type, a line break, a type name, a line break and the body
// ("application/json\nList<ShareLink>\n[...]"); with fewer lines the first
// byte picks a type name and the rest is a JSON body. Every answer must read
// or fail with one of the client's own errors: ApiException, ApiFormatError
// or ApiTypeError (a value not of the operation's type).
#include "api/client/api_exception.h"
#include "api/models/share_link.h"
#include "api/rest/api_client.h"
#include "api/rest/operation.h"

#include <QtCore/QtGlobal>

#include <array>
#include <cstdint>
#include <string_view>

using lirva::api::client::ApiException;
using lirva::api::rest::ApiClient;
using lirva::api::rest::ApiFormatError;
using lirva::api::rest::ApiResponse;
using lirva::api::rest::ApiTypeError;

namespace rest_answer_fuzz {

constexpr std::array<std::string_view, 8> kRestAnswerNames{"ShareLink",
                                                           "List<ShareLink>",
                                                           "List<ConnectionHistoryItem>",
                                                           "ShareSessionContextDto",
                                                           "Map<String,int>",
                                                           "List<List<bool>>",
                                                           "DateTime",
                                                           "PublicShareViewResponse"};

} // namespace rest_answer_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace rest_answer_fuzz;
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    ApiResponse response;
    response.statusCode = 200;
    QString typeName;
    const auto first = bytes.find('\n');
    const auto second = first == std::string_view::npos ? first : bytes.find('\n', first + 1);
    if (second != std::string_view::npos) {
        response.headers[QStringLiteral("content-type")] =
            QString::fromUtf8(bytes.data(), static_cast<qsizetype>(first));
        typeName =
            QString::fromUtf8(bytes.data() + first + 1, static_cast<qsizetype>(second - first - 1));
        response.body =
            QByteArray(bytes.data() + second + 1, static_cast<qsizetype>(size - second - 1));
    } else {
        response.headers[QStringLiteral("content-type")] = QStringLiteral("application/json");
        const std::string_view name =
            kRestAnswerNames[static_cast<unsigned char>(bytes.front()) % kRestAnswerNames.size()];
        typeName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        response.body = QByteArray(bytes.data() + 1, static_cast<qsizetype>(size - 1));
    }
    try {
        (void)lirva::api::rest::operationModel<lirva::api::models::ShareLink>(response, typeName);
    } catch (const ApiException &) {
    } catch (const ApiFormatError &) {
    } catch (const ApiTypeError &) {
    }
    return 0;
}
