// Main window: its controls, their layout and their connections.
#include "app/MainWindow.h"

#include "app/EntryListView.h"
#include "app/MainMenus.h"
#include "app/MainStatusBar.h"
#include "app/Platform.h"
#include "app/PreviewController.h"
#include "app/AboutDialog.h"
#include "app/DebugWindow.h"
#include "dialogs/BalloonHint.h"
#include "dialogs/CopyEntryDialog.h"
#include "dialogs/ValueDialog.h"
#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/NewEntryDialog.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/NetTargetsDialog.h"
#include "dialogs/ThemeIcon.h"
#include "output/Tpm2Net.h"
#include "output/SerialLink.h"
#include "workspace/IniKeys.h"
#include "workspace/Placement.h"
#include "workspace/SettingsName.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Sets the object name and the accessible name and returns the same pointer, so a widget is
// created and named in one expression. The template keeps its concrete type for the member it is
// assigned to.
template <typename T> T* Named(T* widget, const QString& name, const QString& accessibleName) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

} // namespace

void MainWindow::BuildControls() {
    // An explicit flag set fixes the title bar buttons: minimize, maximize and close.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    WorkspaceLabel = Named(new QLabel(QStringLiteral("Workspace"), this), QStringLiteral("WorkspaceLabel"),
                           QStringLiteral("Workspace"));
    WorkspaceEdit = Named(new QLineEdit(this), QStringLiteral("WorkspaceEdit"), QStringLiteral("Workspace"));
    // The line edit takes no drops of its own.
    WorkspaceEdit->setAcceptDrops(false);
    WorkspaceLabel->setBuddy(WorkspaceEdit);
    BrowseButton =
        Named(new QToolButton(this), QStringLiteral("BrowseButton"), QStringLiteral("Select Workspace"));
    BrowseButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BrowseButton->setToolTip(QStringLiteral("Select Workspace"));

    m_entryView =
        Named(new EntryListView(m_entries, this), QStringLiteral("EntryView"), QStringLiteral("Entries"));
    // The same view is stored twice. EntryView is the member the layout, the tab order and the
    // connections use.
    EntryView = m_entryView;

    // Each push button's caption also serves as its accessible name.
    const auto button = [this](const QString& name, const QString& caption) {
        return Named(new QPushButton(caption, this), name, caption);
    };
    EditButton = button(QStringLiteral("EditButton"), QStringLiteral("Edit"));
    DeleteButton = button(QStringLiteral("DeleteButton"), QStringLiteral("Delete"));
    CopyButton = button(QStringLiteral("CopyButton"), QStringLiteral("Copy"));
    NewButton = button(QStringLiteral("NewButton"), QStringLiteral("New"));
    UpButton = Named(new QToolButton(this), QStringLiteral("UpButton"), QStringLiteral("Move up"));
    UpButton->setArrowType(Qt::UpArrow);
    UpButton->setToolTip(QStringLiteral("Move up"));
    DownButton = Named(new QToolButton(this), QStringLiteral("DownButton"), QStringLiteral("Move down"));
    DownButton->setArrowType(Qt::DownArrow);
    DownButton->setToolTip(QStringLiteral("Move down"));

    AutoStartCheck = Named(new QCheckBox(QStringLiteral("Autostart"), this), QStringLiteral("AutoStartCheck"),
                           QStringLiteral("Autostart"));

    auto* labLed = new QLabel(QStringLiteral("LED Count"), this);
    LedCountSpin = Named(new QSpinBox(this), QStringLiteral("LedCountSpin"), QStringLiteral("LED Count"));
    // Allows 1 to 256 LEDs and starts at 16 until a configuration sets the value.
    LedCountSpin->setRange(1, 256);
    LedCountSpin->setValue(16);
    labLed->setBuddy(LedCountSpin);
    LayoutButton = Named(new QPushButton(QStringLiteral("Layout…"), this), QStringLiteral("LayoutButton"),
                         QStringLiteral("Layout"));
    LayoutButton->setToolTip(
        QStringLiteral("Where the LEDs sit: strip, ring, matrix, tiles or a custom map"));
    auto* labOrder = new QLabel(QStringLiteral("Color order"), this);
    ColorOrderCombo =
        Named(new QComboBox(this), QStringLiteral("ColorOrderCombo"), QStringLiteral("Color order"));
    // The items are added in this order, so index 0 is GRB and index 1 is RGB.
    ColorOrderCombo->addItems({QStringLiteral("GRB"), QStringLiteral("RGB")});
    labOrder->setBuddy(ColorOrderCombo);
    auto* labPort = new QLabel(QStringLiteral("COM-Port"), this);
    PortCombo = Named(new PortComboBox(this), QStringLiteral("PortCombo"), QStringLiteral("COM-Port"));
    // Keeps the combo at least 8 characters wide, even when it is empty.
    PortCombo->setMinimumContentsLength(8);
    labPort->setBuddy(PortCombo);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    NetTargetsButton = Named(new QPushButton(QStringLiteral("Network targets..."), this),
                             QStringLiteral("NetTargetsButton"), QStringLiteral("Network targets"));
    NetTargetsButton->setToolTip(QStringLiteral("Receivers of live output over the network (TPM2.net)"));

    AboutButton = Named(new QToolButton(this), QStringLiteral("AboutButton"), QStringLiteral("Info"));
    AboutButton->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    AboutButton->setToolTip(QStringLiteral("Info"));
    SaveAllButton = Named(new QPushButton(QStringLiteral("Save all"), this), QStringLiteral("SaveAllButton"),
                          QStringLiteral("Save all"));
    CheckButton = Named(new QPushButton(QStringLiteral("Check card"), this), QStringLiteral("CheckButton"),
                        QStringLiteral("Check card"));
    CheckButton->setToolTip(
        QStringLiteral("Check the saved workspace as the player will find it on the card"));
    WriteCardButton = Named(new QPushButton(QStringLiteral("Write to card…"), this),
                            QStringLiteral("WriteCardButton"), QStringLiteral("Write to card"));
    WriteCardButton->setToolTip(
        QStringLiteral("Check the workspace and copy it safely to the player's card"));
    ExitButton = Named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("ExitButton"),
                       QStringLiteral("Exit"));

    // Theme icon names for each button, set in one loop. The table is built after the buttons
    // exist, because it holds their pointers.
    const std::pair<QAbstractButton*, const char*> icons[] = {
        {EditButton, "document-edit"},      {DeleteButton, "edit-delete"},
        {CopyButton, "edit-copy"},          {NewButton, "document-new"},
        {SaveAllButton, "document-save"},   {CheckButton, "tools-check-spelling"},
        {WriteCardButton, "media-flash"},   {ExitButton, "application-exit"},
        {NetTargetsButton, "network-wired"}};
    for (const auto& [b, icon] : icons)
        b->setIcon(ThemeIcon(QLatin1String(icon)));

    // The window's layout, top to bottom: the menu bar (BuildLayout), the controls, the status bar. The
    // entry list takes any room beyond what the rest needs. The command row gets the undo buttons and
    // "Play card" once they exist (BuildLayout).
    auto* frame = new QVBoxLayout(this);
    // The outer layout has no margins, so the menu bar and the status bar reach the window's
    // edges. The inner form carries the margins of 8,6,8,8.
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    auto* form = new QVBoxLayout;
    form->setContentsMargins(8, 6, 8, 8);
    form->setSpacing(6);
    // A stretch of 1 here and on EntryView gives all spare height to the entry list.
    frame->addLayout(form, 1);
    form->addWidget(WorkspaceLabel);
    auto* workspaceRow = new QHBoxLayout;
    workspaceRow->setSpacing(2);
    workspaceRow->addWidget(WorkspaceEdit, 1);
    workspaceRow->addWidget(BrowseButton);
    form->addLayout(workspaceRow);
    form->addWidget(EntryView, 1);
    auto* entryRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{EditButton, DeleteButton, CopyButton, NewButton})
        entryRow->addWidget(w);
    entryRow->addStretch(1);
    entryRow->addWidget(UpButton);
    entryRow->addWidget(DownButton);
    form->addLayout(entryRow);
    // Kept as a member so BuildLayout can append the undo buttons, "Play card" and the network
    // button after AutoStartCheck.
    m_commandRow = new QHBoxLayout;
    m_commandRow->addWidget(AutoStartCheck);
    form->addLayout(m_commandRow);
    // Labels sit in row 0 and their controls in row 1. Column 2 stretches, so the port combo takes
    // any spare width.
    auto* settings = new QGridLayout;
    settings->setVerticalSpacing(2);
    settings->addWidget(labLed, 0, 0);
    auto* ledRow = new QHBoxLayout;
    ledRow->setSpacing(4);
    ledRow->addWidget(LedCountSpin);
    ledRow->addWidget(LayoutButton);
    settings->addLayout(ledRow, 1, 0);
    settings->addWidget(labOrder, 0, 1);
    settings->addWidget(ColorOrderCombo, 1, 1);
    settings->addWidget(labPort, 0, 2);
    settings->addWidget(PortCombo, 1, 2);
    settings->setColumnStretch(2, 1);
    form->addLayout(settings);
    form->addWidget(bevel);
    auto* footer = new QHBoxLayout;
    footer->addWidget(AboutButton);
    footer->addWidget(CheckButton);
    footer->addWidget(WriteCardButton);
    footer->addStretch(1);
    footer->addWidget(SaveAllButton);
    footer->addWidget(ExitButton);
    form->addLayout(footer);
    // Added to the outer layout, not the form, so the status bar stays outside the form's margins.
    StatusBar = new MainStatusBar(this);
    frame->addWidget(StatusBar);

    Balloon = new BalloonHint(this);
    Balloon->setObjectName(QStringLiteral("Balloon"));

    StartTimer = new QTimer(this);
    StartTimer->setObjectName(QStringLiteral("StartTimer"));
    // A single shot that ConnectControls connects to Startup. Starting it is left to other code.
    StartTimer->setSingleShot(true);
    m_typingTimer = new QTimer(this);
    // Its interval comes from the options in ConnectControls, and each keystroke restarts it.
    m_typingTimer->setSingleShot(true);
}

