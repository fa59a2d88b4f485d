#pragma once

#include <QtCore/QObject>

#include <memory>

namespace lirva::utils {

// Keeps `held` alive exactly as long as `owner`: what a page borrows by
// reference (its card factory, its row services) goes when the page goes.
template <typename T>
void keepAliveWith(QObject *owner, std::shared_ptr<T> held) {
    QObject::connect(owner, &QObject::destroyed, [held = std::move(held)]() {});
}

} // namespace lirva::utils
