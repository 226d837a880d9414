// MainWindow: checking the workspace as the player will find it on its card, and writing it to a card.
#include "app/MainWindow.h"

#include "dialogs/CheckWindow.h"
#include "dialogs/MessageBox.h"
#include "dialogs/WriteCardWindow.h"
#include "workspace/CardCheck.h"

#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

// How long a check that was not asked to show itself runs before its progress is shown.
constexpr int ShowProgressAfterMs = 1000;

} // namespace

// Creates the check window on first use and connects its signals only then, so every later call
// returns the same window with one set of connections. EntryActivated gives a 1-based position: 3
// opens the editor of row 2, and positions outside 1..Count are ignored.
CheckWindow& MainWindow::CheckForm() {
    if (!m_checkForm) {
        m_checkForm = new CheckWindow(this);
        connect(m_checkForm, &CheckWindow::EntryActivated, this, [this](int position) {
            if (position >= 1 && position <= m_entries.Count())
                ShowEditor(position - 1);
        });
        connect(m_checkForm, &CheckWindow::RecheckRequested, this, &MainWindow::CheckCardNow);
        // Cancelling also stops the pending show timer, so a cancelled check cannot bring the
        // window back to its "checking" state afterwards.
        connect(m_checkForm, &CheckWindow::CancelRequested, this, [this] {
            if (m_checkRunner)
                m_checkRunner->Cancel();
            if (m_checkShowTimer)
                m_checkShowTimer->stop();
            m_checkForm->ShowStopped(
                QStringLiteral("The check was cancelled. Press \"Check again\" to check the card."));
        });
    }
    return *m_checkForm;
}

// Created on first use like the check window. When its own check fails, the findings go to the
// check window, which comes to the front without taking focus from the write window.
WriteCardWindow& MainWindow::WriteCardForm() {
    if (!m_writeCardForm) {
        m_writeCardForm = new WriteCardWindow(this);
        connect(m_writeCardForm, &WriteCardWindow::CheckFailed, this, [this](const CheckReport& report) {
            CheckForm().ShowReport(report);
            ShowCheckForm(false);
        });
    }
    return *m_writeCardForm;
}

void MainWindow::ShowCheckForm(bool activate) {
    CheckWindow& form = CheckForm();
    // With activate false, the window is shown and raised but keyboard focus stays where it was.
    form.setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    form.show();
    form.raise();
    if (activate)
        form.activateWindow();
}

void MainWindow::CheckCard(bool show, bool showErrors) {
    // A workspace that cannot be written is never checked. The runner, the timer and their
    // connections are made on the first call only.
    if (!m_workspaceWritable)
        return;
    if (!m_checkRunner) {
        m_checkRunner = new CheckRunner(this);
        m_checkShowTimer = new QTimer(this);
        m_checkShowTimer->setSingleShot(true);
        connect(m_checkShowTimer, &QTimer::timeout, this, [this] {
            // A check that is no longer running when the delay ends shows nothing, so a check
            // finishing within ShowProgressAfterMs stays invisible unless its findings call for
            // the window.
            if (!m_checkRunner->Running())
                return;
            CheckForm().ShowChecking();
            ShowCheckForm(false);
        });
        connect(m_checkRunner, &CheckRunner::Progress, this, [this](int permille, const QString& file) {
            // Progress is only passed on to a window that is on screen; a hidden window does not
            // receive it.
            if (m_checkForm && m_checkForm->isVisible())
                m_checkForm->SetProgress(permille, file);
        });
        connect(m_checkRunner, &CheckRunner::Finished, this, [this](const CheckReport& report) {
            m_checkShowTimer->stop();
            const bool visible = m_checkForm && m_checkForm->isVisible();
            if (report.Folder != WorkspaceFolder()) {
                // Another workspace was opened meanwhile: these findings are not about it.
                if (visible)
                    m_checkForm->ShowStopped(QStringLiteral("Another workspace was opened during the check. "
                                                            "Press \"Check again\" to check it."));
                return;
            }
            // Findings are kept only when the window is already visible, the caller asked to see
            // them, or errors were asked for and the report has some. Otherwise they are dropped
            // silently.
            if (!visible && !m_checkShow && !(m_checkShowErrors && report.HasErrors()))
                return;
            // A check nobody asked to see, overtaken by a change of the play list (an entry deleted with
            // its file): its findings would speak of a workspace that is no longer there.
            if (!visible && !m_checkShow && ConfigChanged)
                return;
            CheckForm().ShowReport(report);
            ShowCheckForm(false);
        });
    }
    // These flags are read by the Finished handler, so it always judges by the most recent call to
    // CheckCard.
    m_checkShow = show;
    m_checkShowErrors = showErrors;
    m_checkRunner->Start(WorkspaceFolder());
    // An explicit request or an already open window shows the "checking" state at once, but focus
    // moves only on an explicit request. Otherwise the timer waits before showing progress.
    if (show || (m_checkForm && m_checkForm->isVisible())) {
        CheckForm().ShowChecking();
        ShowCheckForm(show);
    } else {
        m_checkShowTimer->start(ShowProgressAfterMs);
    }
}

