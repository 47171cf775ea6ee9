# One static library per subsystem folder. Sources are picked up by glob so that adding a
# module is adding its files; CONFIGURE_DEPENDS re-runs the glob on every build.
function(korvanlet_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} ${scope} ${ARG_DEPENDS})
  if(sources)
    korvanlet_autogen_follows_sources(${name} "${sources}")
  endif()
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
