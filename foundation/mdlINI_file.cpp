#include "foundation/mdlINI.h"

#include "foundation/Crypto.h"
#include "foundation/api_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Decrypts the file in the current cipher format and then in the old one; the first text that
// carries the settings mark wins. Empty when the file is missing or neither gives a settings text.
QString readSettingsText(const QString &path)
{
    const QString passPhrase = Crypto::BuiltInPassPhrase();
    for (const bool newFormat : {true, false}) {
        QByteArray plain;
        if (!Crypto::DecryptFromFile(plain, passPhrase, path, newFormat))
            continue;
        const QString text = Crypto::textFromUtf16le(plain);
        if (mdlINI::HasSettingsMark(text))
            return text;
    }
    return {};
}

} // namespace

void SettingsStore::load(const QString &path)
{
    file_ = path;
    settings_.clear();
    if (!path.isEmpty())
        mdlINI::ReadSettingsText(readSettingsText(path), settings_);
}

api::WriteResult SettingsStore::save()
{
    writeTimer_.stop();
    api::WriteResult result;
    if (file_.isEmpty()) {
        result.reason = QStringLiteral("no settings file");
    } else if (!api::MakePrivateFolder(QFileInfo(file_).absolutePath())) {
        result.reason = qt_error_string(errno);
    } else {
        QByteArray bytes = Crypto::utf16leBytes(mdlINI::BuildSettingsText(settings_));
        result = Crypto::EncryptToFile(bytes, Crypto::BuiltInPassPhrase(), file_);
    }
    emit written(result.ok, result.reason, result.cipherError);
    return result;
}

void SettingsStore::reset()
{
    if (!file_.isEmpty())
        QFile::remove(file_);
    load(file_);
}

QString mdlINI::SettingsFile()
{
    return SettingsFileOf(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString mdlINI::SettingsFileOf(const QString &program)
{
    QString fallback;
    return api::GetDataFolder(fallback, program) + QLatin1Char('/') + api::GetBaseName(program)
           + QStringLiteral(".ini");
}
