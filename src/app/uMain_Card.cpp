// TMain: checking the workspace as the player will find it on its card, and writing it to a card.
#include "app/uMain.h"

#include "dialogs/uCheck.h"
#include "dialogs/uWriteCard.h"
#include "workspace/CardCheck.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QTreeWidget>

// Creates the check window on first use and keeps it. The window reports a 1-based position, so
// position 3 opens the editor of row 2, and positions outside 1..Count() are ignored. A recheck
// request runs the check again and always shows the window.
TCheckForm& TMain::CheckForm() {
    if (!m_checkForm) {
        m_checkForm = new TCheckForm(this);
        connect(m_checkForm, &TCheckForm::EntryActivated, this, [this](int position) {
            if (position >= 1 && position <= m_entries.Count())
                ShowEditor(position - 1);
        });
        connect(m_checkForm, &TCheckForm::RecheckRequested, this, [this] { CheckCard(true, true); });
    }
    return *m_checkForm;
}

TWriteCardForm& TMain::WriteCardForm() {
    if (!m_writeCardForm) {
        m_writeCardForm = new TWriteCardForm(this);
    }
    return *m_writeCardForm;
}

// Returns an empty report without checking while the workspace is not writable. show always opens
// the window; showErrors opens it only when the report has errors.
TCheckReport TMain::CheckCard(bool show, bool showErrors) {
    if (!m_workspaceWritable)
        return {};
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const TCheckReport report = CheckWorkspace(WorkspaceFolder());
    QApplication::restoreOverrideCursor();
    if (show || (showErrors && report.HasErrors())) {
        TCheckForm& form = CheckForm();
        form.ShowReport(report);
        form.show();
        form.raise();
        form.activateWindow();
    }
    return report;
}

void TMain::ButCheckClick() {
    CheckCard(true, true);
}

void TMain::ButWriteCardClick() {
    if (!m_workspaceWritable)
        return;
    TWriteCardForm& form = WriteCardForm();
    if (!form.Writing())
        form.Prepare(WorkspaceFolder(), [this] { return CheckCard(false, true); });
    form.show();
    form.raise();
    form.activateWindow();
}
