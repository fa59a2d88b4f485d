#pragma once

#include "utils/logger_di.h"
#include "utils/logger_output.h"

#include <memory>
#include <vector>

namespace lirva::test {

// Records what loggers hand to their outputs, after level filtering and
// redaction, exactly as a real sink would receive it.
class LogCapture {
public:
    struct Entry {
        QString path;
        utils::LogLevel level;
        utils::LogRecord record;
    };

    // Installs the capture as the only output factory of every logger.
    LogCapture() {
        auto sink = entries_;
        auto created = created_;
        utils::LoggerDi::resetForTests(
            {[sink, created](utils::LogLevel level, const QString &path) {
                created->push_back(path);
                return std::make_unique<Output>(level, path, sink);
            }});
    }
    ~LogCapture() { utils::LoggerDi::resetForTests({}); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    [[nodiscard]] const std::vector<Entry> &entries() const { return *entries_; }
    [[nodiscard]] std::vector<Entry> entriesOf(const QString &path) const {
        std::vector<Entry> found;
        for (const Entry &entry : *entries_) {
            if (entry.path == path) {
                found.push_back(entry);
            }
        }
        return found;
    }
    // Paths of the outputs made by the factory, in creation order.
    [[nodiscard]] const std::vector<QString> &createdOutputs() const { return *created_; }
    void clear() { entries_->clear(); }

private:
    class Output final : public utils::LoggerOutput {
    public:
        Output(utils::LogLevel level, const QString &path, std::shared_ptr<std::vector<Entry>> sink)
            : LoggerOutput(level, path), sink_(std::move(sink)) {}

    protected:
        void write(const utils::LogRecord &record) override {
            sink_->push_back({path(), logLevel(), record});
        }

    private:
        std::shared_ptr<std::vector<Entry>> sink_;
    };

    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
    std::shared_ptr<std::vector<QString>> created_ = std::make_shared<std::vector<QString>>();
};

} // namespace lirva::test
