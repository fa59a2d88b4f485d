#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <functional>
#include <vector>

namespace lirva::app::services::reporting {

// Decides which reported errors also go to the issue tracker; the crash log
// takes them all. Expected failures are left out: network and HTTP errors,
// the music service's connection error, file-system errors, and anything
// raised on the way through a sign-in or the HTTP error handler (those end
// as messages the user sees). The network and sign-in subsystems own those
// error types, so they add them here (`excludeType<HttpsException>("https")`)
// when they register; the file-system kinds are built in.
class ErrorFilter {
public:
    using Predicate = std::function<bool(const std::exception_ptr &)>;

    // Stack-trace markers checked in both the dotted and the C++ form.
    static const QStringList &defaultTraceMarkers();

    ErrorFilter();

    void excludeKind(QString kind, Predicate matches);
    template <typename E>
    void excludeType(QString kind) {
        excludeKind(std::move(kind), [](const std::exception_ptr &error) {
            try {
                std::rethrow_exception(error);
            } catch (const E &) {
                return true;
            } catch (...) {
                return false;
            }
        });
    }
    // Adds "Class.method"; "Class::method" is matched as well.
    void excludeTraceMarker(const QString &marker);

    // The first excluded kind that the error is of, or the empty text.
    [[nodiscard]] QString excludedKind(const std::exception_ptr &error,
                                       const QString &stackTrace) const;
    [[nodiscard]] bool sendsToIssueTracker(const std::exception_ptr &error,
                                           const QString &stackTrace) const {
        return excludedKind(error, stackTrace).isEmpty();
    }

private:
    struct Kind {
        QString name;
        Predicate matches;
    };
    std::vector<Kind> kinds_;
    QStringList markers_;
};

} // namespace lirva::app::services::reporting
