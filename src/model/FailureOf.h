#pragma once

#include "model/Errors.h"

#include <QString>

#include <exception>
#include <optional>

// Runs `step` and tells what went wrong in it: the message of the KelvornError, or the text of any other
// exception, it threw; nullopt when it returned. For the places that report a failure rather than pass
// it on.
template <typename Step> std::optional<QString> FailureOf(Step&& step) {
    try {
        step();
    } catch (const KelvornError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
    return std::nullopt;
}
