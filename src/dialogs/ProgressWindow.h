#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QProgressBar;

// Modeless progress window of loading and saving a workspace: a bold line of text above a plain bar.
// The operation that shows it hides it again; it has no close box.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // Caption, bar range 0..maximum at position 0 and bar colour, in one step, before showing.
    void Start(const QString& caption, int maximum, const QColor& barColor);
    void SetInfo(const QString& text);
    void SetPosition(int position);
    void SetBarColor(const QColor& color);
    QColor BarColor() const { return m_barColor; }

    // The window the progress window opens centred over.
    void SetMainWindow(QWidget* mainWindow);
    // Centres over the main window and shows without taking the focus.
    void ShowCentred();

    QLabel* InfoLabel = nullptr;
    QProgressBar* Progress = nullptr;

private:
    QWidget* m_mainWindow = nullptr;
    QColor m_barColor;
};
