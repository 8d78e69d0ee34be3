# Source folders are globbed so that adding a file needs no CMake edit.

# A static library from every .cpp in a source folder; an empty folder gives an
# interface library so that dependants still link. PCH names the set of
# precompiled headers (see below) the folder's files get. PUBLIC names what the
# folder's headers include, PRIVATE what only its sources include.
#
# Headers are included by their folder ("model/DBStore.h"). Each library has an
# include root of its own, holding only a link to its folder, so a file sees
# the headers of its own folder and of the libraries it links, and an include
# of any other folder does not compile.
function(mq_folder_library name folder)
    cmake_parse_arguments(ARG "" "PCH" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "/${ex}$")
    endforeach()
    set(include_root ${PROJECT_BINARY_DIR}/include/${name})
    file(MAKE_DIRECTORY ${include_root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${include_root}/${folder} SYMBOLIC)
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        target_include_directories(${name} PUBLIC ${include_root})
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
        if(ARG_PCH)
            mq_precompile(${name} ${ARG_PCH})
        endif()
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${include_root})
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC} ${ARG_PRIVATE})
    endif()
endfunction()

# Precompiled headers (MQ_PRECOMPILE_HEADERS): the system headers that most
# files include, parsed once per target instead of once per file. Each set holds
# only headers that the targets using it can see; test programs share one
# precompiled header per set.
set(MQ_PCH_core
    <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional> <string>
    <utility> <variant> <vector>
    <QCoreApplication> <QHash> <QList> <QObject> <QPointer> <QString> <QStringList> <QTimer>
    <QUuid> <QVariant>)
# The coroutines of the client, the engine and what runs them.
set(MQ_PCH_coro ${MQ_PCH_core} <coroutine> <stop_token> <QCoroTask>)
set(MQ_PCH_widget_headers
    <QApplication> <QCheckBox> <QHBoxLayout> <QLabel> <QLineEdit> <QMainWindow> <QPainter>
    <QPushButton> <QToolButton> <QVBoxLayout> <QWidget>)
set(MQ_PCH_widgets ${MQ_PCH_core} ${MQ_PCH_widget_headers})
set(MQ_PCH_coro_widgets ${MQ_PCH_coro} ${MQ_PCH_widget_headers})
set(MQ_PCH_logging_tests ${MQ_PCH_core} <gtest/gtest.h>)
set(MQ_PCH_tests ${MQ_PCH_coro} <gtest/gtest.h>)
set(MQ_PCH_widget_tests ${MQ_PCH_coro_widgets} <gtest/gtest.h> <QSignalSpy> <QTest>)

# A target that precompiles compiles through ccache with the sloppiness it
# needs (MQ_PCH_COMPILER_LAUNCHER, set with ccache only).
function(mq_pch_launcher target)
    if(MQ_PCH_COMPILER_LAUNCHER)
        set_target_properties(${target} PROPERTIES
                              CXX_COMPILER_LAUNCHER "${MQ_PCH_COMPILER_LAUNCHER}")
    endif()
endfunction()

# mq_precompile(target SET): the target gets its own precompiled header of the
# set (core, coro, widgets, coro_widgets, logging_tests, tests, widget_tests).
function(mq_precompile target set)
    if(MQ_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} PRIVATE ${MQ_PCH_${set}})
        mq_pch_launcher(${target})
    endif()
endfunction()

# mq_precompile_reuse(target donor): the target uses the donor's precompiled
# header; both must be compiled with the same options.
function(mq_precompile_reuse target donor)
    if(MQ_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${donor})
        mq_pch_launcher(${target})
    endif()
endfunction()
