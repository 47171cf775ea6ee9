#pragma once

#include <QList>
#include <QtGlobal>

// Source of random whole numbers. The program draws from the system's cryptographic generator;
// tests put a scripted source in its place.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // A uniformly distributed whole number from lower to upper, both included (lower when
    // upper < lower). Draws that would favour some results are rejected, so there is no
    // modulo bias.
    [[nodiscard]] int number(int lower, int upper);

protected:
    // 32 uniformly distributed random bits.
    [[nodiscard]] virtual quint32 next32() = 0;
};

// The operating system's cryptographically secure generator.
class SystemRandomSource final : public RandomSource {
protected:
    [[nodiscard]] quint32 next32() override;
};

// Test stand-in: yields the given 32-bit draws in order, starting over after the last one
// (zeros when given none).
class ScriptedRandomSource final : public RandomSource {
public:
    explicit ScriptedRandomSource(QList<quint32> draws);

    // How many raw draws were taken so far.
    [[nodiscard]] qsizetype drawsTaken() const { return m_taken; }

protected:
    [[nodiscard]] quint32 next32() override;

private:
    QList<quint32> m_draws;
    qsizetype m_taken = 0;
};

namespace Random {

// The source every random draw of the program uses: the system generator unless a test set
// another one.
[[nodiscard]] RandomSource &source();

// Puts a source in place (tests); nullptr returns to the system generator. The caller keeps
// ownership and must reset it before the source is destroyed.
void setSource(RandomSource *source);

} // namespace Random
