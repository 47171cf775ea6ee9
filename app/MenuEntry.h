#pragma once

// The entries of the main menu that application control enables and disables. The main window
// names its menu entries with MenuObjectName, so an entry that does not exist does not compile.
enum class MenuEntry {
    StartPage,
    Create,
    Open,
    BackupRestore,
    Backup,
    Upload,
    Restore,
    Tools,
    FileInfo,
    Change,
    QuickPin,
    Settings,
    About,
    Exit,
};
inline constexpr int MenuEntryCount = static_cast<int>(MenuEntry::Exit) + 1;

// The entry's object name in the main menu.
[[nodiscard]] constexpr const char *MenuObjectName(MenuEntry entry)
{
    switch (entry) {
    case MenuEntry::StartPage: return "mnuStartPage";
    case MenuEntry::Create: return "mnuCreate";
    case MenuEntry::Open: return "mnuOpen";
    case MenuEntry::BackupRestore: return "mnuBackupRestore";
    case MenuEntry::Backup: return "mnuBackup";
    case MenuEntry::Upload: return "mnuUpload";
    case MenuEntry::Restore: return "mnuRestore";
    case MenuEntry::Tools: return "mnuTools";
    case MenuEntry::FileInfo: return "mnuFileInfo";
    case MenuEntry::Change: return "mnuChange";
    case MenuEntry::QuickPin: return "mnuQuickPin";
    case MenuEntry::Settings: return "mnuSettings";
    case MenuEntry::About: return "mnuAbout";
    case MenuEntry::Exit: return "mnuExit";
    }
    return "";
}
