// Main window as the editors' host: outputs, the answerer, the choices and settings the editors keep.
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
#include "output/ProtocolSink.h"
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
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

// Picks the sink for an output name. It defaults to m_comm, and switches to a network sink only
// when the output's preview line is non-empty and is one of m_netTargetList. Either sink is then
// passed through SinkWithPreview, which may wrap it for the strip preview.
FrameSink& MainWindow::OutputSink(const QString& output) {
    // The preview window alone or beside a line (MainWindowPreview.cpp) routes through the line's sink.
    const QString line = PreviewLine(output);
    // The default covers an output with no line, and a line that is not a listed network target.
    FrameSink* sink = m_comm;
    if (!line.isEmpty() && m_netTargetList.contains(line)) {
        std::unique_ptr<FrameSink>& net = m_netSinks[line];
        // Each listed line gets one sink, made on first use and kept in m_netSinks. Later calls
        // for the same line reuse it.
        if (!net) {
            const std::optional<LiveTarget> target = ParseLiveTarget(line);
            // A line that ParseLiveTarget cannot parse also falls to the Tpm2Net branch, as does
            // an explicit Tpm2Net target.
            if (target && target->Protocol != NetProtocol::Tpm2Net) {
                auto other = std::make_unique<ProtocolSink>();
                other->SetTarget(line);
                // The source carries the stored CID from E131SourceCid and the priority parsed
                // from the target.
                other->SetSource({E131SourceCid(), QStringLiteral("Kelvorn"), target->Priority});
                net = std::move(other);
            } else {
                auto tpm2 = std::make_unique<Tpm2NetSink>();
                tpm2->SetTarget(line);
                net = std::move(tpm2);
            }
        }
        sink = net.get();
    }
    return SinkWithPreview(output, *sink);
}

// Decodes the hex text kept in the main ini. Anything that does not decode to exactly 16 bytes
// (missing key, bad hex, wrong length) is replaced by a fresh UUID's 16 raw bytes, which are
// written back as hex.
E131Cid MainWindow::E131SourceCid() {
    const QByteArray stored = QByteArray::fromHex(
        m_iniMain.ReadString(IniKeys::SecE131, IniKeys::E131CidKey, QString()).toLatin1());
    QByteArray cid = stored;
    if (cid.size() != 16) {
        // Generated once and kept, so receivers see the same source across sessions.
        cid = QUuid::createUuid().toRfc4122();
        m_iniMain.Update([&](IniImage& image) {
            image.WriteString(IniKeys::SecE131, IniKeys::E131CidKey, QString::fromLatin1(cid.toHex()));
        });
    }
    E131Cid result{};
    // cid holds 16 bytes on both paths, whether read back or freshly generated.
    std::copy(cid.begin(), cid.end(), result.begin());
    return result;
}

QString MainWindow::EntryOutput(const QString& filePath) const {
    return m_entryOutputs.value(filePath);
}

// An unchanged value writes nothing, and an empty output removes the file's mapping. Any real
// change rewrites the whole output section from m_entryOutputs.
void MainWindow::SetEntryOutput(const QString& filePath, const QString& output) {
    if (m_entryOutputs.value(filePath) == output)
        return;
    if (output.isEmpty())
        m_entryOutputs.remove(filePath);
    else
        m_entryOutputs.insert(filePath, output);
    m_iniMain.Update([&](IniImage& image) {
        // Erasing first means keys of removed entries vanish. Each key is the path's UTF-8 bytes
        // percent-encoded, so a space in a path becomes %20.
        image.EraseSection(IniKeys::SecOutput);
        for (auto it = m_entryOutputs.cbegin(); it != m_entryOutputs.cend(); ++it)
            image.WriteString(IniKeys::SecOutput, QString::fromLatin1(it.key().toUtf8().toPercentEncoding()),
                              it.value());
    });
}

