/*
 * Gives the host's optional services their defaults: a value dialog created on first use, every
 * output going to the serial port, a plain strip layout and a default power setup.
 */
#include "editor/EditorHost.h"

#include "dialogs/ValueDialog.h"
#include "dialogs/MessageBox.h"
#include "layout/LedLayout.h"
#include "power/PowerFile.h"
#include "output/SerialLink.h"

EditorHost::EditorHost() = default;
EditorHost::~EditorHost() = default;

ValueDialog& EditorHost::AskValue() {
    if (!m_askValue)
        m_askValue = std::make_unique<ValueDialog>();
    m_askValue->SetAskUser(MsgBox().AskUser());
    return *m_askValue;
}

FrameSink& EditorHost::OutputSink(const QString& output) {
    (void)output;
    return Comm();
}

LedLayout EditorHost::Layout() const {
    return LedLayout::Strip(LedCount()).value_or(LedLayout());
}

PowerSetup EditorHost::Power() const {
    return PowerSetup();
}
