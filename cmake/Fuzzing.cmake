# The fuzz build (KORVO_FUZZ): clang with libFuzzer's coverage, AddressSanitizer
# and UndefinedBehaviorSanitizer (float-cast-overflow added, as -fsanitize=undefined
# leaves it out) over every library, so that a fault past a reader shows too.
# It goes into a build folder of its own (scripts/fuzz uses build-fuzz); the
# normal build stays g++ without sanitizers.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KORVO_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()
set(KORVO_SANITIZERS address,undefined,float-cast-overflow)
add_compile_options(-fsanitize=fuzzer-no-link,${KORVO_SANITIZERS} -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -O1 -gline-tables-only)
add_link_options(-fsanitize=${KORVO_SANITIZERS})
# Tests and benchmarks stay with the normal build.
set(KORVO_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(KORVO_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# Hot pixel and clip loops left out of the coverage (fuzz/coverage-ignore.txt says why).
set_source_files_properties(core/view/DrawCanvas.cpp core/geometry/HatchLines.cpp core/view/Pens.cpp
                            core/view/GeometrySink.cpp core/view/FigureEmitter.cpp core/view/FigurePainters.cpp
                            PROPERTIES COMPILE_OPTIONS
                            "-fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage-ignore.txt")
