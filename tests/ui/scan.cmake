# Tests of scanning from the window (included by tests/ui/CMakeLists.txt).
# Qt Test under the offscreen platform, on SANE's test backend through a
# private SANE_CONFIG_DIR.
foreach(t test_scanwindow test_scandialogs)
  add_executable(${t} ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp ${CMAKE_CURRENT_LIST_DIR}/test_scan_support.h)
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests/scan ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(${t} PRIVATE Qt6::Test)
  set_target_properties(${t} PROPERTIES AUTOMOC ON)
  # Through RetryOnHang.sh: a run that hung in the test backend runs once more.
  add_test(NAME ${t} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scan/RetryOnHang.sh $<TARGET_FILE:${t}>)
  set_tests_properties(${t} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endforeach()
target_link_libraries(test_scanwindow PRIVATE velmaro_mainwindow)
target_link_libraries(test_scandialogs PRIVATE velmaro_uiscan)

# Screenshots of the scanning GUI for a person to look at (built on request).
add_executable(scan_shots EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/scan_shots.cpp)
target_include_directories(scan_shots PRIVATE ${CMAKE_SOURCE_DIR}/tests/scan ${CMAKE_SOURCE_DIR}/tests/common)
target_link_libraries(scan_shots PRIVATE velmaro_mainwindow Qt6::Test)
