#pragma once

#include "toolkit/binary_messenger.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <memory>

namespace lirva::toolkit {

// What a platform plugin gets at registration: its key and the messenger
// over which it opens its own channels.
class PluginRegistrar {
public:
    PluginRegistrar(QString key, BinaryMessenger &messenger)
        : m_key(std::move(key)), m_messenger(&messenger) {}
    [[nodiscard]] const QString &key() const { return m_key; }
    [[nodiscard]] BinaryMessenger &messenger() const { return *m_messenger; }

private:
    QString m_key;
    BinaryMessenger *m_messenger;
};

class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    // The registrar for a registration key; asking twice gives the same one.
    virtual PluginRegistrar &registrarForPlugin(const QString &key) = 0;
    [[nodiscard]] virtual QStringList registeredKeys() const = 0;
};

} // namespace lirva::toolkit
