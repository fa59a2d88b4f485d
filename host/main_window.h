#pragma once

#include "host/identity/identity_keychain.h"
#include "host/secure_storage/secret_items.h"
#include "toolkit/method_channel.h"

#include <QtWidgets/QMainWindow>

#include <functional>
#include <memory>

namespace lirva::toolkit {
class ViewController;
}

namespace lirva::host {

// The program's one window: home of the toolkit's view controller, which runs
// the application library. Loading it registers the platform plugins and
// opens the "/identity" channel, before the application delegate opens the
// other channels.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Installs the view controller as content, keeping the window's frame,
    // registers the plugins and opens "/identity". Runs once.
    void load();

    [[nodiscard]] toolkit::ViewController *viewController() const { return m_viewController; }
    [[nodiscard]] toolkit::MethodChannel *identityChannel() const {
        return m_identityChannel.get();
    }

    // What "Quit Lirva" does, and a request to quit from outside (a signal):
    // the window closes, and unless it refused, the program leaves its event
    // loop and tears down in order.
    void quit();

    // Before load(): where the device identity is kept (tests use their own).
    void setIdentityKeychain(std::shared_ptr<identity::IdentityKeychain> keychain) {
        m_identityKeychain = std::move(keychain);
    }
    // Before load(): where the app's other credentials are kept. A window
    // given its own identity keychain keeps them in memory unless told.
    void setSecretItems(std::shared_ptr<secure_storage::SecretItems> items) {
        m_secretItems = std::move(items);
    }

    // After load(): the app's secrets, with the host's own ones kept in
    // memory for the run where the desktop has no secret store, and the
    // way to run work on the one thread that drives the store.
    [[nodiscard]] const std::shared_ptr<secure_storage::SecretItems> &secretItems() const {
        return m_secretItems;
    }
    [[nodiscard]] const std::function<void(std::function<void()>)> &secretsWorker() const {
        return m_secretsWorker;
    }

private:
    void setupApplicationMenu();

    toolkit::ViewController *m_viewController = nullptr;
    std::unique_ptr<toolkit::MethodChannel> m_identityChannel;
    std::shared_ptr<identity::IdentityKeychain> m_identityKeychain;
    std::shared_ptr<secure_storage::SecretItems> m_secretItems;
    std::function<void(std::function<void()>)> m_secretsWorker;
};

} // namespace lirva::host