// Lists a readable line for the configuration and for each row whose editor exists and is
// modified. A row without an editor counts as saved.
QStringList MainWindow::UnsavedForCard() const {
    QStringList unsaved;
    if (ConfigChanged)
        unsaved << QStringLiteral("the play list and player settings");
    for (int row = 0; row < m_entries.Count(); ++row) {
        const EntryEditor* editor = EditorAt(row);
        if (editor && editor->IsModified())
            unsaved << QStringLiteral("the frames of %1").arg(m_entries.At(row).FileName);
    }
    return unsaved;
}

// Returns an empty list when nothing was unsaved, and nullopt when the user declines or Save all
// fails. Otherwise it returns the list of what was saved, so callers go on whenever a value is
// present.
std::optional<QStringList> MainWindow::SaveBeforeCard(const QString& action) {
    const QStringList unsaved = UnsavedForCard();
    if (unsaved.isEmpty())
        return QStringList();
    const int answer = m_msgBox->ShowMsg(
        QStringLiteral("Not saved yet:\r\n- %1\r\n\r\n%2 uses the saved files, so these changes would not be "
                       "on the card.\r\nYes: Save all and continue.\r\nNo: cancel.")
            .arg(unsaved.join(QStringLiteral("\r\n- ")), action),
        MsgKind::Confirmation, QStringLiteral("SAVE FIRST"), MsgButton::Yes | MsgButton::No, false,
        QString());
    if (answer != MsgResult::Yes)
        return std::nullopt;
    if (!SaveAll()) {
        m_msgBox->ShowMsg(QStringLiteral("Not everything could be saved, so %1 did not start.\r\n"
                                         "Correct what was reported, then try again.")
                              .arg(action),
                          MsgKind::Warning, QStringLiteral("SAVE FIRST"), MsgButton::Close, true, QString());
        return std::nullopt;
    }
    return unsaved;
}

void MainWindow::CheckCardNow() {
    // Also refused while busy. The check shows its window and takes focus, and errors are always
    // reported.
    if (!m_workspaceWritable || m_busy)
        return;
    if (!SaveBeforeCard(QStringLiteral("\"Check card\"")))
        return;
    CheckCard(true, true);
}

void MainWindow::WriteCard() {
    if (!m_workspaceWritable)
        return;
    WriteCardWindow& form = WriteCardForm();
    // An ongoing write keeps its folder and callback; the window is brought forward either way.
    if (!form.Writing())
        form.Prepare(WorkspaceFolder(), [this]() -> std::optional<QStringList> {
            if (m_busy)
                return std::nullopt;
            std::optional<QStringList> saved = SaveBeforeCard(QStringLiteral("\"Write to card\""));
            // The window checks on its own; the check that follows Save all is not needed.
            if (saved && !saved->isEmpty() && m_checkRunner && !m_checkShow &&
                !(m_checkForm && m_checkForm->isVisible())) {
                m_checkRunner->Cancel();
                m_checkShowTimer->stop();
            }
            return saved;
        });
    form.show();
    form.raise();
    form.activateWindow();
}
