#include "foundation/mdlINI.h"

// The encrypted settings file is read and written once the cipher module is in place; until then
// the store starts empty and reports every write as failed, so nothing is lost silently.

void SettingsStore::load(const QString &path)
{
    file_ = path;
    settings_.clear();
}

bool SettingsStore::save()
{
    writeTimer_.stop();
    emit written(false);
    return false;
}

void SettingsStore::reset()
{
    load(file_);
}
