# The program's layers, lowest first. A layer may include its own headers and those of the layers
# below it, nothing above.
set(KORVANLET_LAYERS platform foundation database tools app mainwindow)
# The layers above a folder that see its internal/ headers: application control changes the open
# database's state; the window layer changes no state of the layers below by hand.
set(KORVANLET_INTERNALS_database app)

# An include root that holds exactly the given source folders (symbolic links into the source
# tree), so that "folder/File.h" resolves for those folders and for no other.
function(korvanlet_include_root root)
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${ARGN})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
endfunction()

# Links the headers at the top of each given folder into root one by one, so that what a folder
# keeps in its internal/ subfolder does not resolve there.
function(korvanlet_include_headers root)
  foreach(folder ${ARGN})
    set(dir ${root}/${folder})
    if(IS_SYMLINK ${dir})
      file(REMOVE ${dir})
    endif()
    file(MAKE_DIRECTORY ${dir})
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    file(GLOB linked RELATIVE ${dir} ${dir}/*)
    foreach(header ${headers})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${dir}/${header} SYMBOLIC)
    endforeach()
    list(REMOVE_ITEM linked ${headers})
    foreach(stale ${linked})
      file(REMOVE ${dir}/${stale})
    endforeach()
  endforeach()
endfunction()

# One static library per layer folder. Sources are picked up by glob so that adding a module is
# adding its files; CONFIGURE_DEPENDS re-runs the glob on every build. The library compiles against
# an include root of its own layer and the layers below, so an include that points up does not
# compile. A layer's internal/ headers (the writable accessors of its state) are on its own root
# and on the roots of the layers named in KORVANLET_INTERNALS_<that layer>, on no other: what
# links the library gets a root of the public headers only. PUBLIC lists what its headers need,
# PRIVATE what only its sources use.
function(korvanlet_subsystem name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  get_filename_component(layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  list(FIND KORVANLET_LAYERS ${layer} index)
  if(index LESS 0)
    message(FATAL_ERROR "${layer} is not one of the layers ${KORVANLET_LAYERS}")
  endif()
  list(SUBLIST KORVANLET_LAYERS 0 ${index} below)
  set(root ${PROJECT_BINARY_DIR}/include/${layer})
  set(public ${PROJECT_BINARY_DIR}/include/public/${layer})
  foreach(folder ${below})
    if(layer IN_LIST KORVANLET_INTERNALS_${folder})
      korvanlet_include_root(${root} ${folder})
    else()
      korvanlet_include_headers(${root} ${folder})
    endif()
  endforeach()
  korvanlet_include_root(${root} ${layer})
  korvanlet_include_headers(${public} ${below} ${layer})

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/internal/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PRIVATE ${root} INTERFACE ${public})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  korvanlet_autogen_follows_sources(${name} "${sources}")
endfunction()

# AUTOMOC with Ninja re-runs only when a file it already knows changes, so a Q_OBJECT header that
# arrives through the glob would stay without its moc output. When the target's list of sources
# differs from the last configure, its autogen stamp is removed, which makes the next build run it.
function(korvanlet_autogen_follows_sources target sources)
  set(listfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources)
  set(previous "")
  if(EXISTS ${listfile})
    file(READ ${listfile} previous)
  endif()
  if(NOT previous STREQUAL "${sources}")
    file(WRITE ${listfile} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
