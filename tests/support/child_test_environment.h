// The environment for starting this test program again as a child process
// (with a --gtest_filter of its own): the parent's, without GoogleTest's
// sharding, which CTest sets for the parent and which would make the child
// run only its share of the filtered tests, often none.
#pragma once

#include <QtCore/QProcessEnvironment>

namespace lirva::test {

inline QProcessEnvironment childTestEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.remove(QStringLiteral("GTEST_SHARD_STATUS_FILE"));
    return environment;
}

} // namespace lirva::test
