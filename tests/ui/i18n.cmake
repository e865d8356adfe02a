# The options dialog, the language editor and picker, and the about box,
# with the main window they re-label (included by tests/ui/CMakeLists.txt).
velmaro_ui_test(test_i18n_dialogs test_i18n_dialogs.cpp)
target_link_libraries(test_i18n_dialogs PRIVATE velmaro_mainwindow velmaro_uii18n velmaro_uiabout)
