// The app's device services over fake platform parts: sound names and player modes,
// the wake lock's owners, the private share folder and the link opener's refusals.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "harness/test_env.h"
#include "l10n/texts.h"
#include "services/device/assets.h"
#include "services/device/link_opener.h"
#include "services/device/share_service.h"
#include "services/device/sound_service.h"
#include "services/device/wake_lock_service.h"
#include "utils/notice_host.h"

using namespace tamrivel;

namespace {

class FakePlayer : public desktop::AudioPlayer {
public:
    QStringList log;
    bool loop = false;
    void stop() override { log << "stop"; }
    void setLooping(bool looping) override {
        loop = looping;
        log << (looping ? "loop" : "once");
    }
    bool looping() const override { return loop; }
    void play(const QString& path) override { log << "play " + QFileInfo(path).fileName(); }
};

class SoundServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setAppAssetDir(test::buildDir() + "/data/app_assets");
        auto a = std::make_unique<FakePlayer>();
        auto n = std::make_unique<FakePlayer>();
        alert = a.get();
        noise = n.get();
        SoundService::instance().setPlayers(std::move(a), std::move(n));
    }
    void TearDown() override { SoundService::instance().setPlayers(nullptr, nullptr); }
    FakePlayer* alert = nullptr;
    FakePlayer* noise = nullptr;
};

