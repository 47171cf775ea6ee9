#include "foundation/mdlINI.h"

#include "foundation/Crypto.h"
#include "foundation/api_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

// The folder of a new settings file is private to the user.
bool ensurePrivateFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    return QDir().mkpath(QFileInfo(folder).absolutePath())
           && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Replaces the file through a temporary file beside it, so that a failed write keeps the old one.
// The buffer is flushed before the commit: QSaveFile does not count a failed final flush as a
// write error and would otherwise put a cut-off file in place of the old one.
bool writeFileSafely(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

void SettingsStore::load(const QString &path)
{
    file_ = path;
    settings_.clear();
    if (!path.isEmpty())
        mdlINI::ReadSettingsText(readSettingsText(path), settings_);
}

bool SettingsStore::save()
{
    writeTimer_.stop();
    bool ok = !file_.isEmpty() && ensurePrivateFolder(QFileInfo(file_).absolutePath());
    if (ok) {
        QByteArray bytes = Crypto::utf16leBytes(mdlINI::BuildSettingsText(settings_));
        ok = (bytes.isEmpty() || Crypto::EncryptBytes(bytes, Crypto::BuiltInPassPhrase()))
             && writeFileSafely(file_, bytes);
    }
    emit written(ok);
    return ok;
}

void SettingsStore::reset()
{
    if (!file_.isEmpty())
        QFile::remove(file_);
    load(file_);
}

QString mdlINI::SettingsFile()
{
    QString fallback;
    return api::GetDataFolder(fallback) + QLatin1Char('/') + api::GetBaseName(QCoreApplication::applicationFilePath())
           + QStringLiteral(".ini");
}