// The same answerer goes to all five dialogs, so each of their questions is answered the same way.
void MainWindow::SetAskUser(Answerer* ask) {
    m_msgBox->SetAskUser(ask);
    m_newForm->SetAskUser(ask);
    m_copyForm->SetAskUser(ask);
    m_framesNum->SetAskUser(ask);
    m_askValue->SetAskUser(ask);
}

void MainWindow::SetImageImportChoices(const QString& choices) {
    StoreChoices(m_imageImportChoicesText, IniKeys::SecImages, IniKeys::ImportChoices, choices);
}

// Missing counts as open, and any stored text other than "0" counts as open too.
bool MainWindow::OutputPanelOpen() {
    return m_iniMain.ReadString(IniKeys::SecEditor, IniKeys::OutputPanelOpen, QStringLiteral("1")) !=
           QLatin1String("0");
}

void MainWindow::SetOutputPanelOpen(bool open) {
    if (open == OutputPanelOpen())
        return;
    m_iniMain.Update([&](IniImage& image) {
        image.WriteString(IniKeys::SecEditor, IniKeys::OutputPanelOpen,
                          open ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

namespace {

// Each name's index is the EditorViews value it is read as and written for, so the order must
// match those casts.
const char* const ViewNames[] = {"grid", "panel", "both"};

} // namespace

// Missing or unrecognised text falls back to Grid.
EditorViews MainWindow::ShownViews() {
    const QString text = m_iniMain.ReadString(IniKeys::SecEditor, IniKeys::EditorViews, QString());
    for (int i = 0; i < 3; ++i)
        if (text == QLatin1String(ViewNames[i]))
            return EditorViews(i);
    return EditorViews::Grid;
}

void MainWindow::SetShownViews(EditorViews views) {
    if (views == ShownViews())
        return;
    m_iniMain.Update([&](IniImage& image) {
        image.WriteString(IniKeys::SecEditor, IniKeys::EditorViews, QLatin1String(ViewNames[int(views)]));
    });
}

// Unlike OutputPanelOpen, this defaults to off, and only the exact text "1" turns it on.
bool MainWindow::PanelOnionSkin() {
    return m_iniMain.ReadString(IniKeys::SecEditor, IniKeys::PanelOnionSkin, QStringLiteral("0")) ==
           QLatin1String("1");
}

void MainWindow::SetPanelOnionSkin(bool on) {
    if (on == PanelOnionSkin())
        return;
    m_iniMain.Update([&](IniImage& image) {
        image.WriteString(IniKeys::SecEditor, IniKeys::PanelOnionSkin,
                          on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

bool MainWindow::CurrentChartShown() {
    return m_iniMain.ReadString(IniKeys::SecEditor, IniKeys::CurrentChart, QStringLiteral("0")) ==
           QLatin1String("1");
}

void MainWindow::SetCurrentChartShown(bool shown) {
    if (shown == CurrentChartShown())
        return;
    m_iniMain.Update([&](IniImage& image) {
        image.WriteString(IniKeys::SecEditor, IniKeys::CurrentChart,
                          shown ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

QString MainWindow::LastExportFolder() {
    return m_iniMain.ReadString(IniKeys::SecPreview, IniKeys::ExportFolder, QString());
}

// Writes on every call; there is no unchanged check as the other setters have.
void MainWindow::SetLastExportFolder(const QString& folder) {
    m_iniMain.Update(
        [&](IniImage& image) { image.WriteString(IniKeys::SecPreview, IniKeys::ExportFolder, folder); });
}

void MainWindow::SetGenerateChoices(const QString& choices) {
    StoreChoices(m_generateChoicesText, IniKeys::SecGenerate, IniKeys::GenerateLast, choices);
}

// Compares against the in-memory copy rather than the ini. held is updated before the write, so a
// repeated value costs no ini update.
void MainWindow::StoreChoices(QString& held, const QString& section, const QString& key,
                              const QString& choices) {
    if (choices == held)
        return;
    held = choices;
    m_iniMain.Update([&](IniImage& image) { image.WriteString(section, key, choices); });
}
