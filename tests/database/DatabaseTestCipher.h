#pragma once

#include "database/DatabaseFile.h"

#include <QHash>

// A stand-in for the file cipher: the real padding rule (0x01, then zeros up to the next
// multiple of 8 above the length) and unpadding (cut before the last non-zero byte among the
// last nine), with a keyed byte mask in place of Blowfish. A wrong password or format gives
// garbage, as with the real cipher; `transparent` leaves the bytes readable for layout checks.
class TestCipher : public DatabaseFile::Cipher {
public:
    bool transparent = false;
    bool failEncrypt = false;

    Crypto::EncryptResult encrypt(QByteArray &data, const QString &password) const override
    {
        if (failEncrypt || data.isEmpty() || password.isEmpty())
            return {};
        data = encrypted(data, password, true);
        return {true, QString()};
    }

    bool decrypt(QByteArray &data, const QString &password, bool newFormat) const override
    {
        if (data.isEmpty() || data.size() % 8 != 0 || (newFormat && password.isEmpty()))
            return false;
        mask(data, password, newFormat);
        qsizetype end = data.size();
        for (qsizetype i = data.size() - 1; i >= 0 && i >= data.size() - 9; --i) {
            if (data.at(i) != '\0') {
                end = i;
                break;
            }
        }
        data.truncate(end);
        return true;
    }

    // Cipher text in either format (the old one is read only by the program).
    QByteArray encrypted(QByteArray data, const QString &password, bool newFormat) const
    {
        data.append('\x01');
        while (data.size() % 8 != 0)
            data.append('\0');
        mask(data, password, newFormat);
        return data;
    }

private:
    void mask(QByteArray &data, const QString &password, bool newFormat) const
    {
        if (transparent)
            return;
        quint32 state = quint32(qHash(password, newFormat ? 0x5a5aU : 0xa5a5U)) | 1U;
        for (char &byte : data) {
            state = state * 1664525U + 1013904223U;
            byte = char(byte ^ char(state >> 24));
        }
    }
};
