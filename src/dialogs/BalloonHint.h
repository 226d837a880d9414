#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// The main window's one balloon hint: a title with an icon, a message and a close button, pointing at a
// control. It has no time limit; it stays until closed, replaced or cancelled. Showing a new balloon replaces
// the one showing. While shown it is a frameless window owned by the control's top-level window (so a modal
// dialog does not block its close button); it is also removed when that window hides.
class BalloonHint : public QWidget {
    Q_OBJECT
public:
    enum class Icon { Info, Warning, Error };
    // Where the tail points: the bottom centre of the control, or just inside its bottom-left corner.
    enum class Anchor { BottomCenter, BelowLeft };

    explicit BalloonHint(QWidget* owner = nullptr);
    ~BalloonHint() override;

    // Shows the balloon at `control` (a null control only removes a showing balloon).
    void ShowAt(QWidget* control, const QString& title, Icon icon, const QString& text,
                Anchor anchor = Anchor::BottomCenter);
    // Removes a showing balloon; nothing happens when none is showing.
    void CancelHint();
    bool IsShowing() const;

    QString Title() const;
    QString Text() const;
    Icon IconKind() const { return m_icon; }
    // The control the balloon points at while it is showing, else null.
    QWidget* Control() const;
    // The global point the tail touches.
    QPoint TipPoint() const { return m_tip; }

signals:
    // The balloon went away (closed by its button, replaced, cancelled or its window hid).
    void Hidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Relayout();
    void Detach();

    QLabel* m_iconLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QToolButton* m_closeButton = nullptr;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_host;
    Icon m_icon = Icon::Warning;
    Anchor m_anchor = Anchor::BottomCenter;
    QPoint m_tip;
    bool m_tailUp = true;
    bool m_showing = false;
};
