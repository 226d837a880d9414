#include "dialogs/NetTargetsDialog.h"

#include "output/Tpm2Net.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

NetTargetsDialog::NetTargetsDialog(QWidget* parent) : QDialog(parent) {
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
    TargetEdit = new QLineEdit(this);
    TargetEdit->setObjectName(QStringLiteral("TargetEdit"));
    TargetEdit->setAccessibleName(QStringLiteral("Host or address"));
    TargetEdit->setPlaceholderText(QStringLiteral("192.168.1.50 or strip.local:65506"));
    AddButton = new QPushButton(QStringLiteral("Add"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    RemoveButton = new QPushButton(QStringLiteral("Remove"), this);
    RemoveButton->setObjectName(QStringLiteral("RemoveButton"));
    row->addWidget(TargetEdit, 1);
    row->addWidget(AddButton);
    row->addWidget(RemoveButton);
    layout->addLayout(row);
    ProblemLabel = new QLabel(this);
    ProblemLabel->setObjectName(QStringLiteral("ProblemLabel"));
    ProblemLabel->setWordWrap(true);
    layout->addWidget(ProblemLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(AddButton, &QPushButton::clicked, this, [this] { AddTarget(); });
    connect(TargetEdit, &QLineEdit::returnPressed, this, [this] { AddTarget(); });
    connect(RemoveButton, &QPushButton::clicked, this, &NetTargetsDialog::RemoveSelected);
    resize(360, 300);
}

void NetTargetsDialog::SetTargets(const QStringList& targets) {
    List->clear();
    List->addItems(targets);
    ProblemLabel->clear();
    TargetEdit->clear();
}

QStringList NetTargetsDialog::Targets() const {
    QStringList targets;
    for (int i = 0; i < List->count(); ++i)
        targets << List->item(i)->text();
    return targets;
}

bool NetTargetsDialog::AddTarget() {
    QString problem;
    const auto target = ParseNetTarget(TargetEdit->text(), &problem);
    if (!target) {
        ProblemLabel->setText(problem);
        return false;
    }
    const QString text = NetTargetText(*target);
    if (Targets().contains(text)) {
        ProblemLabel->setText(QStringLiteral("%1 is in the list already").arg(text));
        return false;
    }
    List->addItem(text);
    ProblemLabel->clear();
    TargetEdit->clear();
    return true;
}

void NetTargetsDialog::RemoveSelected() {
    delete List->takeItem(List->currentRow());
}