void MainWindow::BuildLayout() {
    // layout() is the outer layout created in BuildControls, so this must run after BuildControls.
    // It also needs MenuBar, UndoButton, RedoButton and PlayCardButton to exist first.
    layout()->setMenuBar(MenuBar);
    m_commandRow->addWidget(UndoButton);
    m_commandRow->addWidget(RedoButton);
    // The stretch pushes "Play card" and the network button to the right end of the command row.
    m_commandRow->addStretch(1);
    m_commandRow->addWidget(PlayCardButton);
    m_commandRow->addWidget(NetTargetsButton);
    // Tab follows the rows as they are shown, left to right.
    const QList<QWidget*> order{
        WorkspaceEdit,  BrowseButton,     EntryView,       EditButton,     DeleteButton,    CopyButton,
        NewButton,      UpButton,         DownButton,      AutoStartCheck, UndoButton,      RedoButton,
        PlayCardButton, NetTargetsButton, LedCountSpin,    LayoutButton,   ColorOrderCombo, PortCombo,
        AboutButton,    CheckButton,      WriteCardButton, SaveAllButton,  ExitButton};
    // Chains neighbours pair by pair, (0,1), (1,2) and so on, so any widget left out of the list
    // drops out of this chain.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // expandedTo takes the larger value in each dimension: a default of 500x400 with a minimum
    // hint of 520x380 gives 520x400.
    resize(DefaultSize().expandedTo(minimumSizeHint()));
}

