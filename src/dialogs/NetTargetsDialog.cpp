/*
 * Edits the list of live-output target texts. SetTargets fills it, AddTarget (from the Add button
 * or Return in the field) and RemoveSelected change it, and Targets reads it back in list order
 * after OK. AddTarget gives a text without a scheme the scheme chosen in the combo, lets
 * ParseLiveTarget judge it, and lists the text that LiveTargetText makes from the parsed target. A
 * rejected text stays in the field, and its problem is shown in ProblemLabel.
 */
#include "dialogs/NetTargetsDialog.h"

#include "dialogs/DialogPlacement.h"
#include "output/NetProtocols.h"
#include "output/Tpm2Net.h"

#include <QComboBox>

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
        new QLabel(QStringLiteral("Receivers of live output over the network (UDP): TPM2.net, E1.31 (sACN), "
                                  "Art-Net or DDP. Each editor chooses its output. Write e.g. 192.168.1.50, "
                                  "e131://192.168.1.50?universe=1, e131://multicast?universe=1, "
                                  "artnet://192.168.1.50?universe=0 or ddp://192.168.1.50."),
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setAccessibleName(QStringLiteral("Network targets"));
    layout->addWidget(List);
    auto* row = new QHBoxLayout;
    ProtocolCombo = new QComboBox(this);
    ProtocolCombo->setObjectName(QStringLiteral("ProtocolCombo"));
    ProtocolCombo->setAccessibleName(QStringLiteral("Protocol"));
    // Item data is the protocol's int value; AddTarget turns currentData() back into a
    // NetProtocol.
    for (const NetProtocol protocol :
         {NetProtocol::Tpm2Net, NetProtocol::E131, NetProtocol::ArtNet, NetProtocol::Ddp})
        ProtocolCombo->addItem(ProtocolName(protocol), int(protocol));
    ProtocolCombo->setToolTip(QStringLiteral("The protocol of a target written without one"));
    TargetEdit = new QLineEdit(this);
    TargetEdit->setObjectName(QStringLiteral("TargetEdit"));
    TargetEdit->setAccessibleName(QStringLiteral("Host or address"));
    TargetEdit->setPlaceholderText(QStringLiteral("192.168.1.50 or strip.local:65506"));
    AddButton = new QPushButton(QStringLiteral("Add"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    RemoveButton = new QPushButton(QStringLiteral("Remove"), this);
    RemoveButton->setObjectName(QStringLiteral("RemoveButton"));
    row->addWidget(ProtocolCombo);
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
    // The lambdas drop AddTarget's result, so only the label reports a refusal.
    connect(AddButton, &QPushButton::clicked, this, [this] { AddTarget(); });
    connect(TargetEdit, &QLineEdit::returnPressed, this, [this] { AddTarget(); });
    connect(RemoveButton, &QPushButton::clicked, this, &NetTargetsDialog::RemoveSelected);
    SetMinimumForWrappedTexts(*this, 300);
    resize(360, 300);
}

// Texts are listed as given, without parsing or a duplicate check; the problem label and the field
// are emptied.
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
    QString written = TargetEdit->text().trimmed();
    const auto chosen = NetProtocol(ProtocolCombo->currentData().toInt());
    if (!written.contains(QLatin1String("://")) && chosen != NetProtocol::Tpm2Net)
        written = ProtocolScheme(chosen) + QLatin1String("://") + written;
    const auto target = ParseLiveTarget(written, &problem);
    if (!target) {
        ProblemLabel->setText(problem);
        // The field keeps the text so it can be corrected.
        return false;
    }
    const QString text = LiveTargetText(*target);
    // Compares the formatted text with the listed texts exactly, case included; on a duplicate the
    // list is left unchanged.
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
    // With no current row, currentRow() is -1, takeItem returns null and deleting null does
    // nothing.
    delete List->takeItem(List->currentRow());
}
