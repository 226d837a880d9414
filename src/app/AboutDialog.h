#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// About box "Info": the application title, the maker's address and the device line.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* AppLabel = nullptr;
    QLabel* LinkLabel = nullptr;
    QLabel* DeviceLabel = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnShow();
};
