#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavlin::testing {

// A private directory for one test's files.
struct TempDir {
    QTemporaryDir dir;
    TempDir() { EXPECT_TRUE(dir.isValid()); }
    QString file(const QString& name) const { return dir.filePath(name); }
};

} // namespace tavlin::testing
