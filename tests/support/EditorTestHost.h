#pragma once

#include "dialogs/uFramesNum.h"
#include "dialogs/uMessageBox.h"
#include "editor/EditorHost.h"
#include "model/FileInfo.h"
#include "model/FrameClipboard.h"
#include "output/uComm.h"

#include "TestAnswers.h"

#include <QTemporaryDir>

// The main window's side of an editor, for tests of the editor window alone: real shared pieces, a
// temporary workspace folder, `Leds` LEDs under GRB, and every question answered by `Answers`.
class TEditorTestHost : public IEditorHost {
public:
    explicit TEditorTestHost(int leds) : Leds(leds) {
        Box.SetAskUser(&Answers);
        Frames.SetAskUser(&Answers);
    }
    int LedCount() const override { return Leds; }
    int ColorOrder() const override { return 0; }
    QString WorkspaceFolder() const override { return Dir.path(); }
    TFrameClipboard& Clipboard() override { return Clip; }
    TComm& Comm() override { return Comm_; }
    TMsgBox& MsgBox() override { return Box; }
    TFramesNum& FramesNum() override { return Frames; }
    void UpdateListItem(const TFileInfo&) override {}
    void SetConfigChanged() override {}

    QTemporaryDir Dir;
    int Leds;
    TFrameClipboard Clip;
    TComm Comm_;
    TMsgBox Box;
    TFramesNum Frames;
    TTestAnswers Answers;
};