void MainWindow::ConnectControls() {
    connect(StartTimer, &QTimer::timeout, this, &MainWindow::Startup);
    connect(ExitButton, &QPushButton::clicked, this, &MainWindow::Quit);
    connect(AboutButton, &QToolButton::clicked, this, &MainWindow::ShowAbout);
    connect(NetTargetsButton, &QPushButton::clicked, this, &MainWindow::EditNetworkTargets);
    connect(LayoutButton, &QPushButton::clicked, this, &MainWindow::EditLayout);

    // A typed path is opened once typing pauses, on Enter or on leaving the field, never per keystroke.
    m_typingTimer->setInterval(m_options.TypingPauseMs);
    connect(WorkspaceEdit, &QLineEdit::textEdited, this, [this] { m_typingTimer->start(); });
    connect(m_typingTimer, &QTimer::timeout, this, &MainWindow::WorkspaceTextChanged);
    connect(WorkspaceEdit, &QLineEdit::editingFinished, this, &MainWindow::WorkspaceTextChanged);
    connect(BrowseButton, &QToolButton::clicked, this, &MainWindow::BrowseWorkspace);
    // The port list is rebuilt each time the drop-down opens.
    connect(PortCombo, &PortComboBox::DropDown, this, &MainWindow::RefillPorts);
    connect(SaveAllButton, &QPushButton::clicked, this, &MainWindow::SaveAll);
    connect(CheckButton, &QPushButton::clicked, this, &MainWindow::CheckCardNow);
    connect(WriteCardButton, &QPushButton::clicked, this, &MainWindow::WriteCard);

    // The initializer list needs one pointer type for all its elements, so the three signals share
    // a loop and RowMoved is connected on its own.
    for (const auto signal : {&EntryList::RowInserted, &EntryList::RowRemoved, &EntryList::RowChanged})
        connect(&m_entries, signal, this, &MainWindow::UpdateStatus);
    connect(&m_entries, &EntryList::RowMoved, this, &MainWindow::UpdateStatus);
    // itemChanged also fires for text updates. EntryClicked acts only when a row's check box
    // differs from its entry.
    connect(EntryView, &QTreeWidget::itemChanged, this, &MainWindow::EntryClicked);
    connect(EntryView, &QTreeWidget::itemDoubleClicked, this, &MainWindow::EntryDoubleClicked);
    connect(EntryView, &QTreeWidget::itemSelectionChanged, this, &MainWindow::SelectCurrentEntry);
    // Lets the window's eventFilter turn Enter on a single selected row into opening its editor.
    EntryView->installEventFilter(this);
    connect(EditButton, &QPushButton::clicked, this, &MainWindow::EditEntry);
    connect(DeleteButton, &QPushButton::clicked, this, &MainWindow::DeleteEntry);
    connect(NewButton, &QPushButton::clicked, this, &MainWindow::NewEntry);
    connect(CopyButton, &QPushButton::clicked, this, &MainWindow::CopyEntry);
    connect(UpButton, &QToolButton::clicked, this, &MainWindow::MoveEntryUp);
    connect(DownButton, &QToolButton::clicked, this, &MainWindow::MoveEntryDown);
    connect(AutoStartCheck, &QCheckBox::toggled, this, &MainWindow::AutoStartToggled);
}
