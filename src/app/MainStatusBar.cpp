/*
 * A status bar of four labels that shorten their text in the middle with an ellipsis when space
 * runs out, while keeping the whole text in the tooltip. SetFullText stores the text, and both
 * SetFullText and resizeEvent call Elide. The size hints let the layout give each label its full
 * width when there is room. Show sets all four texts at once.
 */
#include "app/MainStatusBar.h"

#include <QResizeEvent>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
    // An unchanged text returns early, which avoids a new layout pass.
    if (text == m_fullText)
        return;
    m_fullText = text;
    setToolTip(text);
    // The size hint depends on the text, so the layout must ask for it again.
    updateGeometry();
    Elide();
}

QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    // The width of the full text plus margins and 2 pixels of slack, so a label given its hinted
    // width shows the text without eliding.
    return {fontMetrics().horizontalAdvance(m_fullText) + m.left() + m.right() + 2 * margin() + 2,
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    // The label may shrink to about the width of "Mmm…", but never asks for more than its full
    // text, so a short text is not padded out.
    return {qMin(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("Mmm…")) + m.left() +
                                         m.right() + 2 * margin()),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    const int room = contentsRect().width() - 2 * margin();
    // qMax keeps the width passed to elidedText from going negative when the margins are wider
    // than the contents rect.
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, qMax(0, room)));
}

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    const auto label = [this](const QString& name, const QString& accessibleName, int stretch) {
        auto* l = new ElidedLabel(this);
        l->setObjectName(name);
        l->setAccessibleName(accessibleName);
        l->setContentsMargins(4, 0, 4, 0);
        addPermanentWidget(l, stretch);
        return l;
    };
    // Only the folder label has a stretch, so it takes the spare room; the others keep their
    // hinted widths.
    FolderLabel = label(QStringLiteral("FolderLabel"), QStringLiteral("Workspace folder"), 1);
    EntriesLabel = label(QStringLiteral("EntriesLabel"), QStringLiteral("Entries"), 0);
    PlayTimeLabel = label(QStringLiteral("PlayTimeLabel"), QStringLiteral("Play time"), 0);
    CheckLabel = label(QStringLiteral("CheckLabel"), QStringLiteral("Last card check"), 0);
}

void MainStatusBar::Show(const Texts& texts) {
    FolderLabel->SetFullText(texts.Folder);
    EntriesLabel->SetFullText(texts.Entries);
    PlayTimeLabel->SetFullText(texts.PlayTime);
    CheckLabel->SetFullText(texts.Check);
}
