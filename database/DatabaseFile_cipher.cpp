#include "database/DatabaseFile.h"

#include "foundation/Crypto.h"

// Kept apart from the layout code, which then builds without the cryptography (the fuzz target).
namespace DatabaseFile {
namespace {

class CryptoCipher : public Cipher {
public:
    Crypto::EncryptResult encrypt(QByteArray &data, const QString &password) const override
    {
        return Crypto::EncryptBytes(data, password);
    }
    bool decrypt(QByteArray &data, const QString &password, bool newFormat) const override
    {
        return Crypto::DecryptBytes(data, password, newFormat);
    }
};

} // namespace

const Cipher &defaultCipher()
{
    static const CryptoCipher cipher;
    return cipher;
}

} // namespace DatabaseFile
