#pragma once

// One audio player over Qt Multimedia (QMediaPlayer + QAudioOutput). Commands are
// accepted at once; playback errors arrive later through failed().
//
// Qt 6.4's FFmpeg backend must never be handed an output without a device behind it:
// its render thread then writes to the null device that QAudioSink::start() returns
// and the process dies. So a player has an output only while the system lists one and
// a stream can be opened on it; without one a play is skipped (silent()), and an
// output that goes away is stopped and dropped before Qt writes to it again.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QAudioOutput;
class QMediaDevices;
class QMediaPlayer;

namespace tamrivel::desktop {

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override = default;

    virtual void stop() = 0;
    virtual void setLooping(bool looping) = 0;
    virtual bool looping() const = 0;
    // Plays the file from its start (once, or looping when set).
    virtual void play(const QString& filePath) = 0;

signals:
    void failed(const QString& error);
    // A play was skipped: there is no audio output to play on.
    void silent(const QString& reason);
};

// The audio output that sounds go to, as the system lists it.
class AudioOutputs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The id of the default output; empty when the system lists none.
    virtual QByteArray current() const = 0;
    // Whether a stream opens on that output now. A listed output can be dead: Qt 6.4's
    // PulseAudio backend keeps listing the outputs of a server that has gone.
    virtual bool canOpen(const QByteArray& id) const = 0;

signals:
    void currentChanged();
};

// Qt's media devices. They announce changes through audioOutputsChanged on some
// backends only (Qt 6.4's PulseAudio one never does), so the owner also calls
// refresh() now and then.
class SystemAudioOutputs final : public AudioOutputs {
    Q_OBJECT
public:
    static SystemAudioOutputs& instance();

    QByteArray current() const override { return m_current; }
    bool canOpen(const QByteArray& id) const override;
    // Reads the list again; emits currentChanged when the default output changed.
    void refresh();
    // A readable name of the current output (for the log).
    QString description() const;

private:
    SystemAudioOutputs();
    QMediaDevices* m_devices;
    QByteArray m_current;
};

// What a MediaAudioPlayer drives: a media player and the output it plays on.
class PlaybackEngine {
public:
    virtual ~PlaybackEngine() = default;
    virtual void setSource(const QString& filePath) = 0;
    virtual void setLooping(bool looping) = 0;
    // Gives the player an output on the device with that id (replacing any other).
    virtual void attach(const QByteArray& outputId) = 0;
    // Stops the player and takes its output away.
    virtual void detach() = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 durationMs() const = 0;
};

class MediaAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    // Qt's player on the system's outputs.
    explicit MediaAudioPlayer(QObject* parent = nullptr);
    // Tests: a given output list and engine (errors of the engine go to reportError()).
    MediaAudioPlayer(AudioOutputs& outputs, std::unique_ptr<PlaybackEngine> engine, QObject* parent = nullptr);
    ~MediaAudioPlayer() override;

    void stop() override;
    void setLooping(bool looping) override;
    bool looping() const override { return m_looping; }
    void play(const QString& filePath) override;

    // For tests: whether the player is playing right now, and the loaded file's length
    // (0 until it has been decoded).
    bool isPlaying() const;
    qint64 durationMs() const;
    // The output the player is attached to; empty while it has none.
    QByteArray attachedOutput() const { return m_attached; }

    void reportError(const QString& error);

private:
    // Attaches to the current output when one exists and opens; false otherwise.
    bool ensureOutput();
    void onOutputChanged();

    AudioOutputs& m_outputs;
    std::unique_ptr<PlaybackEngine> m_engine;
    QByteArray m_attached;
    bool m_looping = false;
    // What the last play asked for, until a stop.
    std::optional<QString> m_wanted;
};

}  // namespace tamrivel::desktop
