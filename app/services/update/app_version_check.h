#pragma once

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lirva::utils {
class Logger;
}

namespace lirva::app::auth::lirva {
struct VersionResponse;
}

namespace lirva::app::services::update {

// What the backend's answer asks the app to do.
enum class VersionAction {
    none,
    // Push the update screen over the current route.
    open,
    // Show the update screen in place of the current route.
    openReplace,
};

struct AppVersionCheckDeps {
    // The canonical language code of the interface locale; none while the
    // settings hold no locale.
    std::function<std::optional<QString>()> languageCode;
    // Asks the product backend about this version.
    std::function<QCoro::Task<auth::lirva::VersionResponse>(std::optional<QString>)> check;
    std::function<void(const std::optional<QString> &message)> open;
    std::function<void(const std::optional<QString> &message)> openReplace;
    utils::Logger *logger = nullptr;
};

// The check of the app's version against the product backend, once per
// process: a rebuilt root, a sign-in change or a second window never asks
// again, and a failed check is not retried.
class AppVersionCheck {
public:
    static constexpr auto kTag = "App";

    explicit AppVersionCheck(AppVersionCheckDeps deps) : deps_(std::move(deps)) {}
    // The check may still be waiting for its answer: it ends as the check
    // goes (its request ends cancelled when the backend's client goes).
    ~AppVersionCheck() { *alive_ = false; }
    AppVersionCheck(const AppVersionCheck &) = delete;
    AppVersionCheck &operator=(const AppVersionCheck &) = delete;

    // Only "show" true with "replace" given opens anything: an answer that
    // leaves "replace" out is a notice this version does not act on.
    [[nodiscard]] static VersionAction actionFor(const auth::lirva::VersionResponse &response);

    // The first call asks and acts on the answer; later calls do nothing.
    // Failures are logged and end the check.
    QCoro::Task<void> checkVersionAsync();
    [[nodiscard]] bool started() const { return started_; }

private:
    AppVersionCheckDeps deps_;
    bool started_ = false;
    // False once the check went: its wait for the answer checks it before
    // touching the check.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lirva::app::services::update
