// Main window: writing what is unsaved at the end, recovery copies when that fails, ending on a signal.
#include "app/MainWindow.h"

#include "app/EntryListView.h"
#include "app/MainMenus.h"
#include "app/MainStatusBar.h"
#include "app/Platform.h"
#include "app/PreviewController.h"
#include "app/AboutDialog.h"
#include "app/DebugWindow.h"
#include "dialogs/BalloonHint.h"
#include "dialogs/CopyEntryDialog.h"
#include "dialogs/ValueDialog.h"
#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NewEntryDialog.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/NetTargetsDialog.h"
#include "dialogs/ThemeIcon.h"
#include "output/Tpm2Net.h"
#include "output/SerialLink.h"
#include "workspace/IniKeys.h"
#include "workspace/Placement.h"
#include "workspace/SettingsName.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {
// Each line pairs a recovery copy's path and the original path, separated by a tab.
const QString RecoveryListName = QStringLiteral("recovered.txt");
}

// The folder given in the options wins. Otherwise a kelvorn/recovery folder under the generic data
// location is used.
QString MainWindow::RecoveryFolder() const {
    if (!m_options.RecoveryFolder.isEmpty())
        return m_options.RecoveryFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kelvorn/recovery");
}

void MainWindow::SavePendingAnimations() {
    for (int row = 0; row < m_entries.Count(); ++row)
        SavePendingAnimation(EditorAt(row));
}

// Loops until the save succeeds, the user answers No, or, during termination, a recovery copy is
// attempted. DiscardChanges runs on each of these exits.
void MainWindow::SavePendingAnimation(EntryEditor* editor) {
    if (!editor || !editor->IsModified())
        return;
    const QString path = editor->Info().FilePath;
    for (;;) {
        if (editor->SaveFile()) { // reports its own failure, with the reason
            editor->DiscardChanges();
            break;
        }
        if (m_terminating) {
            // Nobody can answer: the frames go to a recovery copy, named at the next start.
            const QString folder = RecoveryFolder();
            QDir().mkpath(folder);
            // The copy is named by the current time and the original file name, in the form
            // yyyyMMdd-HHmmss-NAME, so copies of one file from different runs do not collide.
            const QString copy = folder + QLatin1Char('/') +
                                 QStringLiteral("%1-%2").arg(
                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                     QFileInfo(path).fileName());
            const QString copyError = editor->SaveCopy(copy);
            QFile list(folder + QLatin1Char('/') + RecoveryListName);
            // Only a copy that was actually written is listed, so the next start names no missing
            // copies.
            if (copyError.isEmpty() && list.open(QIODevice::Append | QIODevice::Text))
                list.write((copy + QStringLiteral("\t") + path + QLatin1Char('\n')).toUtf8());
            // The outcome is written to stderr, since no dialog can be shown at this point.
            std::fprintf(stderr, "kelvorn: %s could not be saved; %s\n", qPrintable(path),
                         copyError.isEmpty() ? qPrintable(QStringLiteral("its frames were kept in ") + copy)
                                             : "no recovery copy could be written either");
            editor->DiscardChanges();
            break;
        }
        const int answer = m_msgBox->ShowMsg(
            QStringLiteral("The animation could not be saved:\r\n%1\r\n\r\n"
                           "Try again? \"No\" goes on without saving it: its changes are lost.")
                .arg(QDir::toNativeSeparators(path)),
            MsgKind::Warning, QStringLiteral("NOT SAVED"), MsgButton::Yes | MsgButton::No, true, QString());
        if (answer != MsgResult::Yes) {
            editor->DiscardChanges();
            break;
        }
    }
}

void MainWindow::ReportRecoveredFiles() {
    QFile list(RecoveryFolder() + QLatin1Char('/') + RecoveryListName);
    if (!list.exists() || !list.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QStringList lines;
    // Lines without exactly two tab-separated fields are skipped, such as the empty piece after
    // the final newline.
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            lines << QStringLiteral("%1\r\n    (was %2)")
                         .arg(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
        // At most ten copies are named. The list file is removed below even when it holds more.
        if (lines.size() >= 10)
            break;
    }
    list.close();
    list.remove(); // each copy is named once; the copies themselves stay until the user removes them
    if (lines.isEmpty())
        return;
    m_msgBox->ShowMsg(QStringLiteral("Kelvorn was ended while animations could not be saved.\r\n"
                                     "Their frames were kept in:\r\n%1\r\n\r\n"
                                     "Copy a file back into its workspace to use it.")
                          .arg(lines.join(QStringLiteral("\r\n"))),
                      MsgKind::Information, QStringLiteral("RECOVERY"), MsgButton::Ok, false, QString());
}

// Does nothing once closed. m_terminating makes later save failures write recovery copies instead
// of asking.
void MainWindow::Terminate() {
    if (m_closed)
        return;
    m_terminating = true;
    SetClosingDown(true);
    CloseModalWindowsThenClose();
}

// Ends up to 32 modal windows per pass, then tries again on the next event-loop turn. close() runs
// only on a turn where no modal window remains.
void MainWindow::CloseModalWindowsThenClose() {
    // Each modal window ends as cancelled; its caller's loop returns once this handler has returned,
    // so the close waits for a turn of the event loop without any modal window.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        for (int guard = 0; modal && guard < 32; ++guard, modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(0);
            else
                modal->close();
        }
        QTimer::singleShot(0, this, &MainWindow::CloseModalWindowsThenClose);
        return;
    }
    close();
}

// Closes without setting m_terminating, so a failed save still asks the user.
void MainWindow::Quit() {
    close();
}
