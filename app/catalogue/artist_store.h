#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace lirva::app::catalogue {

// Artist ids whose rating may have changed, for every artist page and card
// that shows one; nothing is replayed to late listeners.
class ArtistStore final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A null text stands for "some artist".
    void add(const std::optional<QString> &artistId) { emit changes(artistId.value_or(QString())); }

signals:
    void changes(const QString &artistId);
};

} // namespace lirva::app::catalogue
