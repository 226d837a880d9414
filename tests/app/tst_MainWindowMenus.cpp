// The main window as a desktop window, offscreen on a real temporary workspace: the menu bar and its
// shortcuts, the status bar, the entry list's computed columns and check marks, the keyboard, the layout.
#include "app/EntryListView.h"
#include "app/MainMenus.h"
#include "app/MainStatusBar.h"
#include "app/PreviewController.h"
#include "app/MainWindow.h"
#include "dialogs/CheckWindow.h"
#include "dialogs/LayoutDialog.h"
#include "dialogs/WriteCardWindow.h"
#include "editor/EditorWindow.h"
#include "app/AboutDialog.h"
#include "dialogs/NetTargetsDialog.h"
#include "dialogs/PowerDialog.h"
#include "preview/PreviewView.h"
#include "LayoutCheck.h"
#include "MainWindow.h"
#include "TestAnswers.h"
#include "TestFiles.h"
#include "Tp2Bytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// .TP2 bytes of `frames` frames of 4 LEDs.
QByteArray Frames(int frames) {
    QByteArray bytes;
    for (int i = 0; i < frames; ++i)
        bytes += Tp2Frame(QByteArray(12, '\x11'));
    return bytes;
}

// _CONFIG_ of 4 LEDs listing `entries` ("name,frames/s,loops,stop,brightness", a leading "_" for a
// disabled one), each with its custom colours line.
QByteArray Config(const QStringList& entries) {
    QByteArray text =
        "[PARAMETER]\r\nComPort=\r\nColorOrder=0\r\nLedCount=4\r\n\r\n[PLAYER]\r\nautostart=1\r\n";
    QByteArray colors = "[CUSTOM]\r\n";
    for (int i = 0; i < entries.size(); ++i) {
        const bool disabled = entries[i].startsWith(u'_');
        const QString number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("%1file_%2=%3\r\n")
                    .arg(disabled ? QStringLiteral("_") : QString(), number, entries[i].mid(disabled ? 1 : 0))
                    .toLatin1();
        colors += QStringLiteral("colors_%1=0,0,0,0\r\n").arg(number).toLatin1();
    }
    return text + "\r\n" + colors + "\r\n";
}

// The texts of the computed columns of row `row`: frames, time, check mark.
QStringList ComputedColumns(const MainWindow& main, int row) {
    const QTreeWidgetItem* item = main.EntryView->topLevelItem(row);
    return {item->text(EntryListView::FramesColumn), item->text(EntryListView::TimeColumn),
            item->text(EntryListView::CheckColumn)};
}

QStringList StatusTexts(const MainWindow& main) {
    return {main.StatusBar->EntriesLabel->FullText(), main.StatusBar->PlayTimeLabel->FullText(),
            main.StatusBar->CheckLabel->FullText()};
}

// Every action reachable from the menu bar, submenus included.
QList<QAction*> MenuActions(const QMenuBar& bar) {
    QList<QAction*> found;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            if (action->menu())
                walk(action->menu()->actions());
            else
                found << action;
        }
    };
    walk(bar.actions());
    return found;
}

// Rejects `dialog` once it runs modally (the about box, the network targets).
void RejectWhenShown(QDialog& dialog) {
    dialog.setResult(-5);
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (QApplication::activeModalWidget() == &dialog)
            dialog.reject();
        else
            RejectWhenShown(dialog);
    });
}

} // namespace

class TstMainWindowMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuCommandsRunWhatTheButtonsRun();
    void manualOpensOrSaysItIsMissing();
    void statusBarAndColumnsFollowTheListTheEditorsAndTheCheck();
    void keyboardReachesEverythingInScreenOrder();
    void fullListWithLongTextsFitsAtEverySize();

public slots:
    void OpenUrl(const QUrl& url) { m_openedUrls << url; }

private:
    MainWindow& Start();
    MainWindow& OpenWorkspace(const QByteArray& config, const QList<QPair<QString, int>>& files);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ws;
    std::unique_ptr<MainWindow> m_main;
    TestAnswers m_answers;
    MainWindow::OptionSet m_options;
    QList<QUrl> m_openedUrls;
};

