#pragma once

// One audio player over Qt Multimedia (QMediaPlayer + QAudioOutput). Commands are
// accepted at once; playback errors arrive later through failed().

#include <QObject>
#include <QString>

class QAudioOutput;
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
};

class MediaAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    explicit MediaAudioPlayer(QObject* parent = nullptr);
    ~MediaAudioPlayer() override;

    void stop() override;
    void setLooping(bool looping) override;
    bool looping() const override { return m_looping; }
    void play(const QString& filePath) override;

    // For tests: whether the player is playing right now, and the loaded file's length
    // (0 until it has been decoded).
    bool isPlaying() const;
    qint64 durationMs() const;

private:
    QMediaPlayer* m_player;
    QAudioOutput* m_output;
    bool m_looping = false;
};

}  // namespace tamrivel::desktop
