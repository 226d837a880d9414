#include "editor/EditorHost.h"

#include "dialogs/AskValue.h"
#include "dialogs/uMessageBox.h"
#include "output/uComm.h"

IEditorHost::IEditorHost() = default;
IEditorHost::~IEditorHost() = default;

TAskValue& IEditorHost::AskValue() {
    if (!m_askValue)
        m_askValue = std::make_unique<TAskValue>();
    m_askValue->SetAskUser(MsgBox().AskUser());
    return *m_askValue;
}

TFrameSink& IEditorHost::OutputSink(const QString& output) {
    (void)output;
    return Comm();
}
