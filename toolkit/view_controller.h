#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/plugin_registry.h"
#include "toolkit/root_view_slot.h"

#include <QtCore/QLibrary>
#include <QtWidgets/QWidget>

#include <map>
#include <memory>

class QVBoxLayout;

namespace lirva::toolkit {

// The toolkit's view controller: the content of the host's window. It owns
// the engine side of the channels (two linked messenger ends: the host's and
// the application library's), the plugin registry, and the root view the
// application library shows.
class ViewController
    : public QWidget
    , public PluginRegistry
    , public RootViewSlot {
    Q_OBJECT
public:
    explicit ViewController(QWidget *parent = nullptr);
    ~ViewController() override;

    // The host's end of the channels.
    [[nodiscard]] BinaryMessenger &messenger() { return *m_hostMessenger; }
    // The application library's end.
    [[nodiscard]] BinaryMessenger &appMessenger() { return *m_appMessenger; }

    PluginRegistrar &registrarForPlugin(const QString &key) override;
    [[nodiscard]] QStringList registeredKeys() const override { return m_registrationOrder; }

    void setRootView(std::unique_ptr<QWidget> view) override;
    [[nodiscard]] QWidget *rootView() const override { return m_root; }

    // Loads the application library and calls its entry point. False (with
    // `error` set) when the library or its entry point is missing.
    bool runApplication(const QString &libraryPath, QString *error = nullptr);

    // Where the application library is looked for: LIRVA_APP_LIBRARY, else
    // next to the program, else in ../lib.
    [[nodiscard]] static QString defaultApplicationPath();

private:
    BinaryMessenger *m_hostMessenger;
    BinaryMessenger *m_appMessenger;
    std::map<QString, std::unique_ptr<PluginRegistrar>> m_registrars;
    QStringList m_registrationOrder;
    QVBoxLayout *m_layout;
    QWidget *m_root = nullptr;
    // Set once destruction has begun: a view handed in then is dropped.
    bool m_going = false;
    std::unique_ptr<QLibrary> m_library;
    std::unique_ptr<struct AppLaunchContext> m_launchContext;
};

} // namespace lirva::toolkit
