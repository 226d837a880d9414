/*
 * Free helpers for dialogs: centring geometry, a minimum size for windows with wrapped labels, and
 * running a dialog either modally or under a scripted answer.
 */
#include "dialogs/DialogPlacement.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

QPoint CentredOver(const QRect& over, const QSize& size) {
    const int left = over.left() + (over.width() - size.width()) / 2;
    const int top = over.top() + (over.height() - size.height()) / 2;
    // Clamped at 0: a 400-wide window over a 300-wide rectangle at left 10 gives 10 + (-100)/2 =
    // -40, which is raised to 0.
    return {std::max(0, left), std::max(0, top)};
}

void CentreOver(QWidget* window, const QWidget* over) {
    if (window == nullptr || over == nullptr)
        return;
    window->move(CentredOver(over->frameGeometry(), window->size()));
}

void SetMinimumForWrappedTexts(QWidget& window, int width) {
    QLayout* layout = window.layout();
    if (layout == nullptr)
        return;
    // activate() first so the totals reflect the current contents; the height is taken for the
    // final width, because wrapped labels grow taller when narrow.
    layout->activate();
    const QSize least = layout->totalMinimumSize();
    width = std::max(width, least.width());
    window.setMinimumSize(width, std::max(least.height(), layout->totalHeightForWidth(width)));
}

int ExecOrRespond(QDialog& dialog, const std::function<int()>& answer) {
    if (!answer)
        return dialog.QDialog::exec();
    dialog.setResult(0);
    dialog.show();
    int result = answer();
    // -1 means the answer pressed a button itself; if the dialog is still visible that counts as
    // Abort (3), otherwise done() has already set result().
    if (result == -1)
        result = dialog.isVisible() ? 3 : dialog.result();
    if (dialog.isVisible())
        dialog.done(result);
    return result;
}
