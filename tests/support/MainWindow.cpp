/*
 * Test helpers that start the main window, wait until its start timer stops, and set a workspace
 * folder before running pending events.
 */
#include "MainWindow.h"

#include <QCoreApplication>
#include <QtTest>
#include <QTimer>

std::unique_ptr<MainWindow> StartMain(const MainWindow::OptionSet& options) {
    auto main = std::make_unique<MainWindow>(options);
    main->show();
    // QTRY_VERIFY returns on failure, so it has to run inside a void lambda rather than in this
    // function, which returns a value.
    [&] { QTRY_VERIFY(!main->StartTimer->isActive()); }();
    return main;
}

void OpenWorkspaceIn(MainWindow& main, const QString& folder) {
    main.SetWorkSpaceText(folder);
    QCoreApplication::processEvents();
}
