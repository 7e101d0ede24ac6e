#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace tamrivel::test {

// Gives the current scope its own data, config, home and runtime folders
// (XDG_RUNTIME_DIR with mode 0700) and puts the environment back afterwards.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    QString root() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + "/data"; }
    QString configHome() const { return m_dir.path() + "/config"; }
    QString home() const { return m_dir.path() + "/home"; }
    QString runtimeDir() const { return m_dir.path() + "/runtime"; }

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

// A GoogleTest fixture whose every test runs in its own TempDataDir.
class DataDirTest : public ::testing::Test {
protected:
    TempDataDir dataDir;
};

// Paths of the build and source trees, as the build passes them to ctest.
QString buildDir();
QString sourceDir();
// Where screenshots and other files for people to look at are kept (made when missing):
// TAMRIVEL_ARTIFACTS_DIR, else the build tree's "artifacts".
QString artifactsDir();
// The checkout's tests/fixtures (read-only files the tests copy before use), as the build
// passes it in.
QString fixturesDir();

}  // namespace tamrivel::test
