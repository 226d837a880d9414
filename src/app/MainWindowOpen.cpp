// Main window: opening a workspace or animation named on the command line, the first-run demo
// workspace and the recently used workspaces under the browse button.
#include "app/MainWindow.h"

#include "app/CommandLine.h"
#include "app/KelvornApplication.h"
#include "dialogs/CopyEntryDialog.h"
#include "dialogs/MessageBox.h"
#include "model/Errors.h"
#include "model/SafeFile.h"
#include "model/Tp2File.h"
#include "workspace/DemoWorkspace.h"
#include "workspace/IniKeys.h"
#include "workspace/PlayerConfig.h"
#include "workspace/SettingsName.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#ifndef KELVORN_INSTALL_BINDIR
#define KELVORN_INSTALL_BINDIR ""
#endif

namespace {
constexpr int RecentCount = 8;
constexpr int RetryMs = 200;

QString RecentKey(int index) {
    return IniKeys::RecentKeyStem + QString::number(index + 1);
}

bool SameFolder(const QString& a, const QString& b) {
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}
} // namespace

QString MainWindow::SettingsPathFor(const QString& executablePath) {
    return SettingsFilePath(executablePath, QStringLiteral(KELVORN_INSTALL_BINDIR));
}

void MainWindow::OpenArguments(const QStringList& arguments) {
    if (m_closed)
        return;
    BringToFront();
    if (arguments.size() != 1 || !IsPathArgument(arguments.front()))
        return;
    if (!m_startupDone) {
        m_options.Arguments = arguments; // the start-up tick opens it instead of the last workspace
        return;
    }
    // A load, a save or a dialog is running: the request waits until it has ended.
    if (m_busy || QApplication::activeModalWidget()) {
        QTimer::singleShot(RetryMs, this, [this, arguments] { OpenArguments(arguments); });
        return;
    }
    OpenPath(arguments.front());
}

bool MainWindow::OpenStartArgument() {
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
    if (!QFileInfo::exists(folder + QLatin1Char('/') + IniKeys::ConfigFileName)) {
        try {
            WriteDemoWorkspace(folder);
        } catch (const KelvornError& error) {
            qWarning("The demo workspace could not be written: %s", qPrintable(error.Message()));
            return false; // the empty window with its hint, as without a demo
        }
    }
    SetWorkSpaceText(QDir::toNativeSeparators(folder));
    return true;
}

