// Main window: opening a workspace or animation named on the command line, the first-run demo
// workspace and the recently used workspaces under the browse button.
#include "app/uMain.h"

#include "app/CommandLine.h"
#include "app/KelvornApplication.h"
#include "dialogs/uMessageBox.h"
#include "model/Errors.h"
#include "model/Tp2File.h"
#include "workspace/DemoWorkspace.h"
#include "workspace/IniKeys.h"
#include "workspace/SettingsName.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#ifndef KELVORN_INSTALL_BINDIR
// Without a build-time install folder, an empty folder is passed on to SettingsFilePath.
#define KELVORN_INSTALL_BINDIR ""
#endif

namespace {
// At most eight recent folders are kept. Their keys are numbered from 1, so RecentKey(0) is the
// stem followed by "1".
constexpr int RecentCount = 8;
// Delay before an argument that had to wait is tried again.
constexpr int RetryMs = 200;

QString RecentKey(int index) {
    return IniKeys::RecentKeyStem + QString::number(index + 1);
}

// Both paths get '/' separators and are cleaned before a case-sensitive comparison, so "C:\a\b\"
// and "C:/a/b" count as the same folder.
bool SameFolder(const QString& a, const QString& b) {
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}
} // namespace

QString TMain::SettingsPathFor(const QString& executablePath) {
    return SettingsFilePath(executablePath, QStringLiteral(KELVORN_INSTALL_BINDIR));
}

void TMain::OpenArguments(const QStringList& arguments) {
    if (m_closed)
        return;
    BringToFront();
    // The window comes forward even when the arguments name nothing to open. Only a single path
    // argument is handled.
    if (arguments.size() != 1 || !IsPathArgument(arguments.front()))
        return;
    // Before start-up has finished, the argument is stored rather than opened.
    if (!m_startupDone) {
        m_options.Arguments = arguments; // the start-up tick opens it instead of the last workspace
        return;
    }
    // A load, a save or a dialog is running: the request waits until it has ended.
    if (m_busy || QApplication::activeModalWidget()) {
        // Retried every 200 ms until no load, save or modal dialog is running. A request that
        // keeps waiting is never dropped.
        QTimer::singleShot(RetryMs, this, [this, arguments] { OpenArguments(arguments); });
        return;
    }
    OpenPath(arguments.front());
}

bool TMain::OpenStartArgument() {
    // More than one argument counts as none.
    const QString argument = m_options.Arguments.size() == 1 ? m_options.Arguments.front() : QString();
    if (IsPathArgument(argument)) {
        OpenPath(argument);
        return true;
    }
    // First start: no workspace was ever stored. The demo workspace shows what Kelvorn does.
    if (m_options.DemoFolder.isEmpty() ||
        m_iniMain.SectionKeys(IniKeys::SecConfig).contains(IniKeys::WorkSpace, Qt::CaseInsensitive))
        return false;
    const QString folder = QDir::cleanPath(m_options.DemoFolder);
    // The demo is written only when its folder has no configuration file yet, so an existing demo
    // with the user's changes is reused.
    if (!QFileInfo::exists(folder + QLatin1Char('/') + IniKeys::ConfigFileName)) {
        try {
            WriteDemoWorkspace(folder);
        } catch (const TKelvornError& error) {
            qWarning("The demo workspace could not be written: %s", qPrintable(error.Message()));
            return false; // the empty window with its hint, as without a demo
        }
    }
    SetWorkSpaceText(QDir::toNativeSeparators(folder));
    return true;
}

