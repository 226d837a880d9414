#pragma once

#include <QString>

// Section and key names of the application settings file and of the player configuration.
namespace IniKeys {

// Application settings file.
inline const QString SecMain = QStringLiteral("Main");
inline const QString FormVersion = QStringLiteral("FormVersion");
inline const QString ShowCmd = QStringLiteral("ShowCmd");
inline const QString Flags = QStringLiteral("Flags");
inline const QString PixelsPerInch = QStringLiteral("PixelsPerInch");
inline const QString MinMaxPos = QStringLiteral("MinMaxPos");
inline const QString NormPos = QStringLiteral("NormPos");
inline const QString SecConfig = QStringLiteral("CONFIG");
inline const QString Version = QStringLiteral("Version");
inline const QString WorkSpace = QStringLiteral("WorkSpace");
constexpr int SettingsVersion = 14;
// Live output: the network targets (Target1..TargetN) and each entry's chosen output, keyed by the
// percent-encoded path of its file (absent: the serial port).
inline const QString SecNetwork = QStringLiteral("NETWORK");
inline const QString TargetKeyStem = QStringLiteral("Target");
inline const QString SecOutput = QStringLiteral("OUTPUT");
// The E1.31 source identifier (CID) of this installation: 32 hex digits, generated once.
inline const QString SecE131 = QStringLiteral("E131");
inline const QString E131CidKey = QStringLiteral("Cid");
inline const QString SecRecent = QStringLiteral("Recent");
// The editor's choices for importing pictures ("axis=0;sample=2;...").
inline const QString SecImages = QStringLiteral("IMAGES");
inline const QString ImportChoices = QStringLiteral("Import");
// The editor's Generate dialog: the generator and parameters used last ("kind=chase;color=F80;...").
inline const QString SecGenerate = QStringLiteral("GENERATE");
inline const QString GenerateLast = QStringLiteral("Last");
// The strip preview window's settings, and the folder of the last export (editors and preview alike).
inline const QString SecPreview = QStringLiteral("PREVIEW");
inline const QString ExportFolder = QStringLiteral("ExportFolder");
// The editor windows' layout: the output panel open (1) or collapsed (0).
inline const QString SecEditor = QStringLiteral("EDITOR");
inline const QString OutputPanelOpen = QStringLiteral("OutputPanel");
inline const QString EditorViews = QStringLiteral("Views");         // grid, panel or both
inline const QString PanelOnionSkin = QStringLiteral("OnionSkin");  // 1 on, 0 off
inline const QString CurrentChart = QStringLiteral("CurrentChart"); // 1 shown, 0 hidden (the default)
inline const QString RecentKeyStem = QStringLiteral("Workspace");   // Workspace1 (latest) .. Workspace8

// Player configuration (_CONFIG_ in the workspace folder).
inline const QString ConfigFileName = QStringLiteral("_CONFIG_");
inline const QString SecParameter = QStringLiteral("PARAMETER");
inline const QString ComPort = QStringLiteral("ComPort");
inline const QString ColorOrder = QStringLiteral("ColorOrder");
inline const QString LedCount = QStringLiteral("LedCount");
inline const QString SecPlayer = QStringLiteral("PLAYER");
inline const QString Autostart = QStringLiteral("autostart");
inline const QString SecCustom = QStringLiteral("CUSTOM");
inline const QString EntryKeyStem = QStringLiteral("file_");
inline const QString ColorsKeyStem = QStringLiteral("colors_");

} // namespace IniKeys
