// Why a Macro cannot run: the English sentence shown for it.
#pragma once

#include <string>

struct MacroBuildError {
    std::string message;

    friend bool operator==(const MacroBuildError&, const MacroBuildError&) = default;
};
