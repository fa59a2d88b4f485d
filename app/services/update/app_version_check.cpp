/*
 * Asks the backend about the app's version and turns the answer into at most one callback that
 * opens the update screen. The callbacks come in through the deps struct, and an unset one is
 * skipped. The wait for the answer can outlast the object, so the coroutine holds its own handle
 * on the shared alive flag and tests it before touching members again.
 */
#include "app/services/update/app_version_check.h"

#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/services/network/https/https_exception.h"
#include "utils/logger.h"

#include <stdexcept>

namespace lirva::app::services::update {

VersionAction AppVersionCheck::actionFor(const auth::lirva::VersionResponse &response) {
    if (response.show != true || !response.replace.has_value()) {
        return VersionAction::none;
    }
    return *response.replace ? VersionAction::openReplace : VersionAction::open;
}

QCoro::Task<void> AppVersionCheck::checkVersionAsync() {
    if (started_) {
        co_return;
    }
    // Set before the await, so a call made while the answer is pending returns at once.
    started_ = true;
    // This copy lives in the coroutine's frame, so the flag stays readable after the destructor
    // has set it to false.
    const std::shared_ptr<const bool> alive = alive_;
    try {
        const std::optional<QString> language =
            deps_.languageCode ? deps_.languageCode() : std::nullopt;
        if (!deps_.check) {
            co_return;
        }
        const auth::lirva::VersionResponse response = co_await deps_.check(language);
        if (!*alive) {
            co_return;
        }
        switch (actionFor(response)) {
        case VersionAction::openReplace:
            if (deps_.openReplace) {
                deps_.openReplace(response.message);
            }
            break;
        case VersionAction::open:
            if (deps_.open) {
                deps_.open(response.message);
            }
            break;
        case VersionAction::none:
            break;
        }
    } catch (const std::logic_error &) {
        // A programming error is not an answer of the backend.
        throw;
    } catch (const std::exception &error) {
        // The object may have gone while the request was failing, so the flag is tested before
        // deps_ is read.
        if (!*alive || deps_.logger == nullptr) {
            co_return;
        }
        if (services::network::isExpectedFailure(std::current_exception())) {
            // No network, or the backend said no: the request log has it.
            deps_.logger->i(QStringLiteral("checkVersionAsync: ") +
                                services::network::failureReason(std::current_exception()),
                            QString::fromLatin1(kTag));
        } else {
            deps_.logger->e(QStringLiteral("checkVersionAsync ") + QString::fromUtf8(error.what()),
                            error, QString::fromLatin1(kTag));
        }
    }
}

} // namespace lirva::app::services::update
