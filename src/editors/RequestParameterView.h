#pragma once

#include <cstdint>

// The parameter view the Request form shows for a function code.
enum class RequestParameterView {
    readCoilsView,              // 1
    readDiscreteInputsView,     // 2
    readHoldingRegistersView,   // 3
    readInputRegistersView,     // 4
    writeSingleCoilView,        // 5
    writeSingleRegisterView,    // 6
    writeMultipleCoilsView,     // 15
    writeMultipleRegistersView, // 16
    none,                       // 43: its parameters are not edited
    notSupportedView,           // any other code, or no Function
};
