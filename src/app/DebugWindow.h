#pragma once

#include <QWidget>

class QPlainTextEdit;

// Debug window: one read-only memo; a double click on it empties it. Shown only in developer mode.
class DebugWindow : public QWidget {
    Q_OBJECT
public:
    explicit DebugWindow(QWidget* parent = nullptr);

    QPlainTextEdit* Memo = nullptr;

    void MemoDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
