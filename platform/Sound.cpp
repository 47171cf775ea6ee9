#include "platform/Sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

// Off unless asked for ("korvanlet.sound.info=true"): says which file each sound plays.
Q_LOGGING_CATEGORY(lcSound, "korvanlet.sound", QtWarningMsg)

} // namespace

EffectSoundPlayer::EffectSoundPlayer() = default;

EffectSoundPlayer::~EffectSoundPlayer() = default;

void EffectSoundPlayer::playFile(const QString &path)
{
    if (effect_)
        effect_->stop();
    qCInfo(lcSound).noquote() << "play" << path;
    if (path.isEmpty() || QMediaDevices::audioOutputs().isEmpty())
        return;
    // One effect object lives on so that the sound keeps playing after this call returns.
    if (!effect_)
        effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->play();
}

namespace Sound {
namespace {

std::unique_ptr<SoundPlayer> &installed()
{
    static std::unique_ptr<SoundPlayer> current;
    return current;
}

} // namespace

SoundPlayer &player()
{
    if (!installed()) {
        installed() = std::make_unique<EffectSoundPlayer>();
        // Multimedia objects must go before the application object does.
        qAddPostRoutine([] { installed().reset(); });
    }
    return *installed();
}

void setPlayer(std::unique_ptr<SoundPlayer> newPlayer)
{
    installed() = std::move(newPlayer);
}

} // namespace Sound
