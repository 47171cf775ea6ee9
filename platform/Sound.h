#pragma once

#include <QString>

#include <memory>

class QSoundEffect;

// Plays sound files without blocking. A new sound stops the one playing; without an audio
// device, or for a file that cannot be played, nothing is heard and nothing is reported.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playFile(const QString &path) = 0;
};

// Real player on Qt Multimedia (WAV files).
class EffectSoundPlayer final : public SoundPlayer {
public:
    EffectSoundPlayer();
    ~EffectSoundPlayer() override;
    void playFile(const QString &path) override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

namespace Sound {

// The program's player; the real one unless a test installed another.
[[nodiscard]] SoundPlayer &player();

// Installs a player (tests); null restores the real one.
void setPlayer(std::unique_ptr<SoundPlayer> player);

} // namespace Sound
