// The version of this copy of the application: the project's version (set in
// CMakeLists.txt) and a build string, both compiled in. The definitions are
// generated at every build (cmake/BuildInfo.cmake).
#pragma once

#include <QString>

class AppVersion {
public:
    // The project's version, "1.0.0".
    static QString shortVersion();
    // The build: the -DMQ_BUILD_NUMBER given to CMake, else the number of
    // commits of the source tree; empty when neither is known.
    static QString build();
};