TEST(SoundNames, AssetsAndKnownNames) {
    EXPECT_EQ(SoundService::alertAsset("Digital"), "audios/digital.mp3");
    EXPECT_EQ(SoundService::alertAsset("Rain"), "audios/rain.mp3");
    struct Case {
        const char* stored;
        const char* alert;
        const char* noise;
    } cases[] = {
        {"Chime", "Chime", "Rain"}, {"Ocean", "Bell", "Ocean"}, {"chime", "Bell", "Rain"},
        {"../../etc/passwd", "Bell", "Rain"}, {"", "Bell", "Rain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SoundService::knownAlert(c.stored), c.alert) << c.stored;
        EXPECT_EQ(SoundService::knownNoise(c.stored), c.noise) << c.stored;
    }
    // Every known name has its file in the built asset folder.
    setAppAssetDir(test::buildDir() + "/data/app_assets");
    for (const QString& name : SoundService::alertNames() + SoundService::noiseNames()) {
        EXPECT_TRUE(QFileInfo::exists(assetPath(SoundService::alertAsset(name)))) << name.toStdString();
    }
}

TEST_F(SoundServiceTest, AlertPlaysOnceAndNoiseLoopsUntilAPreviewPlaysOnce) {
    SoundService& sounds = SoundService::instance();
    sounds.playAlert("Chime");
    EXPECT_EQ(alert->log, (QStringList{"stop", "once", "play chime.mp3"}));
    sounds.startNoise("Forest");
    sounds.previewNoise("Wind");
    EXPECT_FALSE(noise->looping());
    sounds.startNoise("Wind");  // loops again before it plays
    EXPECT_EQ(noise->log, (QStringList{"stop", "loop", "play forest.mp3", "stop", "once", "play wind.mp3", "stop",
                                       "loop", "play wind.mp3"}));
    sounds.stopNoise();
    EXPECT_EQ(noise->log.back(), "stop");
    EXPECT_EQ(alert->log.size(), 3);  // the noise never touched the alert player
}

TEST_F(SoundServiceTest, UnknownNamePlaysTheDefaultAndAMissingFileIsSkipped) {
    SoundService& sounds = SoundService::instance();
    sounds.playAlert("Gong");
    sounds.startNoise("Thunder");
    EXPECT_EQ(alert->log.back(), "play bell.mp3");
    EXPECT_EQ(noise->log.back(), "play rain.mp3");

    test::TempDataDir dir;
    setAppAssetDir(dir.root());  // no sound files here
    sounds.playAlert("Bell");
    EXPECT_EQ(alert->log.back(), "once");  // stopped, not played, no error to the caller
}

class FakeInhibitor : public desktop::ScreenInhibitor {
public:
    explicit FakeInhibitor(QStringList* log) : m_log(log) {}
    void setInhibited(bool on) override { *m_log << (on ? "on" : "off"); }

private:
    QStringList* m_log;
};

TEST(WakeLockService, OnWhileAnyOwnerHoldsIt) {
    QStringList log;
    WakeLockService::setInhibitor(std::make_unique<FakeInhibitor>(&log));
    QObject a, b;
    WakeLockService::acquire(&a);
    WakeLockService::acquire(&b);
    WakeLockService::release(&a);
    EXPECT_EQ(log, QStringList{"on"});
    EXPECT_TRUE(WakeLockService::isHeld());
    WakeLockService::release(&b);
    WakeLockService::release(&b);
    EXPECT_EQ(log, (QStringList{"on", "off"}));
    {
        QObject c;
        WakeLockService::acquire(&c);
    }
    EXPECT_EQ(log, (QStringList{"on", "off", "on", "off"}));
    EXPECT_EQ(WakeLockService::ownerCount(), 0);
    WakeLockService::setInhibitor(nullptr);
}

class FakeShare : public desktop::ShareTarget {
public:
    bool accept = true;
    bool throwing = false;
    QStringList paths;
    bool shareFile(const QString& path, const QByteArray&, const QString& mime) override {
        if (throwing) throw std::runtime_error("no desktop");
        paths << path + " " + mime;
        return accept;
    }
};

class ShareTest : public test::DataDirTest {
protected:
    void SetUp() override {
        auto f = std::make_unique<FakeShare>();
        fake = f.get();
        setShareTarget(std::move(f));
    }
    void TearDown() override { setShareTarget(nullptr); }
    FakeShare* fake = nullptr;
};

TEST_F(ShareTest, WritesIntoAPrivateFolderAndReportsShared) {
    const QByteArray png("\x89PNG-one", 8);
    ShareImageResult r = shareImageBytes(png, "tamrivel_weekly_report.png");
    ASSERT_EQ(r.outcome, ShareImageOutcome::Shared);
    ASSERT_TRUE(r.path);
    EXPECT_TRUE(r.path->startsWith(dataDir.home() + "/.cache/tamrivel/shared/"));
    QFile file(*r.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(*r.path).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fake->paths, QStringList{*r.path + " image/png"});

    // The same name again replaces the file.
    r = shareImageBytes("second", "tamrivel_weekly_report.png");
    QFile again(*r.path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "second");
}

TEST_F(ShareTest, FailuresReportFailedWithThePathOnlyWhenAFileWasWritten) {
    fake->accept = false;
    ShareImageResult r = shareImageBytes("png", "a.png");
    EXPECT_EQ(r.outcome, ShareImageOutcome::Failed);
    EXPECT_TRUE(r.path.has_value());
    fake->accept = true;
    fake->throwing = true;
    r = shareImageBytes("png", "b.png");
    EXPECT_EQ(r.outcome, ShareImageOutcome::Failed);
    EXPECT_TRUE(r.path.has_value());
    fake->throwing = false;

    for (const char* bad : {"", "..", "../escape.png", "sub/x.png"}) {
        r = shareImageBytes("png", bad);
        EXPECT_EQ(r.outcome, ShareImageOutcome::Failed) << bad;
        EXPECT_FALSE(r.path.has_value()) << bad;
    }

    // A folder that cannot be written.
    qputenv("XDG_CACHE_HOME", (dataDir.root() + "/cache-file").toUtf8());
    QFile blocker(dataDir.root() + "/cache-file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    r = shareImageBytes("png", "c.png");
    EXPECT_EQ(r.outcome, ShareImageOutcome::Failed);
    EXPECT_FALSE(r.path.has_value());
    qunsetenv("XDG_CACHE_HOME");
}

class FakeOpener : public desktop::UrlOpener {
public:
    explicit FakeOpener(QStringList* opened, bool works) : m_opened(opened), m_works(works) {}
    bool open(const QUrl& url) override {
        *m_opened << url.toString();
        return m_works;
    }

private:
    QStringList* m_opened;
    bool m_works;
};

TEST(OpenExternalUrl, OpensOnlyWebAddressesAndOtherwiseShowsTheNotice) {
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/about", true}, {"HTTP://example.org", true},  {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},      {"ftp://example.org", false},  {"not a url at all", false},
        {"https://", false},                 {"", false},
    };
    for (bool zh : {false, true}) {
        Texts::instance().setLanguageSetting(zh ? "zh" : "en");
        for (const Case& c : cases) {
            QStringList opened;
            setUrlOpener(std::make_unique<FakeOpener>(&opened, true));
            NoticeHost host;
            const bool ok = openExternalUrl(NoticeContext(&host, Texts::instance().language()), c.url);
            EXPECT_EQ(ok, c.opens) << c.url;
            EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
            EXPECT_EQ(host.visible(), !c.opens) << c.url;
            if (!c.opens) {
                EXPECT_EQ(host.text(), zh ? "无法打开官网，请稍后重试"
                                          : "Unable to open the website. Please try again later.");
            }
        }
    }
    // The browser cannot be started.
    QStringList opened;
    setUrlOpener(std::make_unique<FakeOpener>(&opened, false));
    NoticeHost host;
    EXPECT_FALSE(openExternalUrl(NoticeContext(&host, Language::En), "https://example.org"));
    EXPECT_TRUE(host.visible());
    setUrlOpener(nullptr);
    Texts::instance().setLanguageSetting(std::nullopt);
}

}  // namespace
