#pragma once

#include "utils/shared_completion.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::base::navigation {

// When the application page and the home page have first been built: the
// one readiness of the application. Start-up registers it once in the
// container; the application shell marks the application page, the home
// page marks itself (until a home screen exists the shell marks both).
// Links and push banners wait for it.
class PageReadiness final : public QObject {
    Q_OBJECT
public:
    // Marking again does nothing.
    void markAppPageReady();
    void markHomePageReady() { m_homePage.complete(true); }

    [[nodiscard]] bool isAppPageReady() const { return m_appPage.isCompleted(); }
    [[nodiscard]] bool isHomePageReady() const { return m_homePage.isCompleted(); }

    // Without a scheduler the wait has no end; with one and a limit, throws
    // utils::TimeoutError once `limitMs` has passed on that scheduler first.
    [[nodiscard]] QCoro::Task<void> appPageReadyAsync(utils::Scheduler *scheduler = nullptr,
                                                      qint64 limitMs = -1) const;
    [[nodiscard]] QCoro::Task<void> homePageReadyAsync(utils::Scheduler *scheduler = nullptr,
                                                       qint64 limitMs = -1) const;
    // Both pages, within one limit for the two together.
    [[nodiscard]] QCoro::Task<void> pagesReadyAsync(utils::Scheduler &scheduler,
                                                    qint64 limitMs) const;

    // Runs `fn` once the application page is ready: at once when it is,
    // else when it is marked, never once `context` is gone. Unlike a wait,
    // nothing is left behind when the page never comes.
    void whenAppPageReady(QObject *context, std::function<void()> fn);

signals:
    void appPageMarked();

private:
    utils::SharedCompletion<bool> m_appPage;
    utils::SharedCompletion<bool> m_homePage;
};

} // namespace lirva::app::base::navigation
