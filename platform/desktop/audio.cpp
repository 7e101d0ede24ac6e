#include "platform/desktop/audio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace tamrivel::desktop {

namespace {

// Qt picks its media backend once, at the first player. The FFmpeg one plays the
// app's MP3 files on its own; the GStreamer one needs plugins a desktop may lack.
void chooseBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

QAudioDevice outputWithId(const QByteArray& id) {
    if (id.isEmpty()) return {};
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        if (device.id() == id) return device;
    return {};
}

class QtPlaybackEngine final : public PlaybackEngine {
public:
    explicit QtPlaybackEngine(MediaAudioPlayer* owner) {
        chooseBackend();
        m_player = std::make_unique<QMediaPlayer>();
        QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, owner,
                         [owner](QMediaPlayer::Error, const QString& text) {
                             owner->reportError(text.isEmpty() ? QStringLiteral("audio playback failed") : text);
                         });
    }
    ~QtPlaybackEngine() override {
        detach();
        m_player.reset();
    }

    void setSource(const QString& filePath) override { m_player->setSource(QUrl::fromLocalFile(filePath)); }
    void setLooping(bool looping) override { m_player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once); }
    void attach(const QByteArray& outputId) override {
        const QAudioDevice device = outputWithId(outputId);
        if (device.isNull()) {
            detach();
            return;
        }
        if (m_output && m_output->device().id() == outputId) return;
        detach();
        m_output = std::make_unique<QAudioOutput>(device);
        m_player->setAudioOutput(m_output.get());
    }
    void detach() override {
        m_player->stop();
        if (!m_output) return;
        m_player->setAudioOutput(nullptr);
        m_output.reset();
    }
    void play() override { m_player->play(); }
    void stop() override { m_player->stop(); }
    bool isPlaying() const override { return m_player->playbackState() == QMediaPlayer::PlayingState; }
    qint64 durationMs() const override { return m_player->duration(); }

private:
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
};

}  // namespace

SystemAudioOutputs& SystemAudioOutputs::instance() {
    static SystemAudioOutputs* outputs = new SystemAudioOutputs();
    return *outputs;
}

SystemAudioOutputs::SystemAudioOutputs() : m_devices(new QMediaDevices(this)) {
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &SystemAudioOutputs::refresh);
    refresh();
}

void SystemAudioOutputs::refresh() {
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    QByteArray id;
    if (!outputs.isEmpty()) {
        const QAudioDevice preferred = QMediaDevices::defaultAudioOutput();
        id = preferred.isNull() ? outputs.front().id() : preferred.id();
    }
    if (id == m_current) return;
    m_current = id;
    emit currentChanged();
}

QString SystemAudioOutputs::description() const {
    const QAudioDevice device = outputWithId(m_current);
    return device.isNull() ? QString() : device.description();
}

bool SystemAudioOutputs::canOpen(const QByteArray& id) const {
    const QAudioDevice device = outputWithId(id);
    if (device.isNull()) return false;
    QAudioFormat format = device.preferredFormat();
    if (!format.isValid()) {
        format.setSampleRate(48000);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
    }
    // The FFmpeg renderer opens its sink the same way and writes to what start()
    // returns without looking: a null here would be a crash there.
    QAudioSink probe(device, format);
    const bool opens = probe.start() != nullptr && probe.error() == QAudio::NoError;
    probe.stop();
    return opens;
}

MediaAudioPlayer::MediaAudioPlayer(QObject* parent)
    : AudioPlayer(parent), m_outputs(SystemAudioOutputs::instance()), m_engine(std::make_unique<QtPlaybackEngine>(this)) {
    connect(&m_outputs, &AudioOutputs::currentChanged, this, &MediaAudioPlayer::onOutputChanged);
}

MediaAudioPlayer::MediaAudioPlayer(AudioOutputs& outputs, std::unique_ptr<PlaybackEngine> engine, QObject* parent)
    : AudioPlayer(parent), m_outputs(outputs), m_engine(std::move(engine)) {
    connect(&m_outputs, &AudioOutputs::currentChanged, this, &MediaAudioPlayer::onOutputChanged);
}

MediaAudioPlayer::~MediaAudioPlayer() { m_engine->detach(); }

void MediaAudioPlayer::reportError(const QString& error) { emit failed(error); }

void MediaAudioPlayer::stop() {
    m_wanted.reset();
    m_engine->stop();
}

void MediaAudioPlayer::setLooping(bool looping) {
    m_looping = looping;
    m_engine->setLooping(looping);
}

void MediaAudioPlayer::play(const QString& filePath) {
    m_engine->stop();
    // The source is set with or without an output: a file that cannot be read is
    // reported either way.
    m_engine->setSource(filePath);
    m_engine->setLooping(m_looping);
    m_wanted = filePath;
    if (!ensureOutput()) {
        emit silent(QStringLiteral("no audio output"));
        return;
    }
    m_engine->play();
}

bool MediaAudioPlayer::ensureOutput() {
    const QByteArray id = m_outputs.current();
    if (id.isEmpty() || !m_outputs.canOpen(id)) {
        if (!m_attached.isEmpty()) {
            m_engine->detach();
            m_attached.clear();
        }
        return false;
    }
    if (m_attached != id) {
        m_engine->attach(id);
        m_attached = id;
    }
    return true;
}

void MediaAudioPlayer::onOutputChanged() {
    const QByteArray id = m_outputs.current();
    if (id == m_attached) return;
    // Gone or replaced: off the old output before Qt writes to it again.
    if (!m_attached.isEmpty()) {
        m_engine->detach();
        m_attached.clear();
    }
    // A looping sound still asked for goes on on the new output; a one-shot is over.
    if (m_wanted && m_looping && !id.isEmpty() && ensureOutput()) m_engine->play();
}

qint64 MediaAudioPlayer::durationMs() const { return m_engine->durationMs(); }

bool MediaAudioPlayer::isPlaying() const { return m_engine->isPlaying(); }

}  // namespace tamrivel::desktop
