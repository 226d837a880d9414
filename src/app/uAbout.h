#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// About box "Info": the application title, the maker's address and the device line.
class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);

    QLabel* LabApp = nullptr;
    QLabel* LabLink = nullptr;
    QLabel* LabDevice = nullptr;
    QPushButton* ButClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
};
