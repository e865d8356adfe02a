# Tests of the page-editing tools (included by tests/ui/CMakeLists.txt).
# Qt Test under the offscreen platform.
set(edit_tests test_edit_frame test_edit_brush test_edit_undo)
if(VELMARO_WITH_CLEANUP)
  list(APPEND edit_tests test_edit_cleanup)
endif()
foreach(t ${edit_tests})
  add_executable(${t} ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp ${CMAKE_CURRENT_LIST_DIR}/test_edit_fixture.h)
  target_link_libraries(${t} PRIVATE velmaro_uiedit Qt6::Test)
  target_compile_definitions(${t} PRIVATE VELMARO_CORPUS_DIR="${VELMARO_CORPUS_DIR}")
  set_target_properties(${t} PROPERTIES AUTOMOC ON)
  add_test(NAME ${t} COMMAND ${t})
  set_tests_properties(${t} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endforeach()
target_link_libraries(test_edit_frame PRIVATE velmaro_export)
# The clean-up items draw their pages with the clean-up tests' fixture.
if(VELMARO_WITH_CLEANUP)
  target_link_libraries(test_edit_cleanup PRIVATE GTest::gtest)
  # Full A4 pages through the skew search and the orientation engine.
  set_tests_properties(test_edit_cleanup PROPERTIES TIMEOUT 300)
endif()
