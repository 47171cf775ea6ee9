#pragma once

#include <QLatin1String>

// The keys of the settings file, one spelling each. Keys are compared without regard to case; the
// file keeps the spelling a key was first written with, which is the spelling here.
namespace Setting {

inline constexpr QLatin1String Database("database");
inline constexpr QLatin1String AutoSave("Autosave");
inline constexpr QLatin1String FontSize("fontsize");
inline constexpr QLatin1String Autorun("Autorun");
inline constexpr QLatin1String HotKey("HotKey");
inline constexpr QLatin1String HotShift("HotShift");
inline constexpr QLatin1String HotKeyDouble("HotDbl");
inline constexpr QLatin1String CheckUpdates("CheckUpdates");
inline constexpr QLatin1String UseHotKeys("UseHotKeys");
inline constexpr QLatin1String Proxy("Proxy");
inline constexpr QLatin1String ProxyServer("ProxyServer");
inline constexpr QLatin1String ProxyPort("ProxyPort");
inline constexpr QLatin1String ProxyLogin("ProxyLogin");
inline constexpr QLatin1String ProxyPassword("ProxyPassword");
inline constexpr QLatin1String ShowSupertagsIcon("ShowSupertagsIcon");
inline constexpr QLatin1String ShowCopySelectionIcon("ShowCopySelectionIcon");
inline constexpr QLatin1String ShowCopyLineIcon("ShowCopyLineIcon");
inline constexpr QLatin1String LanguageChosen("LangH");
inline constexpr QLatin1String Language("Lang");
inline constexpr QLatin1String Recent("Recent");
inline constexpr QLatin1String EventsSoundFile("EventsSoundFile");
inline constexpr QLatin1String EventsSound("EventsSound");
inline constexpr QLatin1String SkinFile("skinfile");
inline constexpr QLatin1String Skin("skin");
inline constexpr QLatin1String RandomSkin("randomskin");
inline constexpr QLatin1String EmptyLine("emptyline");
inline constexpr QLatin1String DeleteWithoutPrompt("DeleteWithoutPrompt");
inline constexpr QLatin1String LockRestart("lockrestart");
inline constexpr QLatin1String DisallowQuickPin("DisallowQuickPin");
inline constexpr QLatin1String DisallowShortPasswords("disallowshortpasswords");
inline constexpr QLatin1String DisallowRecent("disallowrecent");
inline constexpr QLatin1String LockNoActivity("locknoactivity");
inline constexpr QLatin1String LockAfterTime("lockaftertime");
inline constexpr QLatin1String LockWhenHide("LockWhenHide");
inline constexpr QLatin1String HideWhenLock("HideWhenLock");
inline constexpr QLatin1String DoubleClickEdits("DblClick");
inline constexpr QLatin1String DefaultParams("DefParams");
inline constexpr QLatin1String AllowCopyStack("AllowCopyStack");
inline constexpr QLatin1String DefaultTags("DefTags");
inline constexpr QLatin1String SlideOut("SlideOut");
inline constexpr QLatin1String LastFolder("LastFolder");
inline constexpr QLatin1String ShowTags("ShowTags");

// Per database: the prefix followed by the database ID.
inline constexpr QLatin1String SortPrefix("Sort_");
inline constexpr QLatin1String SearchPrefix("Search_");
// A balloon muted by a click: the prefix followed by the tag of its text.
inline constexpr QLatin1String NotifyPrefix("notify");
// Window placement: the prefix, the form name and "." before each item.
inline constexpr QLatin1String WindowPrefix("Windows");

} // namespace Setting
