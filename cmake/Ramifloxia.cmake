# Shared build helpers.

set(RAMIFLOXIA_WARNINGS -Wall -Wextra)

# Links every program with lld where the compiler can use it: the tests link
# all the libraries into each of their many programs, and lld does that
# several times faster than the default linker.
macro(ramifloxia_fast_linker)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" RAMIFLOXIA_HAVE_LLD)
  if(RAMIFLOXIA_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endmacro()

# Headers nearly every source includes, precompiled once per library (and
# once for all the test programs): parsing them was the larger part of
# compiling most files. A library gets the widget headers only when it links
# Qt::Widgets, so a precompiled header never reaches past a folder's layer.
option(RAMIFLOXIA_PCH "Precompile the common headers" ON)
set(RAMIFLOXIA_PCH_CORE
  <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory>
  <optional> <vector>
  <QtCore/QByteArray> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
  <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QFont> <QtGui/QImage> <QtGui/QPainter>)
set(RAMIFLOXIA_PCH_WIDGETS ${RAMIFLOXIA_PCH_CORE}
  <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
  <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QMainWindow> <QtWidgets/QMenu> <QtWidgets/QPushButton>
  <QtWidgets/QWidget>)

# ramifloxia_library(<name> <folder> [PUBLIC item...] [PRIVATE item...])
# One static library per folder, sources found by glob so that parallel work
# in one folder does not fight over a source list.
#
# The items are the library's direct dependencies, in the order of the
# README's layout table: a folder (its library, ramifloxia_<folder>) or a Qt
# module beyond Core and Gui, which every library has (Qt::Widgets,
# Qt::PrintSupport). PUBLIC: what the folder's headers include; PRIVATE:
# what only its sources include. tests/layout/layers_test.cpp checks the
# lists against the includes.
function(ramifloxia_library name folder)
  cmake_parse_arguments(RL "" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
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
  target_link_libraries(ramifloxia_${name} PUBLIC Qt6::Core Qt6::Gui)
  foreach(scope PUBLIC PRIVATE)
    set(libs)
    foreach(item IN LISTS RL_${scope})
      if(item MATCHES "^Qt::(.+)$")
        list(APPEND libs Qt6::${CMAKE_MATCH_1})
      else()
        list(APPEND libs ramifloxia_${item})
      endif()
    endforeach()
    if(libs)
      target_link_libraries(ramifloxia_${name} ${scope} ${libs})
    endif()
  endforeach()
  if(RAMIFLOXIA_PCH)
    if("Qt::Widgets" IN_LIST RL_PUBLIC OR "Qt::Widgets" IN_LIST RL_PRIVATE)
      target_precompile_headers(ramifloxia_${name} PRIVATE ${RAMIFLOXIA_PCH_WIDGETS})
    else()
      target_precompile_headers(ramifloxia_${name} PRIVATE ${RAMIFLOXIA_PCH_CORE})
    endif()
  endif()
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
