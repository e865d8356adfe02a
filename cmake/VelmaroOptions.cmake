# The parts a build may leave out, and the header that tells the code which
# it holds. Included by the top-level project and by the folders that other
# projects build on their own (the fuzz build takes ocr/ and cleanup/), so
# every one of them sees the same options with the same defaults.
include_guard(GLOBAL)
include(CMakeDependentOption)

option(VELMARO_WITH_SANE "Scanning through SANE (sane-backends)" ON)
option(VELMARO_WITH_OCR "Text recognition on Tesseract and Leptonica (searchable PDFs)" ON)
# Clean-up turns pages upright with Tesseract's orientation detection and
# finds its data where the text recognition finds its languages, so it comes
# only with the text recognition.
cmake_dependent_option(VELMARO_WITH_CLEANUP "Page clean-up on Leptonica (deskew, upright, blank pages)" ON
                       "VELMARO_WITH_OCR" OFF)

# A part left out is still a library with the same headers: its "not built"
# source reports, as the parts' own errors do, that this build has none.
# VelmaroFeatures.h holds one 0/1 macro per option for the few places that
# show it before anything is tried (the Scan card).
configure_file(${CMAKE_CURRENT_LIST_DIR}/VelmaroFeatures.h.in ${CMAKE_BINARY_DIR}/generated/VelmaroFeatures.h)
add_library(velmaro_features INTERFACE)
target_include_directories(velmaro_features INTERFACE ${CMAKE_BINARY_DIR}/generated)

# What each part found, for the feature summary; the folders that look for
# the libraries put the versions here.
foreach(part SANE OCR CLEANUP)
  set(VELMARO_${part}_FOUND "left out")
endforeach()

# The folders named after the parts this build holds, for tests/ and bench/,
# whose folders of a part left out are not built.
set(VELMARO_PART_FOLDERS)
foreach(pair SANE:scan OCR:ocr CLEANUP:cleanup)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 part)
  list(GET pair 1 folder)
  if(VELMARO_WITH_${part})
    list(APPEND VELMARO_PART_FOLDERS ${folder})
  endif()
endforeach()
