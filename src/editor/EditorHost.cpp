#include "editor/EditorHost.h"

#include "output/uComm.h"

TFrameSink& IEditorHost::OutputSink(const QString& output) {
    (void)output;
    return Comm();
}
