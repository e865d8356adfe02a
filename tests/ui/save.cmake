# Tests of the save card and the save dialog (included by tests/ui/CMakeLists.txt).

# The card's logic, headless.
add_executable(test_savecard_model test_savecard_model.cpp)
target_link_libraries(test_savecard_model PRIVATE velmaro_savecard GTest::gtest_main)
gtest_discover_tests(test_savecard_model)
