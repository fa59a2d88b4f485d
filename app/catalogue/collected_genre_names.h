#pragma once

#include "app/apple/common/resource_json.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace lirva::app::catalogue {

// The genre names of the songs a read on the cache's thread meets, each once
// in the order first met. The app's sink lives on the UI thread and goes
// when the app tears its services down, which may be while the read is still
// on the cache's thread: the read only collects the names, and the UI thread
// hands them to whatever sink there is once the resource is back.
class CollectedGenreNames final : public apple::GenreNameSink {
public:
    void add(const QStringList &names) override {
        for (const QString &name : names) {
            if (!m_seen.contains(name)) {
                m_seen.insert(name);
                m_names.push_back(name);
            }
        }
    }
    [[nodiscard]] QStringList take() { return std::move(m_names); }

private:
    QSet<QString> m_seen;
    QStringList m_names;
};

} // namespace lirva::app::catalogue
