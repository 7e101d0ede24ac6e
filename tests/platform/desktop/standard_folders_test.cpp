#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "harness/test_env.h"
#include "platform/desktop/standard_folders.h"

namespace {

using tamrivel::desktop::appDataFolder;
using tamrivel::desktop::ensureFolder;
using tamrivel::desktop::sanitizeFolderName;

struct NameCase {
    const char* label;
    QString in;
    QString out;
};

TEST(SanitizeFolderName, Rules) {
    const QString a255(255, QLatin1Char('a'));
    const NameCase cases[] = {
        {"plain", "app.tamrivel", "app.tamrivel"},
        {"each forbidden character", "a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
        {"trailing blanks and dots", "name . . ", "name"},
        {"leading blanks and dots stay", " .name", " .name"},
        {"dot alone", ".", ""},
        {"dot dot", "..", ""},
        {"only forbidden", "/", "_"},
        {"chinese kept", "番茄钟", "番茄钟"},
        {"exactly 255", a255, a255},
        {"cut to 255", QString(300, QLatin1Char('b')), QString(255, QLatin1Char('b'))},
        {"cut then trailing dot dropped", QString(254, QLatin1Char('c')) + "..x",
         QString(254, QLatin1Char('c'))},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sanitizeFolderName(c.in), c.out) << c.label;
}

TEST(SanitizeFolderName, CutNeverSplitsASurrogatePair) {
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    const QString in = QString(254, QLatin1Char('d')) + smile;
    EXPECT_EQ(sanitizeFolderName(in), QString(254, QLatin1Char('d')));
}

class AppDataFolderTest : public tamrivel::test::DataDirTest {};

TEST_F(AppDataFolderTest, Layout) {
    const QString base = dataDir.dataHome();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    struct Case {
        const char* label;
        QString company, product, expected;
    } cases[] = {
        {"both", "app.tamrivel", "tamrivel", base + "/app.tamrivel/tamrivel"},
        {"sanitised levels", "a:b.", "x/y ", base + "/a_b/x_y"},
        {"no company", "", "tamrivel", base + "/tamrivel"},
        {"company that sanitises to nothing", "..", "tamrivel", base + "/tamrivel"},
        {"no product", "app.tamrivel", "", base + "/app.tamrivel/" + program},
    };
    for (const auto& c : cases)
        EXPECT_EQ(appDataFolder(c.company, c.product), c.expected) << c.label;
}

TEST_F(AppDataFolderTest, FallsBackToHomeWhenXdgDataHomeUnsetOrRelative) {
    const QString expected = dataDir.home() + "/.local/share/co/tamrivel";
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(appDataFolder("co", "tamrivel"), expected);
    qputenv("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(appDataFolder("co", "tamrivel"), expected);
}

TEST_F(AppDataFolderTest, EnsureFolderCreatesParentsAndReportsFailures) {
    const QString nested = dataDir.root() + "/x/y/z";
    EXPECT_EQ(ensureFolder(nested), nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_NO_THROW(ensureFolder(nested));  // already there

    QFile blocker(dataDir.root() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        ensureFolder(dataDir.root() + "/file/sub");
        FAIL() << "a file in the way must be an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("file/sub"), std::string::npos) << e.what();
    }
}

}  // namespace
