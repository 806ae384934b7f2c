# Designated initializers of named-value structs leave fields at their defaults on purpose;
# -Wextra would flag each omitted field.
set(ORVELLE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# A test file is fixtures and assertions calling into the optimized layers: unoptimized, it
# compiles in about half the time and its tests run no slower to speak of.
set(ORVELLE_TEST_FLAGS -O0)

# A unity build compiles a target's sources eight to a translation unit: each unit then parses
# and instantiates Qt and the standard library once for eight files, which roughly halves a clean
# build. Sources of one target therefore share no file-local name (tools/file_local_names.py
# checks). Off, every source is compiled on its own, as suits editing one file at a time.
option(ORVELLE_UNITY "Compile each target's sources in batches of eight" ON)
function(orvelle_unity target)
  if(ORVELLE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC warns of a type that uses a file-local one only when the file is included, as in a
    # unit; compiled alone the same source says nothing.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# One static library per layer; sources are picked up from the layer's folder so that
# adding a file needs no edit here.
function(orvelle_layer name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp
    ${CMAKE_SOURCE_DIR}/src/${name}/*.h
    ${CMAKE_SOURCE_DIR}/src/${name}/*.qrc)
  # The program's entry point is the executable's own source, not part of a library.
  list(FILTER sources EXCLUDE REGEX ".*/src/app/main\\.cpp$")
  list(FILTER sources INCLUDE REGEX ".*\\.(cpp|qrc)$")
  # A layer with no sources of its own is only its place in the link order.
  if(NOT sources)
    add_library(orvelle_${name} INTERFACE)
    target_include_directories(orvelle_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(orvelle_${name} INTERFACE ${ARGN})
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
  add_library(orvelle_${name} STATIC ${sources} ${headers})
  target_include_directories(orvelle_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(orvelle_${name} PUBLIC ${ARGN})
  target_compile_options(orvelle_${name} PRIVATE ${ORVELLE_WARNINGS})
  orvelle_precompile(orvelle_${name} ${name})
  orvelle_unity(orvelle_${name})
endfunction()

# The layers below the drawing read no widgets; they share the base set. Every target of a set
# reuses the first one's precompiled header, so each set is compiled once, not once per target.
function(orvelle_precompile target kind)
  if(NOT ORVELLE_PCH)
    return()
  endif()
  if(kind MATCHES "^(core|calc|storage|online)$")
    set(set base)
    set(headers ${CMAKE_SOURCE_DIR}/cmake/pch/base.h)
  elseif(kind STREQUAL "tests")
    set(set tests)
    set(headers ${CMAKE_SOURCE_DIR}/cmake/pch/widgets.h ${CMAKE_SOURCE_DIR}/cmake/pch/tests.h)
  else()
    set(set widgets)
    set(headers ${CMAKE_SOURCE_DIR}/cmake/pch/widgets.h)
  endif()
  get_property(owner GLOBAL PROPERTY ORVELLE_PCH_OWNER_${set})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY ORVELLE_PCH_OWNER_${set} ${target})
  endif()
endfunction()

# Tests and benchmarks declare no QObject of their own: without a moc step, a target's files
# need not wait for one, nor compile an empty moc file.
function(orvelle_no_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# One test program per layer, from tests/<layer>/*.cpp.
function(orvelle_layer_tests layer)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${layer}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${layer} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
  target_include_directories(test_${layer} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${layer} PRIVATE orvelle_${layer} GTest::gtest GTest::gmock Qt6::Test Qt6::Widgets ${ARGN})
  target_compile_options(test_${layer} PRIVATE ${ORVELLE_WARNINGS} ${ORVELLE_TEST_FLAGS})
  target_compile_definitions(test_${layer} PRIVATE
    ORVELLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVELLE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  orvelle_precompile(test_${layer} tests)
  orvelle_no_moc(test_${layer})
  orvelle_unity(test_${layer})
  add_dependencies(test_${layer} orvelle_assets)
  if(layer STREQUAL "ui")
    orvelle_register_tests(test_${layer} ${layer} 8)
  elseif(layer MATCHES "^(core|online)$")
    orvelle_register_tests(test_${layer} ${layer} 2)
  else()
    orvelle_register_tests(test_${layer} ${layer})
  endif()
endfunction()

# Starting a test program (Qt, fonts, the ephemeris) costs more than most of its tests, so by
# default each program runs as a few shards, each one process; the shards keep every core busy.
# ORVELLE_TEST_EACH registers every test as its own process, for `ctest -R <test>`.
option(ORVELLE_TEST_EACH "Register every test with ctest as its own process" OFF)
function(orvelle_register_tests target label)
  if(ORVELLE_TEST_EACH)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${label})
    return()
  endif()
  # Roughly one shard per ten seconds of the program's single-process run.
  set(shards ${ARGN})
  if(NOT shards)
    set(shards 4)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name "${target}:${index}/${shards}")
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES LABELS ${label} ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;ORVELLE_SHARD=${index}/${shards}")
  endforeach()
endfunction()