void MainWindow::OpenPath(const QString& path) {
    QFileInfo info(path);
    if (!info.exists() && info.dir().exists()) {
        // The player's card ignores case in names, and so does opening one of its files.
        const QString found = FindFileIgnoringCase(info.absolutePath(), info.fileName());
        if (!found.isEmpty())
            info.setFile(info.dir(), found);
    }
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
    if (!SameFolder(WorkspaceFolder(), folder) || !m_workspaceWritable)
        SetWorkSpaceText(QDir::toNativeSeparators(folder));
    if (!SameFolder(WorkspaceFolder(), folder) || !m_workspaceWritable)
        return; // the folder did not load; its error is shown already

    if (const int row = m_entries.Find(info.fileName()); row >= 0) {
        EntryView->setCurrentItem(EntryView->topLevelItem(row));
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
    OfferFileAsEntry(info);
}

void MainWindow::OfferFileAsEntry(const QFileInfo& file) {
    const QString folder = WorkspaceFolder();
    const QString fileName = file.fileName();
    // The entry names the file itself when its name follows the entry name rule, or breaks it only by its
    // case (the card ignores case, and so does every lookup of an entry's file); otherwise a copy under a
    // valid name is offered.
    QString entryName = EntryNameIgnoringCase(fileName);
    const bool copy = entryName.isEmpty();
    if (!copy) {
        const QString question =
            entryName == fileName
                ? QStringLiteral("'%1' is not in the play list of this workspace.\r\nAdd it as a new entry?")
                      .arg(fileName)
                : QStringLiteral("'%1' is not in the play list of this workspace.\r\nAdd it as the new entry "
                                 "%2? Entry names are upper case; the entry uses this file, as the card "
                                 "ignores case.")
                      .arg(fileName, entryName);
        if (m_msgBox->ShowMsg(question, MsgKind::Confirmation, QString(), MsgButton::Yes | MsgButton::No,
                              false, QString()) != MsgResult::Yes)
            return;
    } else {
        const int answer = m_msgBox->ShowMsg(
            QStringLiteral(
                "'%1' cannot be an entry of the play list: %2.\r\nEntry names take the letters A "
                "to Z and the digits 0 to 9 only (at most %3), upper case, and end in \".TP2\".\r\n"
                "Add a copy of the file as a new entry under a valid name?")
                .arg(fileName, EntryNameProblem(fileName), QString::number(MaxEntryStemLength)),
            MsgKind::Confirmation, QString(), MsgButton::Yes | MsgButton::No, false, QString());
        if (answer != MsgResult::Yes)
            return;
        // The name proposed is free in the list and on disk; the dialog refuses names of listed entries.
        m_copyForm->Propose(ProposedEntryName(fileName, [&](const QString& name) {
            return NameTaken(name) || !FindFileIgnoringCase(folder, name).isEmpty();
        }));
        if (m_copyForm->exec() != 1)
            return;
        entryName = m_copyForm->FileName();
        const QString existing = FindFileIgnoringCase(folder, entryName);
        if (!existing.isEmpty()) {
            ReportFileError(*m_msgBox,
                            QStringLiteral("Can't copy file!\r\n%1 exists in the workspace already "
                                           "and is left as it is. Open it, or choose another name.")
                                .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + existing)));
            return;
        }
        const QString error = CopyFileSafely(file.absoluteFilePath(), folder + QLatin1Char('/') + entryName,
                                             MaxKeptFileBytes, folder);
        if (!error.isEmpty()) {
            ReportFileError(*m_msgBox, QStringLiteral("Can't copy file!\r\n") + error);
            return;
        }
    }
    // A workspace without entries takes its LED count from the file, so that no LED of it is cut.
    if (m_entries.IsEmpty() && LedCountSpin->isEnabled()) {
        const int leds = Tp2MaxLeds(folder + QLatin1Char('/') + (copy ? entryName : fileName), folder);
        if (leds > 0)
            LedCountSpin->setValue(std::min(leds, LedCountSpin->maximum()));
    }
    try {
        FileInfo entry;
        entry.FileName = entryName;
        AddEntryStep(entry, copy ? QStringLiteral("Copy of %1 as entry %2 (its file stays when undone)")
                                       .arg(fileName, entryName)
                                 : NewEntryStepText(entry.FileName));
    } catch (const KelvornError& error) {
        ShowStandardError(error.Message());
        return;
    }
    const int row = m_entries.Count() - 1;
    EntryView->setCurrentItem(EntryView->topLevelItem(row));
    EntryEditor* editor = EditorAt(row);
    // What the file holds beyond what the entry shows is said, not hidden behind the editor.
    if (editor && !editor->FileRefused() && !editor->FileProblem().isEmpty())
        m_msgBox->ShowMsg(editor->FileProblem(), MsgKind::Warning, QStringLiteral("OPEN"), MsgButton::Close,
                          true, QString());
    ShowEditor(row);
}

QStringList MainWindow::RecentWorkspaces() {
    QStringList folders;
    for (int i = 0; i < RecentCount; ++i) {
        const QString folder = m_iniMain.ReadString(IniKeys::SecRecent, RecentKey(i), QString());
        if (!folder.isEmpty())
            folders << folder;
    }
    return folders;
}

void MainWindow::RememberWorkspace(const QString& folder) {
    QStringList folders{folder};
    for (const QString& known : RecentWorkspaces()) {
        if (!SameFolder(known, folder) && folders.size() < RecentCount)
            folders << known;
    }
    m_iniMain.Update([&folders](IniImage& image) {
        image.EraseSection(IniKeys::SecRecent);
        for (int i = 0; i < folders.size(); ++i)
            image.WriteString(IniKeys::SecRecent, RecentKey(i), folders[i]);
    });
}

void MainWindow::SetUpRecentMenu() {
    // The browse button grows a drop-down arrow.
    BrowseButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(BrowseButton);
    menu->setObjectName(QStringLiteral("RecentMenu"));
    menu->setAccessibleName(QStringLiteral("Recent workspaces"));
    BrowseButton->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        const QStringList folders = RecentWorkspaces();
        if (folders.isEmpty())
            menu->addAction(QStringLiteral("No recent workspaces"))->setEnabled(false);
        for (const QString& folder : folders) {
            QAction* action =
                menu->addAction(QString(folder).replace(QLatin1Char('&'), QStringLiteral("&&")));
            action->setData(folder);
            connect(action, &QAction::triggered, this, [this, folder] { SetWorkSpaceText(folder); });
        }
    });
}
