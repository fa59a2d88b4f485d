#include "app/playback/listening_filter/genres_store.h"

#include "cache/cache_value_codec.h"
#include "cache/drift_manager.h"

#include "utils/dynamic_casts.h"
#include "utils/logger.h"
#include "utils/spawn.h"
#include <QtCore/QThread>

#include <algorithm>

namespace lirva::app::playback::listening_filter {

namespace {

const QString kGenresFallbackPrimary = QStringLiteral("Music");

QString genresKey(const QString &name) {
    return name.trimmed().toLower();
}

// The mark that moves a genre row off the primary genre's key.
const QChar kGenresRowMark(0x0001);

// A genre's row is keyed by its name, except a genre named "MusicKey", whose
// row would take the primary genre's text. That name takes one mark, and a
// name that is "MusicKey" with marks already takes one more, so no two genres
// share a key. No music service names a genre with a control character.
QString genresRowKey(const QString &name) {
    const QLatin1String reserved(GenresRepository::kMusicKey);
    if (!name.startsWith(reserved)) {
        return name;
    }
    for (qsizetype i = reserved.size(); i < name.size(); ++i) {
        if (name.at(i) != kGenresRowMark) {
            return name;
        }
    }
    return name + kGenresRowMark;
}

// What a genre named "MusicKey" left under the primary genre's key before its
// row had a key of its own.
bool isOverwrittenPrimary(const QString &text) {
    const QString name = QString::fromLatin1(GenresRepository::kMusicKey);
    return text == cache::CacheValueCodec::encode(GenresModel{name, true}.toMap()) ||
           text == cache::CacheValueCodec::encode(GenresModel{name, false}.toMap());
}

// The primary genre is stored trimmed, as plain text. The cache reads the text
// "null" as no value, and the texts above stand for a lost primary: those names
// are stored with a trailing blank, which the read trims away.
QString genresPrimaryText(const QString &name) {
    if (name == QLatin1String("null") || isOverwrittenPrimary(name)) {
        return name + QLatin1Char(' ');
    }
    return name;
}

// A stored genre row as the store reads it.
struct GenresRow {
    GenresModel model;
    // Stored under the key its name has.
    bool ownKey = false;
    // To be written anew: damaged, or under another key.
    bool rewrite = false;
};

std::optional<GenresRow> readGenresRow(const nlohmann::ordered_json &row, utils::Logger &logger) {
    try {
        return GenresRow{GenresModel::fromMap(row), false, false};
    } catch (const std::exception &error) {
        logger.w(QStringLiteral("A damaged genre row: ") + QString::fromUtf8(error.what()),
                 QString::fromLatin1(GenresRepository::kTag));
    }
    // The app never writes such a row. With its name readable the genre
    // stays known, switched on (nobody switched it off), and the row is
    // written anew; without one it is passed over.
    const auto name = row.find("name");
    if (name == row.end() || !name->is_string() || name->get<std::string>().empty()) {
        return std::nullopt;
    }
    return GenresRow{GenresModel{QString::fromStdString(name->get<std::string>()), true}, false,
                     true};
}

} // namespace

nlohmann::ordered_json GenresModel::toMap() const {
    return nlohmann::ordered_json{{"name", name.toStdString()}, {"enabled", enabled}};
}

GenresModel GenresModel::fromMap(const nlohmann::ordered_json &map) {
    GenresModel model;
    model.name = utils::DynamicCasts::asrT<QString>(utils::DynamicCasts::field(map, "name"),
                                                    "GenresModel.name");
    model.enabled = utils::DynamicCasts::asrT<bool>(utils::DynamicCasts::field(map, "enabled"),
                                                    "GenresModel.enabled");
    return model;
}

GenresRepository::GenresRepository(cache::DriftManager &cache, utils::Logger &logger)
    : cache_(cache), logger_(logger) {}

QCoro::Task<std::vector<GenresModel>> GenresRepository::getAll() {
    QStringList skip;
    skip << QString::fromLatin1(kMusicKey);
    std::vector<cache::DriftManager::Entry> entries =
        co_await cache_.getAllEntriesAsync(std::move(skip));
    // A genre named "MusicKey" that was written over the primary genre's text
    // is still a known genre.
    const std::optional<QString> primaryText =
        co_await cache_.getStringItemAsync(QString::fromLatin1(kMusicKey));
    if (primaryText && isOverwrittenPrimary(*primaryText)) {
        entries.push_back(
            {QString::fromLatin1(kMusicKey),
             cache::CacheValueCodec::decode(*primaryText, cache::CacheValueCodec::JsonShape::object)
                 .value});
    }
    std::vector<GenresRow> rows;
    rows.reserve(entries.size());
    QHash<QString, std::size_t> byName;
    for (const cache::DriftManager::Entry &entry : entries) {
        std::optional<GenresRow> row = readGenresRow(entry.value, logger_);
        if (!row) {
            continue;
        }
        row->ownKey = entry.key == genresRowKey(row->model.name);
        row->rewrite = row->rewrite || !row->ownKey;
        // The row under the genre's own key is the one every switch writes;
        // another row naming the genre (of a hostile file, or from before the
        // genre's key moved) only stands in while there is none.
        const auto known = byName.constFind(row->model.name);
        if (known == byName.cend()) {
            byName.insert(row->model.name, rows.size());
            rows.push_back(*row);
        } else if (row->ownKey && !rows[*known].ownKey) {
            rows[*known] = *row;
        }
    }
    std::vector<GenresModel> models;
    models.reserve(rows.size());
    for (const GenresRow &row : rows) {
        models.push_back(row.model);
        if (!row.rewrite) {
            continue;
        }
        try {
            co_await put(row.model.name, row.model.enabled);
        } catch (const std::exception &error) {
            // The row is mended at the next start; the genre is known now.
            logger_.w(QStringLiteral("A damaged genre row stays: ") +
                          QString::fromUtf8(error.what()),
                      QString::fromLatin1(kTag));
        }
    }
    co_return models;
}

QCoro::Task<void> GenresRepository::put(QString name, bool enabled) {
    logger_.i(name + (enabled ? QStringLiteral(" enabled") : QStringLiteral(" disabled")),
              QString::fromLatin1(kTag));
    GenresModel model;
    model.name = name;
    model.enabled = enabled;
    nlohmann::ordered_json value = model.toMap();
    co_await cache_.putItemAsync(genresRowKey(name), std::move(value));
}

QCoro::Task<void> GenresRepository::enable(QString name) {
    co_await put(std::move(name), true);
}

QCoro::Task<void> GenresRepository::disable(QString name) {
    co_await put(std::move(name), false);
}

QCoro::Task<std::optional<QString>> GenresRepository::musicGetAsync() {
    const std::optional<QString> text =
        co_await cache_.getStringItemAsync(QString::fromLatin1(kMusicKey));
    if (!text) {
        co_return std::nullopt;
    }
    if (isOverwrittenPrimary(*text)) {
        // The catalogue's top genres set it again at their next load.
        logger_.w(QStringLiteral("The primary genre was lost to a genre row"),
                  QString::fromLatin1(kTag));
        co_return std::nullopt;
    }
    co_return text->trimmed();
}

QCoro::Task<void> GenresRepository::musicPutAsync(QString name) {
    co_await cache_.putStringItemAsync(QString::fromLatin1(kMusicKey),
                                       genresPrimaryText(name.trimmed()));
}

GenresStore::GenresStore(GenresRepository &repository, QObject *parent)
    : QObject(parent), repository_(repository) {}

QCoro::Task<void> GenresStore::init() {
    primary_ = co_await repository_.musicGetAsync();
    primaryKey_ = primary_ ? genresKey(*primary_) : QString();
    const std::vector<GenresModel> rows = co_await repository_.getAll();
    for (const GenresModel &row : rows) {
        if (isPrimaryGenre(row.name)) {
            // A primary genre is never off; an old row saying so is mended.
            if (!row.enabled) {
                utils::spawn(repository_.enable(row.name));
            }
            continue;
        }
        if (index_.contains(row.name)) {
            continue;
        }
        index_.insert(row.name, all_.size());
        all_.push_back(row);
        if (!row.enabled) {
            offName(row.name);
        }
    }
}

bool GenresStore::isPrimaryGenre(const QString &name) const {
    const QString key = genresKey(name);
    if (key == QStringLiteral("music")) {
        return true;
    }
    return !primaryKey_.isEmpty() && key == primaryKey_;
}

QString GenresStore::primaryName() const {
    const QString name = primary_ ? primary_->trimmed() : QString();
    return name.isEmpty() ? kGenresFallbackPrimary : name;
}

const GenresModel *GenresStore::find(const QString &name) const {
    const auto it = index_.constFind(name);
    return it == index_.cend() ? nullptr : &all_[*it];
}

bool GenresStore::isGood(const apple::Song &song) const {
    if (disabled_.isEmpty()) {
        return true;
    }
    // The song's genres are looked up by the hashes its checks hold, and
    // their texts read only for a hash that an off genre has too: this runs
    // for every playback candidate, and the texts lie elsewhere in memory.
    const apple::SongChecks &checks = song.checks();
    if (!checks.hasGenres) {
        return true;
    }
    const QStringList &names = *song.attributes->genreNames;
    if (!checks.genresHashed) {
        return std::none_of(names.begin(), names.end(),
                            [this](const QString &name) { return isOff(name); });
    }
    const std::vector<std::uint32_t> &off = offHashes(checks.seed);
    for (std::size_t i = 0; i < checks.genreCount; ++i) {
        if (std::binary_search(off.begin(), off.end(), checks.genreHashes[i]) &&
            isOff(names.at(qsizetype(i)))) {
            return false;
        }
    }
    return true;
}

bool GenresStore::isOff(const QString &name) const {
    // The disabled set never holds a primary name; the cheap exact test
    // comes first.
    return disabled_.contains(name) && !isPrimaryGenre(name);
}

const std::vector<std::uint32_t> &GenresStore::offHashes(std::size_t seed) const {
    if (!offHashesFresh_ || offHashesSeed_ != seed) {
        offHashes_.clear();
        offHashes_.reserve(std::size_t(disabled_.size()));
        for (const QString &name : disabled_) {
            offHashes_.push_back(apple::foldSongHash(qHash(name, seed)));
        }
        std::sort(offHashes_.begin(), offHashes_.end());
        offHashesSeed_ = seed;
        offHashesFresh_ = true;
    }
    return offHashes_;
}

void GenresStore::offName(const QString &name) {
    disabled_.insert(name);
    offHashesFresh_ = false;
}

void GenresStore::onName(const QString &name) {
    disabled_.remove(name);
    offHashesFresh_ = false;
}

QCoro::Task<void> GenresStore::add(QStringList names) {
    for (const QString &name : names) {
        if (index_.contains(name) || isPrimaryGenre(name)) {
            continue;
        }
        index_.insert(name, all_.size());
        all_.push_back(GenresModel{name, true});
        emit changed(name);
        utils::spawn(repository_.enable(name));
    }
    co_return;
}

void GenresStore::removeEverywhere(const QString &name) {
    const auto it = index_.constFind(name);
    if (it == index_.cend()) {
        onName(name);
        return;
    }
    const std::size_t at = *it;
    all_.erase(all_.begin() + static_cast<std::ptrdiff_t>(at));
    index_.clear();
    for (std::size_t i = 0; i < all_.size(); ++i) {
        index_.insert(all_[i].name, i);
    }
    onName(name);
}

QCoro::Task<void> GenresStore::music(std::optional<QString> name) {
    if (!name) {
        co_return;
    }
    const QString trimmed = name->trimmed();
    primary_ = trimmed.isEmpty() ? kGenresFallbackPrimary : trimmed;
    primaryKey_ = genresKey(*primary_);
    QStringList nowPrimary;
    for (const GenresModel &model : all_) {
        if (isPrimaryGenre(model.name)) {
            nowPrimary << model.name;
        }
    }
    for (const QString &genre : disabled_) {
        if (isPrimaryGenre(genre) && !nowPrimary.contains(genre)) {
            nowPrimary << genre;
        }
    }
    for (const QString &genre : nowPrimary) {
        removeEverywhere(genre);
        utils::spawn(repository_.enable(genre));
    }
    utils::spawn(repository_.musicPutAsync(*primary_));
    emit changed(QString());
}

QCoro::Task<void> GenresStore::enable(QString name) {
    if (!isPrimaryGenre(name)) {
        const auto it = index_.constFind(name);
        if (it != index_.cend()) {
            all_[*it] = all_[*it].copyWith(true);
            onName(name);
            emit changed(name);
            utils::spawn(repository_.enable(name));
        }
    }
    onName(name);
    co_return;
}

QCoro::Task<void> GenresStore::disable(QString name) {
    if (isPrimaryGenre(name)) {
        onName(name);
        utils::spawn(repository_.enable(name));
        co_return;
    }
    const auto it = index_.constFind(name);
    if (it == index_.cend()) {
        // A genre the store never met (outside the storefront's top genres)
        // has no switch.
        co_return;
    }
    all_[*it] = all_[*it].copyWith(false);
    offName(name);
    emit changed(name);
    utils::spawn(repository_.disable(name));
}

GenresNameSink::GenresNameSink(GenresStore &store) : store_(&store) {
    apple::GenreNameSink::setApp(this);
}

GenresNameSink::~GenresNameSink() {
    if (apple::GenreNameSink::app() == this) {
        apple::GenreNameSink::setApp(nullptr);
    }
}

void GenresNameSink::add(const QStringList &names) {
    if (names.isEmpty()) {
        return;
    }
    GenresStore *store = store_.data();
    if (store == nullptr) {
        return;
    }
    if (QThread::currentThread() == store->thread()) {
        utils::spawn(store->add(names));
        return;
    }
    // A read off the store's thread (a cache read on a worker): the store
    // takes the names on its own thread.
    QMetaObject::invokeMethod(
        store, [store, names]() { utils::spawn(store->add(names)); }, Qt::QueuedConnection);
}

} // namespace lirva::app::playback::listening_filter
