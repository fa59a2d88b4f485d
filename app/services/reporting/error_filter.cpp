/*
 * Keeps a list of named error predicates and a list of stack-trace markers, and reports the first
 * one that matches an error. The constructor fills in the built-in entries; later ones are
 * appended, so earlier registrations win.
 */
#include "app/services/reporting/error_filter.h"

#include "app/services/reporting/reauthorization_exception.h"

#include <filesystem>

namespace lirva::app::services::reporting {

const QStringList &ErrorFilter::defaultTraceMarkers() {
    static const QStringList kMarkers{QStringLiteral("AuthProvider.authenticateAsync"),
                                      QStringLiteral("ErrorService.httpErrorHandlerAsync")};
    return kMarkers;
}

ErrorFilter::ErrorFilter() {
    excludeType<std::filesystem::filesystem_error>(QStringLiteral("file-system"));
    // What the HTTP error handler raises after a re-authorisation: its stack
    // trace runs through the handler, so it is left out like the marker says.
    excludeType<ReauthorizationException>(QStringLiteral("re-authorisation"));
    for (const QString &marker : defaultTraceMarkers()) {
        excludeTraceMarker(marker);
    }
}

void ErrorFilter::excludeKind(QString kind, Predicate matches) {
    kinds_.push_back(Kind{std::move(kind), std::move(matches)});
}

// Stores both spellings: "AuthProvider.authenticateAsync" also adds
// "AuthProvider::authenticateAsync". A marker without a dot is stored once.
void ErrorFilter::excludeTraceMarker(const QString &marker) {
    markers_ << marker;
    QString native = marker;
    native.replace(QLatin1Char('.'), QStringLiteral("::"));
    if (native != marker) {
        markers_ << native;
    }
}

QString ErrorFilter::excludedKind(const std::exception_ptr &error,
                                  const QString &stackTrace) const {
    // Predicates made by excludeType() rethrow the pointer, so a null error must not reach them.
    // The trace markers below are still checked in that case.
    if (error) {
        for (const Kind &kind : kinds_) {
            if (kind.matches(error)) {
                return kind.name;
            }
        }
    }
    for (const QString &marker : markers_) {
        if (stackTrace.contains(marker)) {
            return QStringLiteral("trace:") + marker;
        }
    }
    return {};
}

} // namespace lirva::app::services::reporting
