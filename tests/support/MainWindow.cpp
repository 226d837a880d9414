#include "MainWindow.h"

#include <QCoreApplication>
#include <QtTest>
#include <QTimer>

std::unique_ptr<TMain> StartMain(const TMain::TOptions& options) {
    auto main = std::make_unique<TMain>(options);
    main->show();
    [&] { QTRY_VERIFY(!main->Timer1->isActive()); }();
    return main;
}

void OpenWorkspaceIn(TMain& main, const QString& folder) {
    main.SetWorkSpaceText(folder);
    QCoreApplication::processEvents();
}
