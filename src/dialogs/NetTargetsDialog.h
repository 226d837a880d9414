#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The network receivers live output can go to: a list of target texts (output/NetProtocols.h): a plain
// "host", "host:port" or "[IPv6]:port" is TPM2.net (port 65506 when none is given), "e131://...",
// "artnet://..." and "ddp://..." the other protocols. A text without a protocol takes the one chosen
// beside the field. A text is added only when it names a usable target; the label under the field
// says what to change otherwise.
class NetTargetsDialog : public QDialog {
    Q_OBJECT
public:
    explicit NetTargetsDialog(QWidget* parent = nullptr);

    void SetTargets(const QStringList& targets);
    QStringList Targets() const;

    // Adds the field's text when it is a usable target not yet listed; returns whether it did.
    bool AddTarget();
    void RemoveSelected();

    QListWidget* List = nullptr;
    QComboBox* ProtocolCombo = nullptr;
    QLineEdit* TargetEdit = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QLabel* ProblemLabel = nullptr;
};
