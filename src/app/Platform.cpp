/*
 * Answers two questions the shell needs from the platform. One is whether a top-level window with
 * a given WM_CLASS class or instance name is on the X display: it walks the root window's children
 * and their children with Xlib, under a temporary error handler that swallows X errors. The other
 * is the file name of an executable's developer copy. Without X11 support the window check always
 * answers false.
 */
#include "app/Platform.h"

#include <QFileInfo>

#ifdef KELVORN_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace Platform {

#ifdef KELVORN_HAVE_X11
namespace {

// XGetClassHint returns 0 when the window has no class hint. On success both strings are Xlib
// allocations, freed only after the comparison that reads them.
bool HasClass(Display* display, Window window, const QByteArray& name) {
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(display, window, &hint) == 0)
        return false;
    // Either name may match, so a window is found by its WM_CLASS class or by its instance name.
    const bool match = (hint.res_class && name == hint.res_class) || (hint.res_name && name == hint.res_name);
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return match;
}

// Window managers reparent client windows into frames, so the clients sit one level below the root's
// children; both levels are searched.
bool Search(Display* display, Window parent, const QByteArray& name, int depth) {
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0)
        return false;
    bool found = false;
    // Stops at the first match. The children array is freed in every case once the loop ends.
    for (unsigned int i = 0; i < count && !found; ++i) {
        // With depth 2 from the root, the root's children and their children are checked, and
        // nothing deeper.
        found = HasClass(display, children[i], name) ||
                (depth > 1 && Search(display, children[i], name, depth - 1));
    }
    if (children)
        XFree(children);
    return found;
}

// Returning 0 makes Xlib carry on after an error instead of running the default handler, which
// ends the process.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace
#endif

bool TopLevelWindowClassExists(const QString& className) {
#ifdef KELVORN_HAVE_X11
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // A window may vanish between listing and querying it; such errors only mean "not this one".
    auto previous = XSetErrorHandler(IgnoreXErrors);
    const bool found = Search(display, DefaultRootWindow(display), className.toLatin1(), 2);
    // XSync makes the server deliver any errors caused by the queries while the ignoring handler
    // is still installed; restoring the handler first would let a late error reach the previous
    // one.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
#else
    Q_UNUSED(className);
    return false;
#endif
}

QString DeveloperCopyName(const QString& executablePath) {
    const QFileInfo info(executablePath);
#ifdef Q_OS_WIN
    // completeBaseName drops only the last suffix, so "C:/bin/tool.exe" gives "tool14.exe" and
    // "tool.v2.exe" gives "tool.v214.exe".
    return info.completeBaseName() + QStringLiteral("14.exe");
#else
    return info.completeBaseName() + QStringLiteral("14");
#endif
}

} // namespace Platform
