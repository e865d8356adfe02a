# Benchmark of the page view (include() it from bench/ui/CMakeLists.txt).
add_executable(pageview_bench ${CMAKE_CURRENT_LIST_DIR}/pageview_repaint.cpp)
target_link_libraries(pageview_bench PRIVATE velmaro_pageview benchmark::benchmark)
