cmake_minimum_required(VERSION 3.25)
# Checks that every C++ file of the tree is laid out as the checked-in .clang-format says.
# Run by ctest as "format":
#   cmake -DROOT=<repo> -DCLANG_FORMAT=<clang-format> -P tests/format.cmake
# Format what you change with `git clang-format`, or a whole file with `clang-format -i FILE`.
file(GLOB_RECURSE files LIST_DIRECTORIES false
     ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
     ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp ${ROOT}/fuzz/*.h ${ROOT}/fuzz/*.cpp)
set(unformatted "")
foreach(f IN LISTS files)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${f}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    file(RELATIVE_PATH relative ${ROOT} ${f})
    string(APPEND unformatted "  ${relative}\n")
  endif()
endforeach()
if(unformatted)
  message(FATAL_ERROR "not formatted by .clang-format (run clang-format -i on them):\n${unformatted}")
endif()
