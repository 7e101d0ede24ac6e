#include "platform/desktop/audio.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace tamrivel::desktop {

namespace {
// Qt picks its media backend once, at the first player. The FFmpeg one plays the
// app's MP3 files on its own; the GStreamer one needs plugins a desktop may lack.
QObject* chooseBackend(QObject* parent) {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return parent;
}
}  // namespace

MediaAudioPlayer::MediaAudioPlayer(QObject* parent)
    : AudioPlayer(chooseBackend(parent)), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this)) {
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        emit failed(text.isEmpty() ? QStringLiteral("audio playback failed") : text);
    });
}

MediaAudioPlayer::~MediaAudioPlayer() { m_player->stop(); }

void MediaAudioPlayer::stop() { m_player->stop(); }

void MediaAudioPlayer::setLooping(bool looping) {
    m_looping = looping;
    m_player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void MediaAudioPlayer::play(const QString& filePath) {
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(filePath));
    m_player->setLoops(m_looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    m_player->play();
}

qint64 MediaAudioPlayer::durationMs() const { return m_player->duration(); }

bool MediaAudioPlayer::isPlaying() const { return m_player->playbackState() == QMediaPlayer::PlayingState; }

}  // namespace tamrivel::desktop
