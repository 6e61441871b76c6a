cmake_minimum_required(VERSION 3.25)
# The library folders of src/ include one another only downwards: each may
# include the folders its row names and nothing else, and a folder without a
# row fails, so a new one is placed on purpose. The rows are the layers that
# ARCHITECTURE.md draws: keep the two together.
# A test runs it: cmake -DSOURCE_DIR=<repo> -P Layers.cmake

set(cores_below_tasks common net confdb changes)

set(allowed_common "")
set(allowed_uikit common)
set(allowed_analysis common)
set(allowed_confdb common)
set(allowed_net common)
set(allowed_changes common confdb)
set(allowed_search common confdb)
set(allowed_audit common analysis changes confdb)
set(allowed_labrouter common)
set(allowed_tasks/model ${cores_below_tasks})
set(allowed_tasks/files tasks/model ${cores_below_tasks})
set(allowed_tasks/mail tasks/model ${cores_below_tasks})
set(allowed_tasks/runs tasks/model tasks/mail ${cores_below_tasks})
set(allowed_tasks/schedule tasks/model tasks/runs ${cores_below_tasks})
set(allowed_tasks/lasting tasks/model tasks/files tasks/runs ${cores_below_tasks})
set(allowed_cli common analysis audit changes confdb net search tasks/model tasks/files tasks/mail tasks/runs)
set(allowed_workspace/pane common analysis uikit)
set(allowed_workspace/topology common uikit)
set(allowed_analysis/ui common analysis uikit)
set(allowed_changes/ui common changes confdb uikit)
set(allowed_audit/ui common analysis audit changes changes/ui confdb uikit)
set(allowed_confdb/ui common confdb uikit workspace/pane workspace/topology)
set(allowed_search/ui common confdb confdb/ui search uikit workspace/pane)
set(allowed_terminal common net uikit workspace/pane)
set(allowed_tasks/ui common confdb net uikit tasks/model tasks/files tasks/mail tasks/runs tasks/schedule
    tasks/lasting)
set(allowed_workspace common analysis analysis/ui audit/ui confdb/ui uikit workspace/pane workspace/topology)
# The program's entry wires every window; nothing includes it.
set(allowed_app common uikit analysis analysis/ui confdb confdb/ui search search/ui changes changes/ui audit audit/ui
    net terminal tasks/model tasks/files tasks/mail tasks/runs tasks/schedule tasks/lasting tasks/ui workspace
    workspace/pane workspace/topology)

# The library folder of a path below src/: a second level of its own for
# tasks, and for the window libraries ui, pane and topology.
function(folder_of path result)
  string(REGEX MATCH "^[^/]+/[^/]+/" two "${path}")
  string(REGEX MATCH "^[^/]+" one "${path}")
  if(two AND (one STREQUAL "tasks" OR two MATCHES "/(ui|pane|topology)/$"))
    string(REGEX REPLACE "/$" "" two "${two}")
    set(${result} "${two}" PARENT_SCOPE)
  else()
    set(${result} "${one}" PARENT_SCOPE)
  endif()
endfunction()

set(src "${SOURCE_DIR}/src")
file(GLOB_RECURSE sources RELATIVE "${src}" "${src}/*.h" "${src}/*.cpp")
set(faults)
foreach(source IN LISTS sources)
  folder_of("${source}" folder)
  if(NOT DEFINED "allowed_${folder}")
    list(APPEND faults "src/${source}: the folder ${folder} has no place in the layers")
    continue()
  endif()
  file(STRINGS "${src}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
    if(NOT EXISTS "${src}/${included}")
      continue()  # a library's header, such as gtest/gtest.h
    endif()
    folder_of("${included}" used)
    if(used STREQUAL folder OR used IN_LIST allowed_${folder})
      continue()
    endif()
    list(APPEND faults "src/${source}: ${folder} may not include ${included}")
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the layers of src/:\n${text}")
endif()
message(STATUS "src/ includes only downwards")
