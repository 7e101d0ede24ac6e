#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <stdexcept>

#include "harness/test_env.h"
#include "platform/desktop/autostart.h"

namespace tamrivel::desktop {
namespace {

// Reads an Exec value back the way a desktop-entry launcher does: the string type's
// escapes, then "%%", then one double-quoted argument with its backslash escapes.
QString launcherArgument(const QString& exec) {
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            unescaped += next == 's' ? QChar(' ') : next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
        } else {
            unescaped += exec[i];
        }
    }
    unescaped.replace("%%", "%");
    if (unescaped.size() < 2 || !unescaped.startsWith('"') || !unescaped.endsWith('"')) return "<not quoted>";
    QString argument;
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        QChar c = unescaped[i];
        if (c == '\\') {
            c = unescaped[++i];
            if (c != '"' && c != '`' && c != '$' && c != '\\') return "<bad escape>";
        } else if (c == '"' || c == '`' || c == '$') {
            return "<unescaped reserved character>";
        }
        argument += c;
    }
    return argument;
}

TEST(LaunchAtLogin, TheExecValueQuotesAnyProgramPath) {
    struct Case {
        QString path;
        QString exec;
    };
    const Case cases[] = {
        {"/usr/bin/tamrivel", R"("/usr/bin/tamrivel")"},
        {"/opt/my apps/tamrivel", R"("/opt/my apps/tamrivel")"},
        {R"(/opt/say "hi"/tamrivel)", R"("/opt/say \\"hi\\"/tamrivel")"},
        {"/opt/$HOME/`id`/tamrivel", R"("/opt/\\$HOME/\\`id\\`/tamrivel")"},
        {R"(/opt/back\slash/tamrivel)", R"("/opt/back\\\\slash/tamrivel")"},
        {"/opt/100%/%f/tamrivel", R"("/opt/100%%/%%f/tamrivel")"},
        {"/home/李雷/应用/tamrivel", R"("/home/李雷/应用/tamrivel")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(LaunchAtLogin::execValue(c.path), c.exec);
        EXPECT_EQ(launcherArgument(LaunchAtLogin::execValue(c.path)), c.path);
    }
}

class LaunchAtLoginFiles : public test::DataDirTest {
protected:
    QString entry() const { return dataDir.configHome() + "/autostart/tamrivel.desktop"; }
    void rewrite(const QString& from, const QString& to) {
        QFile file(entry());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        text.replace(from, to);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
};

TEST_F(LaunchAtLoginFiles, EnableWritesTheEntryThatRunsThisProgramAndDisableRemovesIt) {
    LaunchAtLogin launch;
    EXPECT_THROW(launch.enable(), std::runtime_error);
    EXPECT_THROW(launch.disable(), std::runtime_error);
    EXPECT_FALSE(launch.isEnabled());

    const QString program = dataDir.root() + "/my apps/tamrivel";
    launch.setup("tamrivel", program);
    EXPECT_EQ(launch.entryPath(), entry());
    EXPECT_FALSE(launch.isEnabled());  // set up only: nothing written
    EXPECT_FALSE(QFileInfo::exists(entry()));

    launch.enable();
    EXPECT_TRUE(launch.isEnabled());
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nExec=" + LaunchAtLogin::execValue(program) + "\n")) << text.toStdString();

    // Turned off by the desktop's own settings, or pointing at another copy: not on.
    struct Edit {
        QString from;
        QString to;
    };
    for (const Edit& e : {Edit{"X-GNOME-Autostart-enabled=true", "X-GNOME-Autostart-enabled=false"},
                          Edit{"Terminal=false", "Terminal=false\nHidden=true"},
                          Edit{"my apps", "other apps"}}) {
        SCOPED_TRACE(e.to.toStdString());
        launch.enable();
        rewrite(e.from, e.to);
        EXPECT_FALSE(launch.isEnabled());
    }
    launch.enable();  // writing again mends it
    EXPECT_TRUE(launch.isEnabled());

    launch.disable();
    EXPECT_FALSE(QFileInfo::exists(entry()));
    EXPECT_FALSE(launch.isEnabled());
    launch.disable();  // already gone
}

TEST_F(LaunchAtLoginFiles, ARelativeConfigHomeIsIgnoredAndANameCannotAddLines) {
    qputenv("XDG_CONFIG_HOME", "relative/config");
    LaunchAtLogin launch;
    launch.setup("tamrivel", "/usr/bin/tamrivel");
    EXPECT_EQ(launch.entryPath(), dataDir.home() + "/.config/autostart/tamrivel.desktop");
    launch.enable();
    EXPECT_TRUE(QFileInfo::exists(dataDir.home() + "/.config/autostart/tamrivel.desktop"));

    const QString text = LaunchAtLogin::entryText("tam\nExec=/bin/evil", "/usr/bin/tamrivel");
    EXPECT_EQ(text.count("\nExec="), 1) << text.toStdString();
}

}  // namespace
}  // namespace tamrivel::desktop
