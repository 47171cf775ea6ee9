#pragma once

#include "foundation/Crypto.h"

#include <QString>
#include <QStringList>

// The strength meter under a new master password.
namespace PasswordMeter {

// Seconds one graphics card needs to try every password of this strength, as text.
[[nodiscard]] QString BruteForceTimeText(int bits);

struct Reading {
    QString caption;
    int bits = 0; // 0 for a password of the weak list
    [[nodiscard]] bool weak() const { return bits < Crypto::MinimumPasswordStrength; }
};

// A password of the weak list (patterns, the most common first) reads as its place in the list;
// any other as its strength in bits with the brute-force time.
[[nodiscard]] Reading Read(const QString &password, const QStringList &weakPasswords);

} // namespace PasswordMeter
