# Tests of the save card and the save dialog (included by tests/ui/CMakeLists.txt).

# The card's logic, headless.
add_executable(test_savecard_model test_savecard_model.cpp)
target_link_libraries(test_savecard_model PRIVATE velmaro_savecard GTest::gtest_main)
gtest_discover_tests(test_savecard_model)

# The card's and the dialog's widgets, offscreen.
add_executable(test_savedialog test_savedialog.cpp)
target_link_libraries(test_savedialog PRIVATE velmaro_uisave Qt6::Test)
add_test(NAME test_savedialog COMMAND test_savedialog)
set_tests_properties(test_savedialog PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)

# Through the dialog into the export; the files are read back with libtiff and Qt.
add_executable(test_saveexport test_saveexport.cpp)
target_link_libraries(test_saveexport PRIVATE velmaro_uisave Qt6::Test TIFF::TIFF)
add_test(NAME test_saveexport COMMAND test_saveexport)
set_tests_properties(test_saveexport PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)

# Text recognition from the card: drawn pages read back with pdftotext.
add_executable(test_saveocr test_saveocr.cpp)
target_link_libraries(test_saveocr PRIVATE velmaro_uisave Qt6::Test)
add_test(NAME test_saveocr COMMAND test_saveocr)
set_tests_properties(test_saveocr PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
