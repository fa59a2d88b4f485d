#pragma once

#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

namespace lirva::app::services::push {

// The deep-link service as push handling sees it.
class DeepLinkOpener {
public:
    virtual ~DeepLinkOpener() = default;
    // True when the link was taken (even when it had no effect).
    virtual QCoro::Task<bool> processLinkAsync(QUrl uri) = 0;
};

} // namespace lirva::app::services::push
