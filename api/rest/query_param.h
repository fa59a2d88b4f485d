#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <vector>

namespace lirva::api::rest {

// One query parameter, its value already in wire form.
struct QueryParam {
    QString name;
    QString value;

    // The name and the value each encoded as a URL query component (a space
    // as "+"), joined by "=".
    [[nodiscard]] QString toString() const;

    friend bool operator==(const QueryParam &, const QueryParam &) = default;
};

// The query string of `params` in list order ("?a=1&b=2"), empty for none.
[[nodiscard]] QString queryString(const std::vector<QueryParam> &params);

// Wire forms of query values: a date-time as its ISO-8601 text in UTC, an
// integer as decimal digits. Enumerations use models::wireQString.
[[nodiscard]] QString parameterToString(const QDateTime &value);
[[nodiscard]] QString parameterToString(qint64 value);

// A list holding the one parameter `name` = `value` in decimal digits.
[[nodiscard]] std::vector<QueryParam> partQueryParams(const QString &name, qint64 value);

} // namespace lirva::api::rest
