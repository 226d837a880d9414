#pragma once

#include <QString>

// Platform queries the shell needs and Qt does not offer.
namespace Platform {

// True if a top-level window whose class (X11: the WM_CLASS class or instance name) equals `className`
// exists on the current display. Where the platform cannot tell, no such window exists.
bool TopLevelWindowClassExists(const QString& className);

// File name of the developer copy of an executable: the base name without its extension, then "14",
// then the platform's executable extension (".exe" on Windows, none elsewhere).
QString DeveloperCopyName(const QString& executablePath);

} // namespace Platform
