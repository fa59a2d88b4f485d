/*
 * Maps each status to the text that a state's own toString embeds.
 */
#include "bloc/qv_state.h"

namespace lirva::bloc {

QString toString(QvStateStatus status) {
    switch (status) {
    case QvStateStatus::loading:
        return QStringLiteral("QvStateStatus.loading");
    case QvStateStatus::empty:
        return QStringLiteral("QvStateStatus.empty");
    case QvStateStatus::data:
        return QStringLiteral("QvStateStatus.data");
    case QvStateStatus::error:
        return QStringLiteral("QvStateStatus.error");
    }
    // Only a value cast from outside the enumerators gets here, since every case above returns.
    throw std::logic_error("Unexpected QvStateStatus value");
}

} // namespace lirva::bloc
