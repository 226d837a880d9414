#pragma once

#include "dialogs/FrameCountDialog.h"
#include "dialogs/MessageBox.h"
#include "editor/EditorHost.h"
#include "layout/LedLayout.h"
#include "model/FileInfo.h"
#include "model/FrameClipboard.h"
#include "output/SerialLink.h"
#include "power/PowerFile.h"

#include "TestAnswers.h"

#include <QTemporaryDir>

#include <optional>

// The main window's side of an editor, for tests of the editor window alone: real shared pieces, a
// temporary workspace folder, `Leds` LEDs under GRB, and every question answered by `Answers`.
class EditorTestHost : public EditorHost {
public:
    explicit EditorTestHost(int leds) : Leds(leds) {
        Box.SetAskUser(&Answers);
        Frames.SetAskUser(&Answers);
    }
    int LedCount() const override { return Leds; }
    int ColorOrder() const override { return 0; }
    QString WorkspaceFolder() const override { return Dir.path(); }
    FrameClipboard& Clipboard() override { return Clip; }
    SerialLink& Comm() override { return Comm_; }
    MessageBox& MsgBox() override { return Box; }
    FrameCountDialog& FramesNum() override { return Frames; }
    LedLayout Layout() const override { return TestLayout ? *TestLayout : EditorHost::Layout(); }
    PowerSetup Power() const override { return TestPower ? *TestPower : EditorHost::Power(); }
    void UpdateListItem(const FileInfo&) override {}
    void SetConfigChanged() override {}

    QTemporaryDir Dir;
    int Leds;
    // The workspace's layout when set (call EditorWindow::LayoutChanged after setting it); else the host's
    // default, a strip of Leds LEDs.
    std::optional<LedLayout> TestLayout;
    // The workspace's power setup when set (call EditorWindow::PowerChanged after setting it); else the
    // host's default, WS2812B without a known supply.
    std::optional<PowerSetup> TestPower;
    FrameClipboard Clip;
    SerialLink Comm_;
    MessageBox Box;
    FrameCountDialog Frames;
    TestAnswers Answers;
};
