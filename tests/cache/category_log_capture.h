#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <atomic>
#include <vector>

namespace lirva::cache::testing {

// Records the messages of one Qt logging category while it lives; others go
// on to the handler installed before. Cache jobs log on their worker
// thread, so messages may arrive from any thread. One capture at a time.
class CategoryLogCapture {
public:
    struct Message {
        QtMsgType type;
        QString text;
    };

    explicit CategoryLogCapture(QByteArray category) : m_category(std::move(category)) {
        current().store(this);
        m_previous = qInstallMessageHandler(&CategoryLogCapture::handle);
    }
    ~CategoryLogCapture() {
        qInstallMessageHandler(m_previous);
        current().store(nullptr);
    }
    CategoryLogCapture(const CategoryLogCapture &) = delete;
    CategoryLogCapture &operator=(const CategoryLogCapture &) = delete;

    // The texts of the messages of `type`, in arrival order.
    [[nodiscard]] std::vector<QString> texts(QtMsgType type) const {
        const QMutexLocker lock(&m_mutex);
        std::vector<QString> found;
        for (const Message &message : m_messages) {
            if (message.type == type) {
                found.push_back(message.text);
            }
        }
        return found;
    }

private:
    static std::atomic<CategoryLogCapture *> &current() {
        static std::atomic<CategoryLogCapture *> capture{nullptr};
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text) {
        CategoryLogCapture *const capture = current().load();
        if (capture == nullptr) {
            return;
        }
        if (context.category != nullptr && capture->m_category == context.category) {
            const QMutexLocker lock(&capture->m_mutex);
            capture->m_messages.push_back({type, text});
            return;
        }
        if (capture->m_previous != nullptr) {
            capture->m_previous(type, context, text);
        }
    }

    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    std::vector<Message> m_messages;
};

} // namespace lirva::cache::testing
