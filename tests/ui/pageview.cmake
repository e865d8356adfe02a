# Tests of the page view widget (included by tests/ui/CMakeLists.txt).
# Qt Test under the offscreen platform; the test sets that itself too, so it
# also runs by hand without a display.
add_executable(test_pageview ${CMAKE_CURRENT_LIST_DIR}/test_pageview.cpp)
target_link_libraries(test_pageview PRIVATE velmaro_pageview Qt6::Test)
target_compile_definitions(test_pageview PRIVATE VELMARO_CORPUS_DIR="${VELMARO_CORPUS_DIR}")
add_test(NAME test_pageview COMMAND test_pageview)
set_tests_properties(test_pageview PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
# The same cases on a high-density screen (two device pixels per logical one).
add_test(NAME test_pageview_hidpi COMMAND test_pageview)
set_tests_properties(test_pageview_hidpi PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2" TIMEOUT 120)
