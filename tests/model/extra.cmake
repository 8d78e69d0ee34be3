# The model tests use Qt Test's signal spy and item model tester.
find_package(Qt6 REQUIRED COMPONENTS Test)
foreach(model_test IN ITEMS model_DBAutosaveTest model_DBEntityEqualWriteTest model_DBQueryModelTest
                          model_DBSavePartsTest model_DBStoreRoundTripTest)
    if(TARGET ${model_test})
        target_link_libraries(${model_test} PRIVATE Qt6::Test)
    endif()
endforeach()