void TstMainWindowMenus::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_ws = m_dir->filePath(QStringLiteral("ws"));
    QVERIFY(QDir().mkpath(m_ws));
    m_answers = TestAnswers();
    m_options = MainWindow::OptionSet();
    m_options.SettingsPath = m_dir->filePath(QStringLiteral("kelvorn.ini"));
    m_options.AskUser = &m_answers;
    m_options.StepPauseMs = 0;
    m_options.RecoveryFolder = m_dir->filePath(QStringLiteral("recovery"));
    m_openedUrls.clear();
}

void TstMainWindowMenus::cleanup() {
    m_main.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

MainWindow& TstMainWindowMenus::Start() {
    m_main = StartMain(m_options);
    return *m_main;
}

MainWindow& TstMainWindowMenus::OpenWorkspace(const QByteArray& config,
                                              const QList<QPair<QString, int>>& files) {
    [&] { QVERIFY(WriteBytes(m_ws + QStringLiteral("/_CONFIG_"), config)); }();
    for (const auto& [name, frames] : files)
        [&] { QVERIFY(WriteBytes(m_ws + u'/' + name, Frames(frames))); }();
    MainWindow& main = m_main ? *m_main : Start();
    OpenWorkspaceIn(main, m_ws);
    return main;
}

// Each command sits in its menu with its shortcut, is enabled exactly when its button is, and run from the
// keyboard (or the menu, where it has no key) does what its button does. No two commands share a key.
void TstMainWindowMenus::menuCommandsRunWhatTheButtonsRun() {
    MainWindow& main = Start();
    const MainMenus& m = *main.Menus;
    // Nothing is open: the commands on entries and on the card are off, as their buttons are.
    for (QAction* action :
         {m.NewAction, m.EditAction, m.DeleteAction, m.CopyAction, m.SaveAllAction, m.CheckAction,
          m.WriteCardAction, m.AutostartAction, m.LayoutAction, m.PowerAction})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(m.OpenAction->isEnabled() && m.QuitAction->isEnabled() && m.AboutAction->isEnabled());

    // Open… asks for the folder through the answerer and opens it.
    QVERIFY(WriteBytes(m_ws + QStringLiteral("/_CONFIG_"),
                       Config({"A.TP2,25,1,0,100", "B.TP2,25,1,0,100", "C.TP2,25,1,0,100"})));
    for (const char* name : {"A.TP2", "B.TP2", "C.TP2"})
        QVERIFY(WriteBytes(m_ws + u'/' + QLatin1String(name), Frames(2)));
    m_answers.File = [this](QFileDialog& dialog) {
        dialog.setDirectory(m_dir->path());
        dialog.selectFile(m_ws);
        return int(QDialog::Accepted);
    };
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keySequence(&main, QKeySequence::Open);
    QTRY_COMPARE(main.Entries().Count(), 3);
    QCOMPARE(QDir(main.WorkspaceFolder()), QDir(m_ws));
    QTRY_VERIFY(main.SelectedRow() == 0);
    // Recent workspaces lists it, as the browse button's arrow does.
    emit m.RecentWorkspacesMenu->aboutToShow();
    QCOMPARE(m.RecentWorkspacesMenu->actions().size(), 1);
    QCOMPARE(QDir(m.RecentWorkspacesMenu->actions().constFirst()->data().toString()), QDir(m_ws));

    m_answers.New = [](NewEntryDialog& form) {
        QTest::keyClicks(form.FilenameField, QStringLiteral("NEWONE"));
        form.OkButton->click();
        return -1;
    };
    m_answers.Copy = [](CopyEntryDialog& form) {
        QTest::keyClicks(form.FilenameField, QStringLiteral("COPIED"));
        form.OkButton->click();
        return -1;
    };
    m_answers.Message = [](MessageBox&) { return int(MsgResult::Yes); };
    const auto names = [&main] {
        QStringList list;
        for (int row = 0; row < main.Entries().Count(); ++row)
            list << main.Entries().At(row).FileName;
        return list;
    };
    const auto select = [&main](int row) {
        main.SelectEntry(row);
        main.EntryView->setFocus();
    };

    struct Case {
        QAction* Action;
        QMenu* Menu;
        QKeySequence Key; // empty: run from the menu
        QWidget* Button;  // null: no button
        std::function<void()> Before;
        std::function<bool()> Done;
    };
    const std::vector<Case> cases = {
        {m.NewAction, m.EntriesMenu, QKeySequence::New, main.NewButton, [] {},
         [&] { return names().last() == QStringLiteral("NEWONE.TP2"); }},
        {m.MoveUpAction, m.EntriesMenu, QKeySequence(Qt::ALT | Qt::Key_Up), main.UpButton, [&] { select(3); },
         [&] { return names().at(2) == QStringLiteral("NEWONE.TP2"); }},
        {m.MoveDownAction, m.EntriesMenu, QKeySequence(Qt::ALT | Qt::Key_Down), main.DownButton,
         [&] { select(0); }, [&] { return names().at(1) == QStringLiteral("A.TP2"); }},
        {m.CopyAction, m.EntriesMenu, QKeySequence(Qt::CTRL | Qt::Key_D), main.CopyButton, [&] { select(0); },
         [&] { return names().contains(QStringLiteral("COPIED.TP2")); }},
        {m.DeleteAction, m.EntriesMenu, QKeySequence::Delete, main.DeleteButton,
         [&] { select(int(names().indexOf(QStringLiteral("COPIED.TP2")))); },
         [&] { return !names().contains(QStringLiteral("COPIED.TP2")); }},
        {m.EditAction, m.EntriesMenu, QKeySequence(Qt::CTRL | Qt::Key_E), main.EditButton, [&] { select(0); },
         [&] { return main.EditorAt(0)->Window()->isVisible(); }},
        {m.AutostartAction,
         m.EntriesMenu,
         {},
         main.AutoStartCheck,
         [] {},
         [&] { return !main.AutoStartCheck->isChecked(); }},
        {m.SaveAllAction, m.WorkspaceMenu, QKeySequence::Save, main.SaveAllButton, [] {},
         [&] {
             return !main.ConfigChanged && ReadBytes(m_ws + QStringLiteral("/_CONFIG_")).contains("NEWONE");
         }},
        {m.LayoutAction, m.WorkspaceMenu, QKeySequence(Qt::CTRL | Qt::Key_L), main.LayoutButton, [] {},
         [&] { return main.LayoutForm().isVisible(); }},
        {m.PowerAction, m.WorkspaceMenu, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), nullptr,
         [&] { RejectWhenShown(main.PowerSettings()); },
         [&] { return main.PowerSettings().result() == QDialog::Rejected; }},
        {m.CheckAction, m.CardMenu, QKeySequence(Qt::Key_F7), main.CheckButton, [] {},
         // Until the check has reported: a report arriving later would bring its window to the front again.
         [&] { return main.CheckForm().isVisible() && !main.CheckForm().Checking(); }},
        {m.WriteCardAction,
         m.CardMenu,
         {},
         main.WriteCardButton,
         [] {},
         [&] { return main.WriteCardForm().isVisible(); }},
        {m.PlayCardAction, m.CardMenu, QKeySequence(Qt::Key_F5), main.PlayCardButton, [] {},
         [&] { return main.Preview().Window().isVisible() && main.Preview().CardLoaded(); }},
        {m.NetTargetsAction,
         m.OutputMenu,
         {},
         main.NetTargetsButton,
         [&] { RejectWhenShown(main.NetTargets()); },
         [&] { return main.NetTargets().result() == QDialog::Rejected; }},
        {m.PreviewAction,
         m.OutputMenu,
         {},
         nullptr,
         [&] { main.Preview().Window().hide(); },
         [&] { return main.Preview().Window().isVisible(); }},
        {m.AboutAction,
         m.HelpMenu,
         {},
         main.AboutButton,
         [&] { RejectWhenShown(main.About()); },
         [&] { return main.About().result() == QDialog::Rejected; }},
        {main.UndoAction, m.WorkspaceMenu, QKeySequence::Undo, main.UndoButton, [] {},
         [&] { return main.AutoStartCheck->isChecked(); }},
        {m.QuitAction, m.WorkspaceMenu, QKeySequence::Quit, main.ExitButton, [] {},
         [&] { return !main.isVisible(); }},
    };
    for (const Case& c : cases) {
        const QString name = c.Action->objectName();
        QVERIFY2(c.Menu->actions().contains(c.Action), qPrintable(name));
        QCOMPARE(c.Action->shortcut(), c.Key);
        c.Before();
        if (c.Button)
            QVERIFY2(c.Action->isEnabled() == c.Button->isEnabled(), qPrintable(name));
        QVERIFY2(c.Action->isEnabled(), qPrintable(name));
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // A dialog closed by the case before may still count as the active window for a moment; a
        // window's shortcuts work only once the main window is active again.
        QTRY_COMPARE(QApplication::activeWindow(), &main);
        if (c.Key.isEmpty())
            c.Action->trigger();
        else
            QTest::keySequence(&main, c.Key);
        QTRY_VERIFY2(c.Done(), qPrintable(name));
        // Editors, the card windows and the preview leave the main window in front again.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != &main && window->isVisible() && !window->inherits("QMenu"))
                window->hide();
    }

    QSet<QKeySequence> keys;
    const QList<QAction*> actions = MenuActions(*main.MenuBar) + main.actions();
    for (const QAction* action : QSet<QAction*>(actions.cbegin(), actions.cend()))
        for (const QKeySequence& key : action->shortcuts()) {
            QVERIFY2(!keys.contains(key), qPrintable(key.toString() + QStringLiteral(" twice")));
            keys << key;
        }
    for (const char* title : {"&Workspace", "&Entries", "&Card", "&Output", "&Help"})
        QVERIFY2(std::any_of(main.MenuBar->actions().cbegin(), main.MenuBar->actions().cend(),
                             [&](const QAction* a) { return a->text() == QLatin1String(title); }),
                 qPrintable(title));
}

