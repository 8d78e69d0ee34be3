# The start-up driver: runs the application's real start-up in a process of its
# own, so the tests can watch it end, and reports what the tests check.
add_executable(app_StartupDriver ${CMAKE_CURRENT_SOURCE_DIR}/app/StartupDriver.cpp)
target_link_libraries(app_StartupDriver PRIVATE mq_app mq_engine mq_windows)
set_target_properties(app_StartupDriver PROPERTIES AUTOMOC OFF)

foreach(test_source IN LISTS tests)
    get_filename_component(test_name ${test_source} NAME_WE)
    target_compile_definitions(app_${test_name} PRIVATE
        MQ_STARTUP_DRIVER="$<TARGET_FILE:app_StartupDriver>")
    add_dependencies(app_${test_name} app_StartupDriver modbusquillon)
endforeach()

# The installed desktop entry and icon, when the validator is there.
find_program(MQ_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(MQ_DESKTOP_FILE_VALIDATE)
    add_test(NAME app_InstallCheck
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DPREFIX=${CMAKE_BINARY_DIR}/install-check
                     -DVALIDATE=${MQ_DESKTOP_FILE_VALIDATE}
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/app/InstallCheck.cmake)
    set_tests_properties(app_InstallCheck PROPERTIES LABELS app)
endif()

# The screen-fit test also on the two screens users have said windows must
# fit: X servers of those sizes (the offscreen platform's screen is fixed).
find_program(MQ_XVFB_RUN xvfb-run)
if(MQ_XVFB_RUN AND TARGET app_ScreenFitTest)
    foreach(screen IN ITEMS 800x600 1280x800)
        add_test(NAME app_ScreenFitTest_${screen}
                 COMMAND ${MQ_XVFB_RUN} -a -s "-screen 0 ${screen}x24"
                         $<TARGET_FILE:app_ScreenFitTest>)
        set_tests_properties(app_ScreenFitTest_${screen} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/app/x11-leaks.supp"
            TIMEOUT 600 LABELS app
            # xvfb-run -a picks a free display, but two at once may pick the same one.
            RESOURCE_LOCK xvfb)
    endforeach()
endif()
