#include "harness/test_env.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>
#include <sys/stat.h>

namespace tamrivel::test {

namespace {
const char* const kVars[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME", "XDG_RUNTIME_DIR"};
}

TempDataDir::TempDataDir() {
    if (!m_dir.isValid()) throw std::runtime_error("cannot create a temporary folder");
    for (const char* var : kVars) {
        m_saved[var] = qEnvironmentVariableIsSet(var) ? std::optional(qgetenv(var)) : std::nullopt;
    }
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
    QDir().mkpath(home());
    QDir().mkpath(runtimeDir());
    ::chmod(QFile::encodeName(runtimeDir()).constData(), 0700);
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
}

TempDataDir::~TempDataDir() {
    for (const auto& [var, value] : m_saved) {
        if (value) qputenv(var.constData(), *value);
        else qunsetenv(var.constData());
    }
}

QString buildDir() { return qEnvironmentVariable("TAMRIVEL_BUILD_DIR"); }
QString sourceDir() { return qEnvironmentVariable("TAMRIVEL_SOURCE_DIR"); }

QString artifactsDir() {
    QString dir = qEnvironmentVariable("TAMRIVEL_ARTIFACTS_DIR");
    if (dir.isEmpty()) dir = buildDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir;
}

QString fixturesDir() { return QStringLiteral(TAMRIVEL_FIXTURES_DIR); }

}  // namespace tamrivel::test
