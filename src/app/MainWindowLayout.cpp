// Main window: the workspace's layout, edited in the layout dialog and kept in its layout file.
#include "app/MainWindow.h"

#include "dialogs/LayoutDialog.h"
#include "dialogs/MessageBox.h"
#include "layout/LayoutFile.h"
#include "model/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSpinBox>

LayoutDialog& MainWindow::LayoutForm() {
    if (!m_layoutForm) {
        m_layoutForm = new LayoutDialog(*m_msgBox, this);
        m_layoutForm->setWindowModality(Qt::WindowModal);
        m_layoutForm->ApplyLayout = [this](const LedLayout& layout, bool setLedCount) {
            return ApplyLayout(layout, setLedCount);
        };
    }
    return *m_layoutForm;
}

void MainWindow::EditLayout() {
    if (!m_workspaceWritable || m_busy)
        return;
    LayoutDialog& form = LayoutForm();
    if (!form.isVisible())
        form.Start(m_layout, LedCount(), m_workspaceFolder);
    form.show();
    form.raise();
    form.activateWindow();
}

bool MainWindow::ApplyLayout(const LedLayout& layout, bool setLedCount) {
    if (!m_workspaceWritable || m_busy)
        return false;
    const QString path = QDir(m_workspaceFolder).filePath(LayoutFile::FileName);
    // What the file holds now, so that undo can put it back exactly.
    const ReadResult before = ReadRegularFile(path, LayoutFile::MaxBytes, m_workspaceFolder);
    if (!before.Missing && !before.Error.isEmpty()) {
        ReportFileError(*m_msgBox, before.Error + QStringLiteral("\r\nThe layout is not changed."));
        return false;
    }
    const QByteArray bytes = LayoutFile::ToJson(layout);
    // Nothing to write when the layout shown is chosen again and the file holds it or, missing, implies it.
    if (layout != m_layout || (!before.Missing && before.Bytes != bytes)) {
        const QString error = LayoutFile::Write(m_workspaceFolder, layout);
        if (!error.isEmpty()) {
            ReportFileError(*m_msgBox, error + QStringLiteral("\r\nThe layout is not changed."));
            return false;
        }
        PushEntryStep(new LayoutCommand(*this, before.Missing ? std::nullopt : std::optional(before.Bytes),
                                        m_layout, layout));
    }
    if (setLedCount && layout.LedCount() != LedCount())
        LedCountSpin->setValue(layout.LedCount()); // its own step, with the question how to fit the frames
    return true;
}

void MainWindow::StripFollowsLedCount() {
    if (m_workspaceFolder.isEmpty() ||
        QFileInfo::exists(QDir(m_workspaceFolder).filePath(LayoutFile::FileName)))
        return;
    SetWorkspaceLayout(LedLayout::Strip(LedCountSpin->value()).value_or(LedLayout()));
}
