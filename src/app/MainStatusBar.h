#pragma once

#include <QLabel>
#include <QStatusBar>

// A label that shows as much of its text as fits, with "…" where it is cut, and the whole text in its
// tool tip; it never asks for more room than a few characters.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void SetFullText(const QString& text);
    const QString& FullText() const { return m_fullText; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();
    QString m_fullText;
};

// The main window's status bar: the open workspace, the number of entries, one run through the play list
// and the result of the last card check.
class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget* parent);

    ElidedLabel* FolderLabel = nullptr;
    ElidedLabel* EntriesLabel = nullptr;
    ElidedLabel* PlayTimeLabel = nullptr;
    ElidedLabel* CheckLabel = nullptr;

    struct Texts {
        QString Folder;
        QString Entries;
        QString PlayTime;
        QString Check;
    };
    void Show(const Texts& texts);
};
