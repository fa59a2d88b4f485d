#include "toolkit/view_controller.h"

#include "toolkit/app_entry.h"
#include "toolkit/toolkit_log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace lirva::toolkit {

ViewController::ViewController(QWidget *parent)
    : QWidget(parent)
    , m_hostMessenger(new BinaryMessenger(this))
    , m_appMessenger(new BinaryMessenger(this))
    , m_layout(new QVBoxLayout(this)) {
    BinaryMessenger::connectPeers(*m_hostMessenger, *m_appMessenger);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

ViewController::~ViewController() {
    // The messengers answer what still waits on them as they go, and what
    // that resumes may show a screen (the start's error screen when the
    // program quits during the splash). They go here, in the order they
    // were made, while this is still a whole controller, which takes no
    // screen any more; left to the widget's deletion of its children, the
    // screen was shown into a controller half destroyed, and it crashed.
    m_going = true;
    delete std::exchange(m_hostMessenger, nullptr);
    delete std::exchange(m_appMessenger, nullptr);
}

PluginRegistrar &ViewController::registrarForPlugin(const QString &key) {
    auto it = m_registrars.find(key);
    if (it == m_registrars.end()) {
        it = m_registrars.emplace(key, std::make_unique<PluginRegistrar>(key, *m_hostMessenger))
                 .first;
        m_registrationOrder.append(key);
    }
    return *it->second;
}

void ViewController::setRootView(std::unique_ptr<QWidget> view) {
    if (m_going) {
        return;
    }
    if (m_root != nullptr) {
        m_layout->removeWidget(m_root);
        delete m_root;
        m_root = nullptr;
    }
    if (view) {
        m_root = view.release();
        m_root->setParent(this);
        m_layout->addWidget(m_root);
        m_root->show();
    }
}

bool ViewController::runApplication(const QString &libraryPath, QString *error) {
    m_library = std::make_unique<QLibrary>(libraryPath);
    if (!m_library->load()) {
        if (error != nullptr) {
            *error = m_library->errorString();
        }
        return false;
    }
    const auto entry = reinterpret_cast<AppEntryFunction>(m_library->resolve(kAppEntrySymbol));
    if (entry == nullptr) {
        if (error != nullptr) {
            *error = QStringLiteral("%1 has no entry point %2")
                         .arg(libraryPath, QLatin1String(kAppEntrySymbol));
        }
        return false;
    }
    m_launchContext = std::make_unique<AppLaunchContext>(AppLaunchContext{m_appMessenger, this});
    entry(m_launchContext.get());
    return true;
}

QString ViewController::defaultApplicationPath() {
    const QString fromEnvironment = qEnvironmentVariable("LIRVA_APP_LIBRARY");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.absoluteFilePath(QStringLiteral("libApp.so"));
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return QDir::cleanPath(programDir.absoluteFilePath(QStringLiteral("../lib/libApp.so")));
}

} // namespace lirva::toolkit
