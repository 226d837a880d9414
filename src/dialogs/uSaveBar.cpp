/*
 * Provides a small tool window that shows progress while data is saved: a bold info line over a
 * progress bar whose chunk colour comes from a style sheet. Start() resets the title, range, value
 * and colour for a new run. SetInfo and SetPosition update the window as the run goes. ShowCentred
 * places it over the window given to SetMainWindow before showing it.
 */
#include "dialogs/uSaveBar.h"

#include "dialogs/DialogPlacement.h"

#include <QLabel>
#include <QProgressBar>

TSaveBar::TSaveBar(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("SaveBar"));
    setWindowTitle(QStringLiteral("SAVE ALL DATA"));
    // It appears without taking focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(278, 48);

    LabInfo = new QLabel(QStringLiteral("---"), this);
    LabInfo->setObjectName(QStringLiteral("LabInfo"));
    LabInfo->setAccessibleName(LabInfo->text());
    QFont bold = LabInfo->font();
    bold.setBold(true);
    LabInfo->setFont(bold);
    LabInfo->setGeometry(14, 5, 249, 16);

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(QStringLiteral("Progress"));
    Progress->setGeometry(14, 25, 249, 16);
    Progress->setTextVisible(false);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    SetBarColor(QColor(0, 255, 0));
}

void TSaveBar::Start(const QString& caption, int maximum, const QColor& barColor) {
    setWindowTitle(caption);
    // A negative maximum becomes 0. The range 0..0 is drawn by QProgressBar as a busy indicator
    // rather than a filling bar.
    Progress->setRange(0, std::max(0, maximum));
    Progress->setValue(0);
    SetBarColor(barColor);
}

void TSaveBar::SetInfo(const QString& text) {
    LabInfo->setText(text);
    LabInfo->setAccessibleName(text);
}

void TSaveBar::SetPosition(int position) {
    Progress->setValue(position);
}

void TSaveBar::SetBarColor(const QColor& color) {
    m_barColor = color;
    // The whole style sheet is replaced on each call. color.name() gives the "#rrggbb" form, so
    // pure green becomes "#00ff00".
    Progress->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; background: white; }"
                                           "QProgressBar::chunk { background: %1; }")
                                .arg(color.name()));
}

void TSaveBar::SetMainWindow(QWidget* mainWindow) {
    m_mainWindow = mainWindow;
}

void TSaveBar::ShowCentred() {
    CentreOver(this, m_mainWindow);
    show();
}
