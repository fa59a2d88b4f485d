#pragma once

namespace lirva::cache {

class SqliteConnection;

// BEGIN on construction; rolled back on destruction unless commit() ran, so a
// throwing statement leaves the database as it was. Writers take the write
// lock at once (IMMEDIATE) so they never fail half-way on a busy upgrade.
class ScopedTransaction {
public:
    enum class Mode {
        deferred,
        immediate
    };

    explicit ScopedTransaction(SqliteConnection &connection, Mode mode = Mode::immediate);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;

    void commit();

private:
    SqliteConnection &m_connection;
    bool m_open = true;
};

} // namespace lirva::cache