// Help > Manual opens the README with the desktop's viewer; without one it says so instead of nothing.
void TstMainWindowMenus::manualOpensOrSaysItIsMissing() {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenUrl");
    const QString manual = m_dir->filePath(QStringLiteral("README.md"));
    QVERIFY(WriteBytes(manual, "# Kelvorn\n"));
    for (const bool present : {true, false}) {
        m_options.ManualPath = present ? manual : m_dir->filePath(QStringLiteral("missing.md"));
        MainWindow& main = Start();
        m_answers.Messages.clear();
        m_openedUrls.clear();
        main.Menus->ManualAction->trigger();
        if (present) {
            QCOMPARE(m_openedUrls, QList<QUrl>{QUrl::fromLocalFile(manual)});
            QVERIFY(m_answers.Messages.isEmpty());
        } else {
            QVERIFY(m_openedUrls.isEmpty());
            QVERIFY2(m_answers.LastMessage().contains(QStringLiteral("manual is not installed")),
                     qPrintable(m_answers.LastMessage()));
        }
        m_main.reset();
    }
}

// The status bar and the list's own columns speak of the list as edited: entries, frames and time with the
// loops (a disabled entry has its time but adds none; an endless one ends the run), and after a check its
// result and a mark on each entry it found something in.
void TstMainWindowMenus::statusBarAndColumnsFollowTheListTheEditorsAndTheCheck() {
    MainWindow& main = Start();
    QCOMPARE(main.StatusBar->FolderLabel->FullText(), QStringLiteral("No workspace open"));
    OpenWorkspace(Config({"E01.TP2,25,2,0,100", "_E02.TP2,10,3,0,100", "E03.TP2,25,0,0,100"}),
                  {{"E01.TP2", 10}, {"E02.TP2", 4}, {"E03.TP2", 50}});
    QCOMPARE(main.Entries().Count(), 3);
    QCOMPARE(QDir(main.StatusBar->FolderLabel->FullText()), QDir(m_ws));
    QCOMPARE(StatusTexts(main), QStringList({"3 entries", "Play time 0:00.8, then E03.TP2 repeats endlessly",
                                             "Check: not run"}));
    QCOMPARE(ComputedColumns(main, 0), QStringList({"10", "0:00.8", ""}));
    QCOMPARE(ComputedColumns(main, 1), QStringList({"4", "0:01.2", ""}));
    QCOMPARE(ComputedColumns(main, 2), QStringList({"50", "endless", ""}));
    QCOMPARE(main.EntryView->topLevelItem(2)->toolTip(EntryListView::TimeColumn),
             QStringLiteral("0:02.0 a pass, repeated endlessly"));
    // The configuration's own texts are what they were.
    QCOMPARE(main.EntryView->topLevelItem(0)->text(EntryListView::RateColumn), QStringLiteral("25"));

    // Switching the endless entry off and the other on; a frame added in an editor, unsaved.
    main.EntryView->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    main.EntryView->topLevelItem(1)->setCheckState(0, Qt::Checked);
    auto* form = dynamic_cast<EditorWindow*>(main.EditorAt(0)->Window());
    QVERIFY(form->Document().AppendFrames(1, FrameStore::Cell{}));
    QCOMPARE(ComputedColumns(main, 0), QStringList({"11", "0:00.9", ""}));
    QCOMPARE(StatusTexts(main).at(1), QStringLiteral("Play time 0:02.1"));

    // Save, then spoil two files on disk: one goes missing, one gets stray bytes after its last frame.
    QVERIFY(main.SaveAll());
    QTRY_VERIFY(StatusTexts(main).at(2) == QStringLiteral("Check: no findings"));
    QVERIFY(QFile::remove(m_ws + QStringLiteral("/E02.TP2")));
    QVERIFY(WriteBytes(m_ws + QStringLiteral("/E03.TP2"), Frames(50) + "xyz"));
    main.Menus->CheckAction->trigger();
    QTRY_COMPARE(StatusTexts(main).at(2), QStringLiteral("Check: 1 error, 1 warning"));
    QCOMPARE(ComputedColumns(main, 0).at(2), QString());
    QCOMPARE(ComputedColumns(main, 1).at(2), QStringLiteral("error"));
    QCOMPARE(ComputedColumns(main, 2).at(2), QStringLiteral("warning"));
    QVERIFY(
        main.EntryView->topLevelItem(1)->toolTip(EntryListView::CheckColumn).startsWith("error: is missing"));
    // The mark stays with its entry when the list is reordered.
    main.SelectEntry(1);
    main.MoveEntryUp();
    QCOMPARE(ComputedColumns(main, 0).at(2), QStringLiteral("error"));
    QCOMPARE(main.EntryView->topLevelItem(0)->text(0), QStringLiteral("E02.TP2"));

    // Another workspace: nothing of this one's check is left.
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    OpenWorkspaceIn(main, other);
    QCOMPARE(StatusTexts(main), QStringList({"0 entries", "Play time 0:00.0", "Check: not run"}));
}

