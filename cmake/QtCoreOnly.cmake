# Qt Core without Qt's root include folder. That folder holds the headers of every Qt module, so
# through it <QtWidgets/QWidget> would compile in any layer that links Qt Core. The layers below
# the windows link korvanlet_qtcore instead: Qt Core's own headers, reached by bare name and as
# <QtCore/...> through a root of its own, with Qt Core's definitions and options and its library.
get_target_property(qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
list(FILTER qt_core_includes INCLUDE REGEX "/QtCore$")
get_target_property(qt_platform_includes Qt6::Platform INTERFACE_INCLUDE_DIRECTORIES)
list(FILTER qt_platform_includes INCLUDE REGEX "/mkspecs/")
set(qt_core_root ${PROJECT_BINARY_DIR}/include/qtcore)
file(MAKE_DIRECTORY ${qt_core_root})
file(CREATE_LINK ${qt_core_includes} ${qt_core_root}/QtCore SYMBOLIC)

add_library(korvanlet_qtcore INTERFACE)
target_include_directories(korvanlet_qtcore SYSTEM INTERFACE ${qt_core_includes} ${qt_core_root}
                           ${qt_platform_includes})
target_compile_definitions(korvanlet_qtcore INTERFACE $<TARGET_PROPERTY:Qt6::Core,INTERFACE_COMPILE_DEFINITIONS>)
target_compile_options(korvanlet_qtcore INTERFACE $<TARGET_PROPERTY:Qt6::Core,INTERFACE_COMPILE_OPTIONS>)
target_compile_features(korvanlet_qtcore INTERFACE cxx_std_17)
target_link_libraries(korvanlet_qtcore INTERFACE $<LINK_ONLY:Qt6::Core>)
