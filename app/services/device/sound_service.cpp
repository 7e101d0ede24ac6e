#include "services/device/sound_service.h"

#include <QFileInfo>

#include "services/device/assets.h"
#include "services/focus/sound_names.h"
#include "services/log/app_file_logger.h"

namespace tamrivel {

SoundService& SoundService::instance() {
    static SoundService* service = new SoundService();
    return *service;
}

const QStringList& SoundService::alertNames() {
    static const QStringList names = focus::alertSoundNames();
    return names;
}

const QStringList& SoundService::noiseNames() {
    static const QStringList names = focus::whiteNoiseNames();
    return names;
}

QString SoundService::alertAsset(const QString& name) {
    return QStringLiteral("audios/") + name.toLower() + QStringLiteral(".mp3");
}

QString SoundService::knownAlert(const QString& name) {
    return alertNames().contains(name) ? name : alertNames().front();
}

QString SoundService::knownNoise(const QString& name) {
    return noiseNames().contains(name) ? name : noiseNames().front();
}

void SoundService::setPlayers(std::unique_ptr<desktop::AudioPlayer> alert,
                              std::unique_ptr<desktop::AudioPlayer> noise) {
    m_alert = std::move(alert);
    m_noise = std::move(noise);
    if (m_alert) watch(*m_alert, QStringLiteral("alert"));
    if (m_noise) watch(*m_noise, QStringLiteral("white noise"));
}

void SoundService::ensurePlayers() {
    if (!m_alert || !m_noise) {
        followSystemOutputs();
        setPlayers(m_alert ? std::move(m_alert) : std::make_unique<desktop::MediaAudioPlayer>(),
                   m_noise ? std::move(m_noise) : std::make_unique<desktop::MediaAudioPlayer>());
    }
}

void SoundService::followSystemOutputs() {
    if (m_outputsCheck.active()) return;
    desktop::SystemAudioOutputs& outputs = desktop::SystemAudioOutputs::instance();
    connect(&outputs, &desktop::AudioOutputs::currentChanged, this, [this, &outputs] {
        if (outputs.current().isEmpty()) {
            appFileLogger().info(QStringLiteral("Audio output gone; sounds stay silent"));
        } else {
            appFileLogger().info(QStringLiteral("Audio output: ") + outputs.description());
            m_silentLogged = false;
        }
    });
    m_outputsCheck = Clock::instance().periodic(2000, [&outputs] { outputs.refresh(); });
}

desktop::AudioPlayer& SoundService::alertPlayer() {
    ensurePlayers();
    return *m_alert;
}

desktop::AudioPlayer& SoundService::noisePlayer() {
    ensurePlayers();
    return *m_noise;
}

void SoundService::watch(desktop::AudioPlayer& player, const QString& what) {
    connect(&player, &desktop::AudioPlayer::failed, this, [what](const QString& error) {
        appFileLogger().warning(QStringLiteral("Playing the ") + what + QStringLiteral(" failed"), error);
    });
    connect(&player, &desktop::AudioPlayer::silent, this, [this](const QString& reason) {
        if (m_silentLogged) return;
        m_silentLogged = true;
        appFileLogger().warning(QStringLiteral("Sounds are silent: ") + reason);
    });
}

void SoundService::play(desktop::AudioPlayer& player, const QString& name) {
    const QString path = assetPath(alertAsset(name));
    if (!QFileInfo::exists(path)) {
        appFileLogger().warning(QStringLiteral("Sound file missing: ") + path);
        return;
    }
    player.play(path);
}

void SoundService::playAlert(const QString& name) {
    auto& player = alertPlayer();
    player.stop();
    player.setLooping(false);
    play(player, knownAlert(name));
}

void SoundService::startNoise(const QString& name) {
    auto& player = noisePlayer();
    player.stop();
    player.setLooping(true);
    play(player, knownNoise(name));
}

void SoundService::previewNoise(const QString& name) {
    auto& player = noisePlayer();
    player.stop();
    player.setLooping(false);
    play(player, knownNoise(name));
}

void SoundService::stopNoise() { noisePlayer().stop(); }

}  // namespace tamrivel
