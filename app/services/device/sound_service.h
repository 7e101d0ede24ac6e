#pragma once

// The end-of-focus alert and the white noise, each on its own player so an alert
// sounds over the noise. Names come from the preferences: one that is not a known
// sound plays the default ("Bell" for alerts, "Rain" for noises). A failure to play
// is written to the log and never reaches the caller: a session goes on silently.
// Without an audio output nothing is played (written to the log once); the outputs
// are looked at again every two seconds, so one that appears or goes is followed.
// QML: the singleton `Sounds` (Sounds.playAlert("Chime"), Sounds.previewNoise("Rain")).

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/clock/clock.h"
#include "platform/desktop/audio.h"

namespace tamrivel {

class SoundService : public QObject {
    Q_OBJECT
public:
    static SoundService& instance();

    static const QStringList& alertNames();  // "Bell", "Chime", "Digital"
    static const QStringList& noiseNames();  // "Rain", "Forest", "Ocean", "Wind"
    // "audios/" + the name in lower case + ".mp3", inside the asset folder's "assets/".
    static QString alertAsset(const QString& name);
    // The name itself when it is a known alert (or noise), otherwise the default.
    static QString knownAlert(const QString& name);
    static QString knownNoise(const QString& name);

    // Stops the alert player and plays the alert once.
    Q_INVOKABLE void playAlert(const QString& name);
    // Stops the noise player, sets it looping and plays the noise.
    Q_INVOKABLE void startNoise(const QString& name);
    // Stops the noise player, sets it to play once and plays the noise.
    Q_INVOKABLE void previewNoise(const QString& name);
    Q_INVOKABLE void stopNoise();

    // Tests put their own players in; the defaults are Qt Multimedia players.
    void setPlayers(std::unique_ptr<desktop::AudioPlayer> alert, std::unique_ptr<desktop::AudioPlayer> noise);
    desktop::AudioPlayer& alertPlayer();
    desktop::AudioPlayer& noisePlayer();

private:
    SoundService() = default;
    void ensurePlayers();
    void play(desktop::AudioPlayer& player, const QString& name);
    void watch(desktop::AudioPlayer& player, const QString& what);
    void followSystemOutputs();

    std::unique_ptr<desktop::AudioPlayer> m_alert;
    std::unique_ptr<desktop::AudioPlayer> m_noise;
    bool m_silentLogged = false;
    TimerHandle m_outputsCheck;
};

}  // namespace tamrivel
