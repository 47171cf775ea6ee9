/*
 * Turns clicks on the window's own controls into stored options and back. Each function reads or
 * writes an option through mdlINI and, where the answer changes what shows, acts on the window
 * itself or returns what it should show. The slide functions hand the sampled desktop to the
 * shared WindowSlide state. When a tick asks for a restart, the hide-then-close flag is dropped
 * before the restart hook is called, if one is set.
 */
#include "app/mdlMain_choices.h"

#include "app/FrontView.h"
#include "app/internal/StateAccess.h"
#include "app/mdlMain.h"
#include "app/mdlMain_lifecycle.h"
#include "app/mdlMain_startup.h"
#include "foundation/SettingKeys.h"
#include "foundation/VbConv.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace mdlMain {

bool SwitchSlideOut()
{
    StartupState &startup = Startup();
    startup.SlideOutOn = !startup.SlideOutOn;
    mdlINI::SetOption(Setting::SlideOut, startup.SlideOutOn ? 1 : 0);
    if (startup.SlideOutOn)
        HideMainWindow();
    return startup.SlideOutOn;
}

SlideActions SlideTick(const SlideInput &sampled, double now)
{
    return State().WindowSlide.Tmr(sampled, now);
}

void FollowSlide(const SlideActions &actions)
{
    if (!actions.restart)
        return;
    State().WindowSlide.CloseAfterHide = false;
    if (const auto &restart = Lifecycle().restartLocked)
        restart();
}

QString NextSkinFile(const QString &current, const QString &folder, int count)
{
    // The picture number is the current file's base name plus one. For "5.jpg" with a count of 5,
    // n becomes 6 and wraps to 1.
    qint64 n = static_cast<qint64>(VbConv::Val(QFileInfo(current).completeBaseName())) + 1;
    if (n > count || n < 1)
        n = 1;
    const QString file = QDir(folder).filePath(QString::number(n) + QStringLiteral(".jpg"));
    // A numbered picture that is missing from the folder, such as a gap in the numbering, falls
    // back to "1.jpg".
    return QFileInfo::exists(file) ? file : QDir(folder).filePath(QStringLiteral("1.jpg"));
}

void NextSkin()
{
    mdlINI::SetOption(Setting::Skin, 1);
    const QString folder = QDir(api::ProgramFolder()).filePath(QStringLiteral("skin"));
    const int count = static_cast<int>(QDir(folder).entryList(QDir::Files).size());
    mdlINI::SetOption(Setting::SkinFile, NextSkinFile(mdlINI::GetOption(Setting::SkinFile, QString()).toString(), folder, count));
    if (FrontView *window = Views().front)
        window->RefreshSkin();
}

QString SkinPicture()
{
    return mdlINI::SettingOn(Setting::Skin) ? mdlINI::Settings().value(Setting::SkinFile).toString() : QString();
}

bool ChooseTagStrip(int index)
{
    mdlINI::SetOption(Setting::ShowTags, index);
    return index == 1;
}

bool DoubleClickEdits()
{
    return !mdlINI::SettingOn(Setting::DoubleClickEdits);
}

CopyStackClick CopyStackLevel()
{
    // Values outside 0..2 in the settings file are clamped, so 7 reads as AddsLine and -1 as Off.
    return static_cast<CopyStackClick>(std::clamp(mdlINI::Settings().value(Setting::AllowCopyStack).toInt(), 0, 2));
}

} // namespace mdlMain
