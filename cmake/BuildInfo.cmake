# Run at every build (cmake -P): writes the source file that gives the
# application its version and build string, rewriting it only when they
# changed so that nothing recompiles needlessly.
#
#   -DOUTPUT=<file> -DVERSION=<project version> -DSOURCE_DIR=<tree>
#   -DBUILD_NUMBER=<text>   the build string; when empty, the number of
#                           commits of the source tree (empty outside git)
if(BUILD_NUMBER STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-list --count HEAD
                        OUTPUT_VARIABLE BUILD_NUMBER OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE git_result ERROR_QUIET)
        if(NOT git_result EQUAL 0)
            set(BUILD_NUMBER "")
        endif()
    endif()
endif()
# Only digits, letters and a few marks reach the C++ string literal.
string(REGEX REPLACE "[^A-Za-z0-9._+-]" "" BUILD_NUMBER "${BUILD_NUMBER}")
string(REGEX REPLACE "[^A-Za-z0-9._+-]" "" VERSION "${VERSION}")

set(content "// Generated at build time by cmake/BuildInfo.cmake: do not edit.
#include \"app/AppVersion.h\"

QString AppVersion::shortVersion() {
    return QStringLiteral(\"${VERSION}\");
}

QString AppVersion::build() {
    return QStringLiteral(\"${BUILD_NUMBER}\");
}
")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} existing)
else()
    set(existing "")
endif()
if(NOT existing STREQUAL content)
    file(WRITE ${OUTPUT} "${content}")
endif()
