# Each subsystem folder builds its Qt-free files into a core library and the
# files under its qt/ subfolder into a UI library. Globs keep the folder lists
# out of the way of whoever adds a file.
function(pelorin_core_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE pelorin_common ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(${name} PUBLIC pelorin_common ${ARGN})
endfunction()

function(pelorin_ui_library name)
  if(NOT PELORIN_GUI)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.h ${CMAKE_CURRENT_SOURCE_DIR}/qt/*.qrc)
  set(qt Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::WebEngineWidgets)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE pelorin_common ${ARGN} ${qt})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC pelorin_common ${ARGN}
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::WebEngineWidgets)
endfunction()
