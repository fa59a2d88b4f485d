#pragma once

#include "app/apple/common/resource_json.h"
#include "cache/drift_manager.h"
#include "utils/logger.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lirva::app::catalogue {

// Puts `map` under `key`, counted in `writes` while it runs. A write may still
// be on the cache's thread when its repository goes (a test's teardown, the
// user's scope closing), so it holds only the count and the logger, never the
// repository; a failure is logged under `tag`, and only a later visit loses:
// it fetches the resource again.
QCoro::Task<void> countedCacheWrite(cache::DriftManager &cache, QString key, apple::Json map,
                                    std::shared_ptr<int> writes, utils::Logger *logger,
                                    QString tag);

} // namespace lirva::app::catalogue
