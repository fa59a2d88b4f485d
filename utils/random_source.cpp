/*
 * Draws from Qt's global generator, which threads may share.
 */
#include "utils/random_source.h"

#include <QtCore/QRandomGenerator>

namespace lirva::utils {

double SystemRandomSource::nextUnit() {
    return QRandomGenerator::global()->generateDouble();
}

} // namespace lirva::utils
