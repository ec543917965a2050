# Shared build helpers.

set(RAMIFLOXIA_WARNINGS -Wall -Wextra)

# ramifloxia_library(<name> <folder> [DEPS lib...] [QT comp...])
# One static library per folder, sources found by glob so that parallel work
# in one folder does not fight over a source list.
function(ramifloxia_library name folder)
  cmake_parse_arguments(RL "" "" "DEPS;QT;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  foreach(ex IN LISTS RL_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(ramifloxia_${name} STATIC ${srcs})
  target_include_directories(ramifloxia_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(ramifloxia_${name} PRIVATE ${RAMIFLOXIA_WARNINGS})
  set(qtlibs Qt6::Core Qt6::Gui)
  foreach(c IN LISTS RL_QT)
    list(APPEND qtlibs Qt6::${c})
  endforeach()
  set(deps)
  foreach(d IN LISTS RL_DEPS)
    list(APPEND deps ramifloxia_${d})
  endforeach()
  target_link_libraries(ramifloxia_${name} PUBLIC ${deps} ${qtlibs})
endfunction()

function(ramifloxia_copy_resources)
  file(GLOB_RECURSE res CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
  set(outs)
  foreach(f IN LISTS res)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/resources ${f})
    set(out ${CMAKE_BINARY_DIR}/${rel})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out}
      DEPENDS ${f} VERBATIM)
    list(APPEND outs ${out})
  endforeach()
  add_custom_target(ramifloxia_resources ALL DEPENDS ${outs})
endfunction()

# Reads the line "// libs: a b c" of a benchmark, tool or fuzz source and
# gives the ramifloxia libraries it names.
function(ramifloxia_libs_of file outvar)
  file(STRINGS ${file} libline REGEX "^// libs:")
  string(REPLACE "// libs:" "" libline "${libline}")
  separate_arguments(names UNIX_COMMAND "${libline}")
  set(libs)
  foreach(l IN LISTS names)
    list(APPEND libs ramifloxia_${l})
  endforeach()
  set(${outvar} ${libs} PARENT_SCOPE)
endfunction()
