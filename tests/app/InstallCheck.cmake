cmake_minimum_required(VERSION 3.25)

# Installs the build into a scratch prefix (cmake -P, run by ctest) and checks
# what a desktop needs: the program, a valid desktop entry that names the
# installed program and the icon, and the icon in the hicolor theme.
#   -DBUILD_DIR=<build tree> -DPREFIX=<scratch prefix> -DVALIDATE=<desktop-file-validate>
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(id org.modbusquillon.ModbusQuillon)
set(entry ${PREFIX}/share/applications/${id}.desktop)
foreach(file ${PREFIX}/bin/modbusquillon ${entry}
             ${PREFIX}/share/icons/hicolor/scalable/apps/${id}.svg)
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

execute_process(COMMAND ${VALIDATE} ${entry} RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${output}")
endif()

file(STRINGS ${entry} lines)
foreach(expected "Name=Modbus Quillon" "Exec=${PREFIX}/bin/modbusquillon" "Icon=${id}"
                 "Categories=Development;")
    if(NOT expected IN_LIST lines)
        message(FATAL_ERROR "the entry lacks \"${expected}\"")
    endif()
endforeach()
