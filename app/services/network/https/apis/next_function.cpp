#include "app/services/network/https/apis/next_function.h"

namespace lirva::app::services::network::next_detail {

QString normalisedOffset(const QString &offset) {
    qsizetype start = 0;
    while (start + 1 < offset.size() && offset.at(start) == QLatin1Char('0')) {
        ++start;
    }
    return offset.mid(start);
}

// The link itself stays out of the log: it may carry the caller's query.
void logStop(utils::Logger &logger, const QString &why, const QString &tag) {
    logger.w(QStringLiteral("Paging stopped with the pages fetched so far: a next link ") + why,
             tag);
}

} // namespace lirva::app::services::network::next_detail
