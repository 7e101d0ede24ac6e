// The runner's pure parts: argument decoding, the engine project's paths, the choice of
// screen, the display check, the colour-scheme answer and the layer registry.
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "runner/appearance.h"
#include "runner/platform_layers.h"
#include "runner/runner_utils.h"

using namespace tamrivel::runner;
using tamrivel::host::Brightness;

namespace {

QStringList decode(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    return argumentsFromArgv(static_cast<int>(args.size()), argv.data());
}

TEST(RunnerArguments, DecodesEachArgumentAfterTheProgramPath) {
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        QStringList expected;
    };
    const Case cases[] = {
        {"no arguments", {"/opt/tamrivel"}, {}},
        {"plain and with a blank", {"tamrivel", "--a", "two words"}, {"--a", "two words"}},
        {"empty argument kept", {"tamrivel", "", "x"}, {"", "x"}},
        {"non-ASCII", {"tamrivel", "Grüße", "日本語", "\xF0\x9F\x8D\xAF"},
         {QString::fromUtf8("Grüße"), QString::fromUtf8("日本語"), QString::fromUtf8("\xF0\x9F\x8D\xAF")}},
        {"invalid byte", {"tamrivel", "a", "\xFF", "b"}, {"a", "", "b"}},
        {"Latin-1 text", {"tamrivel", "caf\xE9"}, {""}},
        {"truncated sequence", {"tamrivel", "\xE2\x82"}, {""}},
        {"lone continuation byte", {"tamrivel", "x\x80y"}, {""}},
        {"overlong slash", {"tamrivel", "\xC0\xAF"}, {""}},
        {"overlong three bytes", {"tamrivel", "\xE0\x80\xAF"}, {""}},
        {"surrogate half", {"tamrivel", "\xED\xA0\x80"}, {""}},
        {"past U+10FFFF", {"tamrivel", "\xF4\x90\x80\x80"}, {""}},
        {"highest code point", {"tamrivel", "\xF4\x8F\xBF\xBF"}, {QString::fromUtf8("\xF4\x8F\xBF\xBF")}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.argv), c.expected) << c.what;
}

TEST(RunnerPaths, ProjectPathsComeFromTheProgramsRealFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString realDir = root.filePath("my programs/tamrivel 1.5");
    ASSERT_TRUE(QDir().mkpath(realDir));
    const QString program = realDir + "/tamrivel";
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString linkDir = root.filePath("links with blanks");
    ASSERT_TRUE(QDir().mkpath(linkDir));
    const QString fileLink = linkDir + "/start tamrivel";
    ASSERT_TRUE(QFile::link(program, fileLink));
    const QString folderLink = root.filePath("folder link");
    ASSERT_TRUE(QFile::link(realDir, folderLink));
    const QString chained = linkDir + "/via folder link";
    ASSERT_TRUE(QFile::link(folderLink + "/tamrivel", chained));

    const QString canonicalProgram = QFileInfo(program).canonicalFilePath();
    const QString canonicalDir = QFileInfo(realDir).canonicalFilePath();
    for (const QString& start : {program, fileLink, folderLink + "/tamrivel", chained}) {
        const QString resolved = resolveProgramPath(start);
        EXPECT_EQ(resolved, canonicalProgram) << start.toStdString();
        const EngineProject project = buildEngineProject(resolved, {"--a"});
        EXPECT_EQ(project.programPath, canonicalProgram);
        EXPECT_EQ(project.programDir, canonicalDir);
        EXPECT_EQ(project.appLibrary, canonicalDir + "/data/app.so");
        EXPECT_EQ(project.assetDir, canonicalDir + "/data/app_assets");
        EXPECT_EQ(project.arguments, QStringList{"--a"});
    }
    EXPECT_TRUE(resolveProgramPath(root.filePath("missing")).isEmpty());
    QFile::remove(program);
    EXPECT_TRUE(resolveProgramPath(fileLink).isEmpty()) << "a dangling link has no program";
}

TEST(RunnerPaths, RunningProgramResolvesThroughProc) {
    const QString self = resolveProgramPath("/proc/self/exe");
    EXPECT_FALSE(self.isEmpty());
    EXPECT_TRUE(QFileInfo(self).isAbsolute());
    EXPECT_FALSE(QFileInfo(self).isSymLink());
    EXPECT_EQ(QFileInfo(self).fileName(), QStringLiteral("runner_unit_test"));
}

