#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

struct FileInfo;
class LedLayout;
struct PowerSetup;
struct FrameClipboard;
class ValueDialog;
class SerialLink;
class FrameSink;
class MessageBox;
class FrameCountDialog;

// Which views of the frames an editor shows: the grid of frames, the panel view (one frame as the LEDs
// sit), or both side by side.
enum class EditorViews { Grid, Panel, Both };

// What an editor window needs from the main window. The main window owns the shared pieces
// (serial port, message box, frame-count dialog, frame clipboard) and the workspace list.
class EditorHost {
public:
    EditorHost();
    virtual ~EditorHost();

    // LED count of the player configuration (1..256).
    virtual int LedCount() const = 0;
    // Colour order index of the player configuration (0 GRB, 1 RGB).
    virtual int ColorOrder() const = 0;
    // Folder holding the animation files and the configuration, without a trailing "/".
    virtual QString WorkspaceFolder() const = 0;
    // Where the workspace's LEDs sit (its layout file); a strip of LedCount() LEDs when it has none. Its LED
    // count may differ from LedCount(): LEDs beyond the layout have no place, places beyond the count stay
    // dark. When it changes, the host calls EditorWindow::LayoutChanged on every editor.
    virtual LedLayout Layout() const;
    // What the workspace's LEDs are and what feeds them (its power file); WS2812B without a known supply when
    // it has none. When it changes, the host calls EditorWindow::PowerChanged on every editor.
    virtual PowerSetup Power() const;
    // The program-wide frame clipboard shared by all editors.
    virtual FrameClipboard& Clipboard() = 0;
    // The program's one serial port.
    virtual SerialLink& Comm() = 0;
    // The program's message box.
    virtual MessageBox& MsgBox() = 0;
    // The frame-count dialog.
    virtual FrameCountDialog& FramesNum() = 0;
    // The dialog asking for one number or text. Without a dialog of the host's own, one kept here, answered
    // by whoever answers the host's message box.
    virtual ValueDialog& AskValue();
    // Refreshes the list row of the entry `info` (matched by file name) from the editor's values.
    virtual void UpdateListItem(const FileInfo& info) = 0;
    // Marks the player configuration as changed, so it is saved later.
    virtual void SetConfigChanged() = 0;

    // --- Live output (application settings; never part of the player configuration)
    // The network targets the user keeps, as "host" or "host:port" texts.
    virtual QStringList NetworkTargets() const { return {}; }
    // Where live output of `output` goes: "" is the serial port, anything else a network target.
    virtual FrameSink& OutputSink(const QString& output);
    // Further output choices after the serial port and the network targets, as (label, value).
    virtual std::vector<std::pair<QString, QString>> ExtraOutputs() const { return {}; }
    // The output chosen for the entry whose file is `filePath` ("" = the serial port).
    virtual QString EntryOutput(const QString& filePath) const {
        (void)filePath;
        return {};
    }
    virtual void SetEntryOutput(const QString& filePath, const QString& output) {
        (void)filePath;
        (void)output;
    }

    // --- Editor layout (application settings): whether the editors show their output panel open (true)
    // or collapsed to its first row.
    virtual bool OutputPanelOpen() { return m_outputPanelOpen; }
    virtual void SetOutputPanelOpen(bool open) { m_outputPanelOpen = open; }

    // --- The panel view (application settings): which views the editors show, and whether the panel shows
    // the frames before and after the current one (onion skin).
    virtual EditorViews ShownViews() { return m_shownViews; }
    virtual void SetShownViews(EditorViews views) { m_shownViews = views; }
    virtual bool PanelOnionSkin() { return m_panelOnionSkin; }
    virtual void SetPanelOnionSkin(bool on) { m_panelOnionSkin = on; }

    // --- The supply current (application settings): whether the editors show the current chart under the
    // grid (hidden at first).
    virtual bool CurrentChartShown() { return m_currentChartShown; }
    virtual void SetCurrentChartShown(bool shown) { m_currentChartShown = shown; }

    // --- Image import (application settings): the choices made last, as the import dialog writes them.
    virtual QString ImageImportChoices() const { return m_imageImportChoices; }
    virtual void SetImageImportChoices(const QString& choices) { m_imageImportChoices = choices; }

    // --- Exports (application settings): the folder the last picture or animation was exported to, shared
    // by the editors and the preview window; empty when none was.
    virtual QString LastExportFolder() { return m_lastExportFolder; }
    virtual void SetLastExportFolder(const QString& folder) { m_lastExportFolder = folder; }

    // --- Generate (application settings): the generator and parameters used last (GenerateDialog::Choices).
    virtual QString GenerateChoices() const { return m_generateChoices; }
    virtual void SetGenerateChoices(const QString& choices) { m_generateChoices = choices; }

private:
    bool m_outputPanelOpen = true; // kept for the session when the host has no settings file
    EditorViews m_shownViews = EditorViews::Grid;
    bool m_panelOnionSkin = false;
    bool m_currentChartShown = false;
    QString m_imageImportChoices; // kept for the session when the host has no settings file
    QString m_generateChoices;
    QString m_lastExportFolder;
    std::unique_ptr<ValueDialog> m_askValue;
};