// Tab visits the controls in the order they are on the screen, rows top to bottom, each row left to
// right; the focused row of the list is outlined; menus open from the keyboard.
void TstMainWindowMenus::keyboardReachesEverythingInScreenOrder() {
    MainWindow& main =
        OpenWorkspace(Config({"A.TP2,25,1,0,100", "B.TP2,25,1,0,100"}), {{"A.TP2", 2}, {"B.TP2", 2}});
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QList<QWidget*> stops;
    QWidget* w = main.WorkspaceEdit;
    do {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == &main &&
            !w->focusProxy())
            stops << w;
        w = w->nextInFocusChain();
    } while (w != main.WorkspaceEdit);
    QVERIFY(stops.size() > 15);
    QVERIFY(stops.contains(main.EntryView) && stops.contains(main.SaveAllButton));
    for (int i = 1; i < stops.size(); ++i) {
        const QRect a(stops[i - 1]->mapTo(&main, QPoint()), stops[i - 1]->size());
        const QRect b(stops[i]->mapTo(&main, QPoint()), stops[i]->size());
        const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
        const QString step = stops[i - 1]->objectName() + QStringLiteral(" -> ") + stops[i]->objectName();
        QVERIFY2(sameRow ? b.left() > a.left() : b.top() >= a.bottom(), qPrintable(step));
    }

    // The current row shows whether the list has the keyboard.
    main.SelectEntry(0);
    main.EntryView->setFocus();
    QTRY_VERIFY(main.EntryView->hasFocus());
    // A point of the selected row's background (the empty "Check" cell).
    const QRect cell =
        main.EntryView->visualRect(main.EntryView->model()->index(0, EntryListView::CheckColumn));
    const auto background = [&] {
        return main.EntryView->viewport()->grab().toImage().pixelColor(cell.center());
    };
    const QColor focused = background();
    main.WorkspaceEdit->setFocus();
    QTRY_VERIFY(!main.EntryView->hasFocus());
    QVERIFY(main.EntryView->topLevelItem(0)->isSelected());
    const QColor unfocused = background();
    const int difference = std::abs(focused.red() - unfocused.red()) +
                           std::abs(focused.green() - unfocused.green()) +
                           std::abs(focused.blue() - unfocused.blue());
    QVERIFY2(difference > 60, qPrintable(focused.name() + QStringLiteral(" and ") + unfocused.name()));

    // Delete in the workspace field edits the text, it never deletes an entry.
    main.WorkspaceEdit->setFocus();
    main.WorkspaceEdit->setCursorPosition(0);
    const QString text = main.WorkspaceEdit->text();
    QTest::keyClick(main.WorkspaceEdit, Qt::Key_Delete);
    QCOMPARE(main.Entries().Count(), 2);
    QVERIFY(m_answers.Messages.isEmpty());
    QCOMPARE(main.WorkspaceEdit->text(), text.mid(1));

    // Alt and a menu's letter opens it.
    QTest::keyClick(&main, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(main.Menus->EntriesMenu->isVisible());
    main.Menus->EntriesMenu->close();
}

