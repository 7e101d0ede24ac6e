// The audio player's gate: Qt's player gets an output only while the system lists one
// that opens, and loses it before Qt could write to a device that has gone. A fake
// output list and a fake engine stand in for Qt Multimedia.
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include "platform/desktop/audio.h"

using namespace tamrivel::desktop;

namespace {

class FakeOutputs : public AudioOutputs {
public:
    QByteArray id;
    bool opens = true;
    QByteArray current() const override { return id; }
    bool canOpen(const QByteArray& output) const override { return opens && output == id; }
    void set(const QByteArray& output) {
        id = output;
        emit currentChanged();
    }
};

class FakeEngine : public PlaybackEngine {
public:
    explicit FakeEngine(QStringList* log) : m_log(log) {}
    void setSource(const QString& path) override { *m_log << "source " + path; }
    void setLooping(bool looping) override { m_looping = looping; }
    void attach(const QByteArray& id) override { *m_log << "attach " + QString::fromLatin1(id); }
    void detach() override { *m_log << "detach"; }
    void play() override { *m_log << (m_looping ? "play looping" : "play once"); }
    void stop() override { *m_log << "stop"; }
    bool isPlaying() const override { return false; }
    qint64 durationMs() const override { return 0; }

private:
    QStringList* m_log;
    bool m_looping = false;
};

struct Gate {
    FakeOutputs outputs;
    QStringList log;
    MediaAudioPlayer player{outputs, std::make_unique<FakeEngine>(&log)};
    QSignalSpy silent{&player, &AudioPlayer::silent};
    // What the engine was told since the last look.
    QStringList take() { return std::exchange(log, {}); }
};

TEST(AudioGate, PlaysOnlyOnAnOutputThatExistsAndOpens) {
    struct Case {
        const char* what;
        QByteArray output;
        bool opens;
        QStringList engine;  // after setSource of bell.mp3
        int silent;
    };
    const Case cases[] = {
        {"no output listed", "", true, {}, 1},
        {"a listed output that does not open (its server has gone)", "speakers", false, {}, 1},
        {"an output that opens", "speakers", true, {"attach speakers", "play once"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gate g;
        g.outputs.id = c.output;
        g.outputs.opens = c.opens;
        g.player.play("bell.mp3");
        // The source is always set, so an unreadable file is reported either way.
        QStringList expected{"stop", "source bell.mp3"};
        expected += c.engine;
        EXPECT_EQ(g.take(), expected);
        EXPECT_EQ(g.silent.count(), c.silent);
        EXPECT_EQ(g.player.attachedOutput(), c.silent ? QByteArray() : c.output);
    }
}

TEST(AudioGate, FollowsOutputsThatGoAndCome) {
    Gate g;
    g.outputs.id = "speakers";
    g.player.setLooping(true);
    g.player.play("rain.mp3");
    g.take();

    // Gone while the noise plays: off it at once, nothing plays.
    g.outputs.set("");
    EXPECT_EQ(g.take(), QStringList{"detach"});
    EXPECT_EQ(g.player.attachedOutput(), QByteArray());

    // Another appears: the noise still asked for goes on there.
    g.outputs.set("headphones");
    EXPECT_EQ(g.take(), (QStringList{"attach headphones", "play looping"}));

    // Replaced by a third: detached from the old one before the new one.
    g.outputs.set("hdmi");
    EXPECT_EQ(g.take(), (QStringList{"detach", "attach hdmi", "play looping"}));

    // Stopped: a later output plays nothing.
    g.player.stop();
    g.outputs.set("");
    g.outputs.set("speakers");
    EXPECT_EQ(g.take(), (QStringList{"stop", "detach"}));

    // A one-shot cut off by a lost output is over; it does not start again.
    g.player.setLooping(false);
    g.player.play("bell.mp3");
    g.outputs.set("");
    g.outputs.set("headphones");
    EXPECT_EQ(g.take(), (QStringList{"stop", "source bell.mp3", "attach speakers", "play once", "detach"}));
    EXPECT_EQ(g.silent.count(), 0);
}

TEST(AudioGate, AListedOutputThatStopsOpeningIsLeft) {
    Gate g;
    g.outputs.id = "speakers";
    g.player.play("bell.mp3");
    g.take();
    // The server died; the list still shows the output.
    g.outputs.opens = false;
    g.player.play("bell.mp3");
    EXPECT_EQ(g.take(), (QStringList{"stop", "source bell.mp3", "detach"}));
    EXPECT_EQ(g.silent.count(), 1);
}

}  // namespace
