# Benchmark of the brightness-and-contrast preview (include() it from
# bench/ui/CMakeLists.txt).
add_executable(edit_preview_bench ${CMAKE_CURRENT_LIST_DIR}/edit_preview.cpp)
target_link_libraries(edit_preview_bench PRIVATE velmaro_uiedit benchmark::benchmark)
