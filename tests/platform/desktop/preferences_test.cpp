#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include "harness/test_env.h"
#include "platform/desktop/preferences.h"

namespace {

using tamrivel::desktop::Preferences;
using tamrivel::desktop::PreferencesError;

class PreferencesTest : public tamrivel::test::DataDirTest {
protected:
    QString folder() const { return dataDir.dataHome() + "/co/tamrivel"; }
    QString path() const { return folder() + "/preferences.json"; }

    std::unique_ptr<Preferences> open() {
        return Preferences::load(path(), [this](const QString& w) { warnings << w; });
    }
    static QByteArray readAll(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeRaw(const QString& p, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QStringList filesInFolder() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    QStringList warnings;
};

TEST_F(PreferencesTest, TypedValuesSurviveAReopen) {
    const std::vector<std::pair<QString, Preferences::Value>> values = {
        {"b_true", true},
        {"b_false", false},
        {"i_zero", qint64(0)},
        {"i_negative", qint64(-7)},
        {"i_large", (qint64(1) << 62) + 1},  // beyond a double's exact range
        {"d_fraction", 0.1},
        {"d_whole", 3.0},  // stays a double, not an int
        {"d_huge", -2.5e300},
        {"s_empty", QString("")},
        {"s_mixed", QString("万花园 \"quoted\"\nline\\")},
        {"l_empty", QStringList()},
        {"l_two", QStringList({"a", "b c"})},
    };
    {
        auto p = open();
        for (const auto& [key, value] : values) {
            std::visit(
                [&p, &key](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, bool>)
                        p->setBool(key, v);
                    else if constexpr (std::is_same_v<T, qint64>)
                        p->setInt(key, v);
                    else if constexpr (std::is_same_v<T, double>)
                        p->setDouble(key, v);
                    else if constexpr (std::is_same_v<T, QString>)
                        p->setString(key, v);
                    else
                        p->setStringList(key, v);
                },
                value);
        }
    }
    auto p = open();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    EXPECT_EQ(p->keys().size(), static_cast<qsizetype>(values.size()));
    for (const auto& [key, value] : values) {
        const std::string k = key.toStdString();
        switch (value.index()) {
            case 0:
                EXPECT_EQ(p->getBool(key), std::get<bool>(value)) << k;
                break;
            case 1:
                EXPECT_EQ(p->getInt(key), std::get<qint64>(value)) << k;
                break;
            case 2:
                EXPECT_EQ(p->getDouble(key), std::get<double>(value)) << k;
                break;
            case 3:
                EXPECT_EQ(p->getString(key), std::get<QString>(value)) << k;
                break;
            case 4:
                EXPECT_EQ(p->getStringList(key), std::get<QStringList>(value)) << k;
                break;
        }
    }
    EXPECT_EQ(p->getString("missing"), std::nullopt);
    EXPECT_THROW(p->getInt("d_whole"), PreferencesError);
    EXPECT_THROW(p->getString("i_zero"), PreferencesError);
    EXPECT_THROW(p->setDouble("nan", std::nan("")), PreferencesError);
    EXPECT_FALSE(p->contains("nan"));

    p->remove("s_empty");
    p->remove("never-there");
    EXPECT_FALSE(open()->contains("s_empty"));
    EXPECT_TRUE(open()->contains("s_mixed"));
}

TEST_F(PreferencesTest, FilesArePrivateWhateverTheUmask) {
    const mode_t saved = ::umask(0);
    open()->setString("device_id", "x");
    ::umask(saved);
    for (const QString& f : {path(), path() + ".bak"}) {
        struct stat st {};
        ASSERT_EQ(::stat(f.toLocal8Bit().constData(), &st), 0) << f.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f.toStdString();
    }
    // A file made readable by others is made private again by the next write.
    ::chmod(path().toLocal8Bit().constData(), 0644);
    open()->setInt("focusCount", 1);
    struct stat st {};
    ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PreferencesTest, WritesLeaveOnlyTheFileAndItsCopy) {
    auto p = open();
    for (int i = 0; i < 20; ++i) p->setInt("n", i);
    EXPECT_EQ(filesInFolder(), QStringList({"preferences.json", "preferences.json.bak"}));
    EXPECT_EQ(readAll(path()), readAll(path() + ".bak"));
    EXPECT_EQ(open()->getInt("n"), 19);
}

// What is on disk before a load, and what the load must do.
struct LoadCase {
    const char* label;
    std::optional<QByteArray> main;    // none: no file
    std::optional<QByteArray> backup;  // none: no file
    enum { Main, Backup, Empty, Error } expect;
};

const QByteArray kGoodMain =
    R"({"format":1,"values":{"device_id":{"type":"text","value":"from-main"}}})";
const QByteArray kGoodBackup =
    R"({"format":1,"values":{"device_id":{"type":"text","value":"from-backup"}}})";

TEST_F(PreferencesTest, DamagedFilesAndTheLastGoodCopy) {
    const LoadCase cases[] = {
        {"good main, no copy", kGoodMain, std::nullopt, LoadCase::Main},
        {"good main, damaged copy", kGoodMain, QByteArray("{"), LoadCase::Main},
        {"garbage main, good copy", QByteArray("\x01\x02garbage"), kGoodBackup, LoadCase::Backup},
        {"empty main, good copy", QByteArray(""), kGoodBackup, LoadCase::Backup},
        {"truncated main, good copy", kGoodMain.left(30), kGoodBackup, LoadCase::Backup},
        {"wrong type tag, good copy",
         R"({"format":1,"values":{"device_id":{"type":"int","value":"x"}}})", kGoodBackup,
         LoadCase::Backup},
        {"not an object, good copy", QByteArray("[1,2]"), kGoodBackup, LoadCase::Backup},
        {"missing main, good copy", std::nullopt, kGoodBackup, LoadCase::Backup},
        {"garbage main, no copy", QByteArray("garbage"), std::nullopt, LoadCase::Error},
        {"garbage main, garbage copy", QByteArray("garbage"), QByteArray("{"), LoadCase::Error},
        {"missing main, damaged copy", std::nullopt, QByteArray("{"), LoadCase::Error},
        {"nothing at all", std::nullopt, std::nullopt, LoadCase::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        warnings.clear();
        if (c.main) writeRaw(path(), *c.main);
        if (c.backup) writeRaw(path() + ".bak", *c.backup);
        const QByteArray mainBefore = readAll(path());

        if (c.expect == LoadCase::Error) {
            try {
                open();
                ADD_FAILURE() << "no error";
            } catch (const PreferencesError& e) {
                EXPECT_NE(std::string(e.what()).find("preferences.json"), std::string::npos);
            }
            EXPECT_EQ(readAll(path()), mainBefore) << "a damaged file is never replaced";
            continue;
        }
        auto p = open();
        switch (c.expect) {
            case LoadCase::Main:
                EXPECT_EQ(p->getString("device_id"), QString("from-main"));
                EXPECT_TRUE(warnings.isEmpty());
                break;
            case LoadCase::Backup:
                EXPECT_EQ(p->getString("device_id"), QString("from-backup"));
                ASSERT_EQ(warnings.size(), 1);
                EXPECT_TRUE(warnings[0].contains("last good copy")) << warnings[0].toStdString();
                EXPECT_EQ(readAll(path()), mainBefore) << "loading alone writes nothing";
                break;
            default:
                EXPECT_TRUE(p->keys().isEmpty());
                EXPECT_TRUE(warnings.isEmpty());
                EXPECT_TRUE(filesInFolder().isEmpty()) << "loading alone writes nothing";
                break;
        }
        // The next write puts the recovered values back into the main file.
        p->setBool("written", true);
        auto again = open();
        EXPECT_EQ(again->getBool("written"), true);
        if (c.expect != LoadCase::Empty) {
            EXPECT_EQ(again->getString("device_id"), p->getString("device_id"));
        }
    }
}

// Ways a write can fail; each must reach the caller and keep what was stored.
class PreferencesWriteFailureTest : public PreferencesTest {
protected:
    void expectNothingLost(Preferences& p, const QByteArray& onDiskBefore) {
        EXPECT_EQ(p.getString("device_id"), QString("keep-me"));
        EXPECT_FALSE(p.contains("new"));
        EXPECT_EQ(readAll(path()), onDiskBefore);
        EXPECT_EQ(filesInFolder(), QStringList({"preferences.json", "preferences.json.bak"}))
            << "no partial file left behind";
    }
    std::unique_ptr<Preferences> stored() {
        auto p = open();
        p->setString("device_id", "keep-me");
        return p;
    }
};

TEST_F(PreferencesWriteFailureTest, FolderNoLongerWritable) {
    auto p = stored();
    const QByteArray before = readAll(path());
    // A plain file where the folder was: no one can write there, root included.
    const QString aside = folder() + ".aside";
    ASSERT_TRUE(QDir().rename(folder(), aside));
    writeRaw(folder(), "a file, not a folder");
    EXPECT_THROW(p->setString("new", "value"), PreferencesError);
    EXPECT_THROW(p->remove("device_id"), PreferencesError);
    ASSERT_TRUE(QFile::remove(folder()));
    ASSERT_TRUE(QDir().rename(aside, folder()));
    expectNothingLost(*p, before);
    EXPECT_EQ(open()->getString("device_id"), QString("keep-me"));
}

TEST_F(PreferencesWriteFailureTest, DiskFullHalfwayThroughTheWrite) {
    auto p = stored();
    const QByteArray before = readAll(path());
    // A file-size limit makes the write fail part way, as a full disk does; it binds
    // root too.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(before.size() + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    bool threw = false;
    try {
        p->setString("new", QString(4096, QLatin1Char('x')));
    } catch (const PreferencesError&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(threw);
    expectNothingLost(*p, before);
    EXPECT_EQ(open()->getString("device_id"), QString("keep-me"));
}

TEST_F(PreferencesWriteFailureTest, FolderCannotBeCreated) {
    writeRaw(dataDir.dataHome() + "/blocker", "a file, not a folder");
    auto p = Preferences::load(dataDir.dataHome() + "/blocker/tamrivel/preferences.json");
    EXPECT_THROW(p->setString("device_id", "x"), PreferencesError);
    EXPECT_FALSE(p->contains("device_id"));
}

}  // namespace