// With a full list, a long folder and every status text, nothing overlaps or is cut at the smallest size
// the window allows nor at a large one; every column of the list stays in view, the list takes the room.
void TstMainWindowMenus::fullListWithLongTextsFitsAtEverySize() {
    m_ws = m_dir->filePath(QStringLiteral("a folder with a long name to show in the status bar/workspace"));
    QVERIFY(QDir().mkpath(m_ws));
    QStringList entries;
    QList<QPair<QString, int>> files;
    for (int i = 1; i <= 32; ++i) {
        const QString name = QStringLiteral("LONGNA%1.TP2").arg(i, 2, 10, QLatin1Char('0'));
        entries << name + QStringLiteral(",25,0,0,100");
        files << qMakePair(name, 3);
    }
    MainWindow& main = OpenWorkspace(Config(entries), files);
    QCOMPARE(main.Entries().Count(), 32);
    QVERIFY(QFile::remove(m_ws + QStringLiteral("/LONGNA02.TP2")));
    main.Menus->CheckAction->trigger();
    QTRY_VERIFY(main.StatusBar->CheckLabel->FullText().contains(QStringLiteral("error")));
    main.CheckForm().hide();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    for (const QSize size : {main.minimumSize(), QSize(1400, 1000)}) {
        main.resize(size);
        QCOMPARE(main.size(), size);
        QCoreApplication::processEvents();
        const QString at = QStringLiteral(" at %1 x %2").arg(size.width()).arg(size.height());
        QVERIFY2(OverlappingWidgets(main).isEmpty(), qPrintable(OverlappingWidgets(main).join(u'\n') + at));
        QVERIFY2(CutTexts(main).isEmpty(), qPrintable(CutTexts(main).join(u'\n') + at));
        QVERIFY2(main.EntryView->header()->length() <= main.EntryView->viewport()->width(), qPrintable(at));
        // Every menu title is shown in the bar, none pushed into an overflow.
        for (QAction* menu : main.MenuBar->actions())
            QVERIFY2(!main.MenuBar->actionGeometry(menu).isEmpty() &&
                         main.MenuBar->rect().contains(main.MenuBar->actionGeometry(menu)),
                     qPrintable(menu->text() + at));
        QVERIFY(main.StatusBar->geometry().bottom() == main.height() - 1);
    }
    QVERIFY(main.EntryView->height() > 600);
}

QTEST_MAIN(TstMainWindowMenus)
#include "tst_MainWindowMenus.moc"