void TMain::OpenPath(const QString& path) {
    QFileInfo info(path);
    // A case-insensitive lookup is done only when the exact name is missing but its folder exists.
    // A hit replaces the name, so "X.TP2" can open "x.tp2".
    if (!info.exists() && info.dir().exists()) {
        // The player's card ignores case in names, and so does opening one of its files.
        const QString found = FindFileIgnoringCase(info.absolutePath(), info.fileName());
        if (!found.isEmpty())
            info.setFile(info.dir(), found);
    }
    // A folder, or a missing path without ".tp2", becomes the workspace text. For example,
    // "D:/show/none" is shown as the workspace, while a missing "D:/show/a.tp2" falls through to
    // the error below.
    if (info.isDir() || (!info.exists() && !path.endsWith(QStringLiteral(".tp2"), Qt::CaseInsensitive))) {
        SetWorkSpaceText(QDir::toNativeSeparators(QDir::cleanPath(path))); // a missing folder turns red
        return;
    }
    if (!info.isFile()) {
        m_msgBox->ShowMsg(
            QStringLiteral("Animation file not found:\r\n%1").arg(QDir::toNativeSeparators(path)),
            MsgKind::Error, QString(), MsgButton::Ok, true, QString());
        return;
    }
    const QString folder = info.absolutePath();
    // SetWorkSpaceText loads the folder at once. The same test is repeated afterwards to find out
    // whether that load succeeded.
    if (!SameFolder(WorkspaceFolder(), folder) || !m_workspaceWritable)
        SetWorkSpaceText(QDir::toNativeSeparators(folder));
    if (!SameFolder(WorkspaceFolder(), folder) || !m_workspaceWritable)
        return; // the folder did not load; its error is shown already

    // An entry already listed is selected and its editor opened instead of being added again.
    if (const int row = m_entries.Find(info.fileName()); row >= 0) {
        FileList->setCurrentItem(FileList->topLevelItem(row));
        ShowEditor(row);
        return;
    }
    if (m_entries.IsFull()) {
        m_msgBox->ShowMsg(
            QStringLiteral("'%1' is not in the play list, and the list is full (%2 entries).\r\n"
                           "Delete an entry first, then open the file again.")
                .arg(info.fileName())
                .arg(MaxEntries),
            MsgKind::Information, QString(), MsgButton::Ok, false, QString());
        return;
    }
    const int answer = m_msgBox->ShowMsg(
        QStringLiteral("'%1' is not in the play list of this workspace.\r\nAdd it as a new entry?")
            .arg(info.fileName()),
        MsgKind::Confirmation, QString(), MsgButton::Yes | MsgButton::No, false, QString());
    if (answer != MsgResult::Yes)
        return;
    try {
        TFileInfo entry;
        entry.FileName = info.fileName();
        AddEntryStep(entry, NewEntryStepText(entry.FileName));
    } catch (const TKelvornError& error) {
        ShowStandardError(error.Message());
        return;
    }
    // The added entry is taken to be the last row.
    const int row = m_entries.Count() - 1;
    FileList->setCurrentItem(FileList->topLevelItem(row));
    ShowEditor(row);
}

// Reads keys 1 to 8 in order and skips empty values, so the newest folder comes first.
QStringList TMain::RecentWorkspaces() {
    QStringList folders;
    for (int i = 0; i < RecentCount; ++i) {
        const QString folder = m_iniMain.ReadString(IniKeys::SecRecent, RecentKey(i), QString());
        if (!folder.isEmpty())
            folders << folder;
    }
    return folders;
}

// Puts the folder first, drops earlier copies of it and stops at eight. With eight folders stored
// and a new one, the oldest (key 8) falls off. The section is erased and rewritten as a whole, so
// the keys stay numbered without gaps.
void TMain::RememberWorkspace(const QString& folder) {
    QStringList folders{folder};
    for (const QString& known : RecentWorkspaces()) {
        if (!SameFolder(known, folder) && folders.size() < RecentCount)
            folders << known;
    }
    m_iniMain.Update([&folders](TIniImage& image) {
        image.EraseSection(IniKeys::SecRecent);
        for (int i = 0; i < folders.size(); ++i)
            image.WriteString(IniKeys::SecRecent, RecentKey(i), folders[i]);
    });
}

void TMain::SetUpRecentMenu() {
    // The browse button grows a drop-down arrow.
    ButBrowse->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(ButBrowse);
    menu->setObjectName(QStringLiteral("RecentMenu"));
    menu->setAccessibleName(QStringLiteral("Recent workspaces"));
    ButBrowse->setMenu(menu);
    // The menu is rebuilt each time it opens, so folders remembered since the last opening appear.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const QStringList folders = RecentWorkspaces();
        if (folders.isEmpty())
            menu->addAction(QStringLiteral("No recent workspaces"))->setEnabled(false);
        for (const QString& folder : folders) {
            // '&' is doubled so Qt shows it literally instead of taking it as a shortcut marker.
            QAction* action =
                menu->addAction(QString(folder).replace(QLatin1Char('&'), QStringLiteral("&&")));
            action->setData(folder);
            connect(action, &QAction::triggered, this, [this, folder] { SetWorkSpaceText(folder); });
        }
    });
}
