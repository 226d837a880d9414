#include "dialogs/NetTargetsDialog.h"

#include "dialogs/DialogPlacement.h"
#include "output/Tpm2Net.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TNetTargetsDialog::TNetTargetsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NetTargets"));
    setWindowTitle(QStringLiteral("Network targets"));
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(QStringLiteral("Receivers of live output over TPM2.net (UDP). Each editor chooses "
                                  "its output; receivers listen on port %1 unless a port is given.")
                       .arg(Tpm2NetPort),
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setAccessibleName(QStringLiteral("Network targets"));
    layout->addWidget(List);
    auto* row = new QHBoxLayout;
    edTarget = new QLineEdit(this);
    edTarget->setObjectName(QStringLiteral("edTarget"));
    edTarget->setAccessibleName(QStringLiteral("Host or address"));
    edTarget->setPlaceholderText(QStringLiteral("192.168.1.50 or strip.local:65506"));
    ButAdd = new QPushButton(QStringLiteral("Add"), this);
    ButAdd->setObjectName(QStringLiteral("ButAdd"));
    ButRemove = new QPushButton(QStringLiteral("Remove"), this);
    ButRemove->setObjectName(QStringLiteral("ButRemove"));
    row->addWidget(edTarget, 1);
    row->addWidget(ButAdd);
    row->addWidget(ButRemove);
    layout->addLayout(row);
    LabProblem = new QLabel(this);
    LabProblem->setObjectName(QStringLiteral("LabProblem"));
    LabProblem->setWordWrap(true);
    layout->addWidget(LabProblem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ButAdd, &QPushButton::clicked, this, [this] { AddTarget(); });
    connect(edTarget, &QLineEdit::returnPressed, this, [this] { AddTarget(); });
    connect(ButRemove, &QPushButton::clicked, this, &TNetTargetsDialog::RemoveSelected);
    SetMinimumForWrappedTexts(*this, 300);
    resize(360, 300);
}

void TNetTargetsDialog::SetTargets(const QStringList& targets) {
    List->clear();
    List->addItems(targets);
    LabProblem->clear();
    edTarget->clear();
}

QStringList TNetTargetsDialog::Targets() const {
    QStringList targets;
    for (int i = 0; i < List->count(); ++i)
        targets << List->item(i)->text();
    return targets;
}

bool TNetTargetsDialog::AddTarget() {
    QString problem;
    const auto target = ParseNetTarget(edTarget->text(), &problem);
    if (!target) {
        LabProblem->setText(problem);
        return false;
    }
    const QString text = NetTargetText(*target);
    if (Targets().contains(text)) {
        LabProblem->setText(QStringLiteral("%1 is in the list already").arg(text));
        return false;
    }
    List->addItem(text);
    LabProblem->clear();
    edTarget->clear();
    return true;
}

void TNetTargetsDialog::RemoveSelected() {
    delete List->takeItem(List->currentRow());
}
