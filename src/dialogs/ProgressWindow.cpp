/*
 * Builds the fixed-size tool window shown while a workspace is saved or loaded: a bold info line
 * above a bar whose chunk colour is set through a style sheet. Start resets the caption, range,
 * position and colour in one step, and ShowCentred places the window over the one given to
 * SetMainWindow before showing it. SetInfo and SetPosition then update it while the operation
 * runs.
 */
#include "dialogs/ProgressWindow.h"

#include "dialogs/DialogPlacement.h"

#include <QLabel>
#include <QProgressBar>

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("SaveBar"));
    setWindowTitle(QStringLiteral("SAVE ALL DATA"));
    // Showing the window leaves the keyboard focus with the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(278, 48);

    InfoLabel = new QLabel(QStringLiteral("---"), this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    // The accessible name follows the visible text; SetInfo keeps the two in step.
    InfoLabel->setAccessibleName(InfoLabel->text());
    QFont bold = InfoLabel->font();
    bold.setBold(true);
    InfoLabel->setFont(bold);
    InfoLabel->setGeometry(14, 5, 249, 16);

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(QStringLiteral("Progress"));
    Progress->setGeometry(14, 25, 249, 16);
    Progress->setTextVisible(false);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    SetBarColor(QColor(0, 255, 0));
}

void ProgressWindow::Start(const QString& caption, int maximum, const QColor& barColor) {
    setWindowTitle(caption);
    // A negative maximum is clamped to 0; a 0..0 range makes a QProgressBar show a busy indicator
    // instead of a fill.
    Progress->setRange(0, std::max(0, maximum));
    Progress->setValue(0);
    SetBarColor(barColor);
}

void ProgressWindow::SetInfo(const QString& text) {
    InfoLabel->setText(text);
    InfoLabel->setAccessibleName(text);
}

void ProgressWindow::SetPosition(int position) {
    Progress->setValue(position);
}

void ProgressWindow::SetBarColor(const QColor& color) {
    // Kept for BarColor, since otherwise the colour exists only inside the style sheet text.
    m_barColor = color;
    // color.name() gives the "#rrggbb" form, so QColor(0, 255, 0) yields a chunk background of
    // #00ff00.
    Progress->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; background: white; }"
                                           "QProgressBar::chunk { background: %1; }")
                                .arg(color.name()));
}

void ProgressWindow::SetMainWindow(QWidget* mainWindow) {
    m_mainWindow = mainWindow;
}

void ProgressWindow::ShowCentred() {
    // The window is placed before it is shown, so it never appears at its old spot.
    CentreOver(this, m_mainWindow);
    show();
}