TEST(RunnerScreens, NearestScreenToAPoint) {
    const QList<QRect> sideBySide = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QList<QRect> gap = {QRect(0, 0, 100, 100), QRect(300, 0, 100, 100)};
    struct Case {
        const char* what;
        QList<QRect> screens;
        QPoint point;
        int expected;
    };
    const Case cases[] = {
        {"no screens", {}, QPoint(10, 10), -1},
        {"inside the first", sideBySide, QPoint(10, 10), 0},
        {"inside the second", sideBySide, QPoint(2000, 10), 1},
        {"last pixel of the first", sideBySide, QPoint(1919, 1079), 0},
        {"first pixel of the second", sideBySide, QPoint(1920, 0), 1},
        {"below the second only", sideBySide, QPoint(2500, 1050), 1},
        {"left of everything", {QRect(100, 100, 50, 50), QRect(-500, 0, 100, 100)}, QPoint(-1000, 10), 1},
        {"in a gap, nearer the right", gap, QPoint(250, 50), 1},
        {"in a gap, nearer the left", gap, QPoint(150, 50), 0},
        {"in a gap, equally near: the first", gap, QPoint(199, 50), 0},
        {"screen not at the origin", {QRect(-1280, 0, 1280, 1024), QRect(0, 0, 800, 600)}, QPoint(10, 10), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(nearestScreenIndex(c.screens, c.point), c.expected) << c.what;
}

TEST(RunnerDisplay, NeedsADisplayServerOnlyForPlatformsThatUseOne) {
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        bool fails;
    };
    const Case cases[] = {
        {"", "", "", true},
        {"xcb", "", "", true},
        {"xcb:nograb", "", "", true},
        {"wayland;xcb", "", "", true},
        {"", ":0", "", false},
        {"xcb", ":3", "", false},
        {"", "", "wayland-0", false},
        {"offscreen", "", "", false},
        {"minimal", "", "", false},
        {"wayland;offscreen", "", "", false},
    };
    for (const Case& c : cases) {
        const QString reason = missingDisplayReason(c.platform, c.display, c.wayland);
        EXPECT_EQ(!reason.isEmpty(), c.fails) << c.platform << " / " << c.display << " / " << c.wayland;
        EXPECT_FALSE(reason.contains('\n'));
        if (c.fails) {
            EXPECT_TRUE(reason.contains("DISPLAY")) << reason.toStdString();
        }
    }
}

QVariant wrapped(const QVariant& value, int depth) {
    QVariant result = value;
    for (int i = 0; i < depth; ++i) result = QVariant::fromValue(QDBusVariant(result));
    return result;
}

QDBusMessage readCall() {
    return QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                          "org.freedesktop.portal.Settings", "Read");
}

QDBusMessage readReply(const QVariant& value) { return readCall().createReply(value); }

TEST(RunnerAppearance, ColorSchemeValueGivesBrightness) {
    struct Case {
        const char* what;
        QVariant value;
        std::optional<Brightness> expected;
    };
    const Case cases[] = {
        {"no preference", QVariant(0u), Brightness::Light},
        {"prefer dark", QVariant(1u), Brightness::Dark},
        {"prefer light", QVariant(2u), Brightness::Light},
        {"unknown number", QVariant(7u), Brightness::Light},
        {"signed dark", QVariant(1), Brightness::Dark},
        {"dark in one variant", wrapped(1u, 1), Brightness::Dark},
        {"dark in two variants", wrapped(1u, 2), Brightness::Dark},
        {"light in three variants", wrapped(2u, 3), Brightness::Light},
        {"not a number", QVariant(QStringLiteral("dark")), std::nullopt},
        {"wrapped text", wrapped(QStringLiteral("1"), 2), std::nullopt},
        {"nothing", QVariant(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(brightnessFromColorScheme(c.value), c.expected) << c.what;
}

TEST(RunnerAppearance, ReadReplyChangesBrightnessOnlyWhenItCarriesAValue) {
    struct Case {
        const char* what;
        std::optional<Brightness> current;
        QDBusMessage reply;
        std::optional<Brightness> expected;
    };
    const QDBusMessage error = QDBusMessage::createError("org.freedesktop.portal.Error.NotFound", "no such key");
    const Case cases[] = {
        {"doubly wrapped dark", Brightness::Light, readReply(wrapped(1u, 2)), Brightness::Dark},
        {"doubly wrapped prefer light", Brightness::Dark, readReply(wrapped(2u, 2)), Brightness::Light},
        {"doubly wrapped no preference", Brightness::Dark, readReply(wrapped(0u, 2)), Brightness::Light},
        {"error keeps dark", Brightness::Dark, error, Brightness::Dark},
        {"error keeps light", Brightness::Light, error, Brightness::Light},
        {"empty reply keeps dark", Brightness::Dark, readCall().createReply(QVariantList{}),
         Brightness::Dark},
        {"malformed value keeps dark", Brightness::Dark, readReply(wrapped(QStringLiteral("x"), 2)),
         Brightness::Dark},
        {"no reply at all keeps dark", Brightness::Dark, QDBusMessage(), Brightness::Dark},
        {"first answer: light", std::nullopt, readReply(wrapped(0u, 2)), Brightness::Light},
        {"error before any answer: still unknown", std::nullopt, error, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(brightnessAfterReadReply(c.current, c.reply), c.expected) << c.what;
}

TEST(RunnerLayers, RegistryFindsLayersByName) {
    PlatformLayerRegistry registry;
    QObject tray, audio, other;
    EXPECT_TRUE(registry.add("tray", &tray));
    EXPECT_TRUE(registry.add("audio", &audio));
    EXPECT_FALSE(registry.add("tray", &other)) << "a name is taken once";
    EXPECT_FALSE(registry.add("", &other));
    EXPECT_FALSE(registry.add("none", nullptr));
    EXPECT_EQ(registry.find("tray"), &tray);
    EXPECT_EQ(registry.find("audio"), &audio);
    EXPECT_EQ(registry.find("window"), nullptr);
    EXPECT_EQ(registry.names(), (QStringList{"tray", "audio"}));
    {
        QObject shortLived;
        ASSERT_TRUE(registry.add("short", &shortLived));
    }
    EXPECT_EQ(registry.find("short"), nullptr) << "a deleted layer is not handed out";
}

}  // namespace
