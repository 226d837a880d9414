#pragma once

#include <QString>

#include <functional>

// Runs `work` in a forked child once `prepare` (which restricts the child: a file size limit, another
// user) returned true, and returns the text `work` gave back; "(child failed)" when the child could not
// run it or did not end normally.
QString TextFromChild(const std::function<bool()>& prepare, const std::function<QString()>& work);
