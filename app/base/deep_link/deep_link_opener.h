#pragma once

#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

namespace lirva::app::base::deep_link {

// The deep-link service as its users outside the link module see it (push
// messages open their links through it).
class DeepLinkOpener {
public:
    virtual ~DeepLinkOpener() = default;
    // True when the link was taken (even when it had no effect).
    virtual QCoro::Task<bool> processLinkAsync(QUrl uri) = 0;
};

} // namespace lirva::app::base::deep_link
