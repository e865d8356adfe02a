# The options dialog, the language editor and picker, and the about box,
# with the main window they re-label (included by tests/ui/CMakeLists.txt).
velmaro_ui_test(test_i18n_dialogs test_i18n_dialogs.cpp)
target_link_libraries(test_i18n_dialogs PRIVATE velmaro_mainwindow velmaro_uii18n velmaro_uiabout)

# Screenshots in every shipped language, with a list of texts that do not
# fit (built on request; run under xvfb-run).
add_executable(i18n_shots EXCLUDE_FROM_ALL i18n_shots.cpp)
target_link_libraries(i18n_shots PRIVATE velmaro_mainwindow velmaro_uii18n velmaro_uiabout)
target_compile_definitions(i18n_shots PRIVATE VELMARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
