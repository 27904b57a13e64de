# Precompiled headers. The standard, Qt and GoogleTest headers that nearly every file includes
# take longer to parse than most of our files take to compile, so each library parses them
# once, and all test programs share two parses, one with Qt and one without. clang-tidy reads
# every file without them (scripts/run-tidy.sh), so a missing include is still found.
option(STRAVO_PCH "Precompile the headers most files include" ON)

set(stravo_pch_std
    <algorithm> <array> <atomic> <cstddef> <cstdint> <cstring> <functional> <memory>
    <stdexcept> <string> <string_view> <utility> <vector>)
set(stravo_pch_qt <QApplication> <QLabel> <QLineEdit> <QString> <QWidget>)
set(stravo_pch_test <gtest/gtest.h> <random>)

# stravo_precompile(<target> [QT] [TEST]): the target's own precompiled headers.
function(stravo_precompile target)
  if(NOT STRAVO_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT;TEST" "" "")
  set(headers ${stravo_pch_std})
  if(arg_QT)
    list(APPEND headers ${stravo_pch_qt})
  endif()
  if(arg_TEST)
    list(APPEND headers ${stravo_pch_test})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# stravo_share_precompiled(<target> <holder>): the target uses the holder's precompiled
# headers; both must be compiled with the same options and definitions.
function(stravo_share_precompiled target holder)
  if(STRAVO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endif()
endfunction()
