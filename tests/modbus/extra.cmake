# A libmodbus TCP server for tests and benchmarks (see tests/support/libmodbus_server.c).
add_executable(mq_libmodbus_server ${CMAKE_CURRENT_SOURCE_DIR}/support/libmodbus_server.c)
target_link_libraries(mq_libmodbus_server PRIVATE PkgConfig::LIBMODBUS)
set_target_properties(mq_libmodbus_server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                                     AUTOMOC OFF)
# Everything that links the test support (tests, benchmarks) may launch it.
add_dependencies(mq_testsupport mq_libmodbus_server)
