/*
 * Turns 32-bit draws from a subclass's next32 into uniform numbers in a range by rejection, and
 * keeps one program-wide source that tests can replace.
 */
#include "platform/RandomSource.h"

#include <botan/system_rng.h>

#include <cstdint>
#include <utility>

int RandomSource::number(int lower, int upper)
{
    if (upper <= lower)
        return lower;
    constexpr quint64 range = quint64{1} << 32;
    // Computed in 64 bits so the full int range fits: lower INT_MIN and upper INT_MAX give span
    // 2^32, limit 2^32, and no draw is rejected.
    const quint64 span = static_cast<quint64>(static_cast<qint64>(upper) - lower) + 1;
    // Accept only draws below the largest multiple of span that fits in 32 bits.
    const quint64 limit = range - range % span;
    // With span 3, limit is 2^32 - 1, so only the draw 4294967295 is rejected and drawn again.
    for (;;) {
        const quint64 draw = next32();
        if (draw < limit)
            return static_cast<int>(lower + static_cast<qint64>(draw % span));
    }
}

quint32 SystemRandomSource::next32()
{
    std::uint8_t raw[4];
    Botan::system_rng().randomize(raw, sizeof raw);
    return quint32{raw[0]} | quint32{raw[1]} << 8 | quint32{raw[2]} << 16 | quint32{raw[3]} << 24;
}

ScriptedRandomSource::ScriptedRandomSource(QList<quint32> draws)
    : m_draws(std::move(draws))
{
}

quint32 ScriptedRandomSource::next32()
{
    if (m_draws.isEmpty())
        return 0;
    const quint32 draw = m_draws.at(m_taken % m_draws.size());
    ++m_taken;
    return draw;
}

namespace Random {

namespace {

RandomSource *injected = nullptr;

} // namespace

RandomSource &source()
{
    static SystemRandomSource system;
    return injected != nullptr ? *injected : system;
}

void setSource(RandomSource *source)
{
    injected = source;
}

} // namespace Random

