# The browser build, included by the top-level CMakeLists.txt under emcmake:
# the web host and the site folder build-web/site/ with index.html, the
# program's .js and its .wasm.
set(TROPF_SITE_DIR "${CMAKE_BINARY_DIR}/site")

add_library(tropf_webhost STATIC src/screen/web/web_host.cpp)
target_link_libraries(tropf_webhost PUBLIC tropf_screen tropf_browser_keys tropf_scale PRIVATE tropf_warnings)

# Exceptions end the program (ProgramExit) and stop it (the stop report), also
# from within the waits, which sleep through Asyncify.
foreach(target tropf_screen tropf_scale tropf_program tropf_browser_keys tropf_webhost)
  target_compile_options(${target} PRIVATE -fexceptions)
endforeach()

add_executable(tropfmeister src/app/web_main.cpp src/screen/sdl/options.cpp)
target_compile_options(tropfmeister PRIVATE -fexceptions)
target_link_libraries(tropfmeister PRIVATE tropf_program tropf_webhost tropf_warnings)
set_target_properties(tropfmeister PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${TROPF_SITE_DIR}")
# emcc's JS optimizer needs Debian's acorn module, which a node from
# elsewhere on PATH does not find by itself.
set(TROPF_NODE_PATH "/usr/share/nodejs" CACHE PATH "Where the node modules of Debian's emscripten (acorn) are")
set_target_properties(tropfmeister PROPERTIES CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${TROPF_NODE_PATH}")
set(TROPF_WEB_EXPORTS
  _main _tropf_key_down _tropf_key_up _tropf_focus_lost _tropf_press _tropf_type _tropf_toggle_pause _tropf_redraw
  _tropf_screenshot _tropf_frame_width _tropf_frame_height _tropf_place _tropf_machine_ms _tropf_take_keys _malloc _free)
list(JOIN TROPF_WEB_EXPORTS "," TROPF_WEB_EXPORT_LIST)
target_link_options(tropfmeister PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_IMPORTS=[TropfSleep] -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sFILESYSTEM=0 -sINITIAL_MEMORY=33554432 -sALLOW_MEMORY_GROWTH=0
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=[${TROPF_WEB_EXPORT_LIST}]"
  "-sEXPORTED_RUNTIME_METHODS=[UTF8ToString,stringToUTF8,lengthBytesUTF8]"
  "--pre-js=${CMAKE_SOURCE_DIR}/src/screen/web/page.js")
set_property(TARGET tropfmeister APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/src/screen/web/page.js")

add_custom_command(
  OUTPUT "${TROPF_SITE_DIR}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/src/screen/web/index.html" "${TROPF_SITE_DIR}/index.html"
  DEPENDS "${CMAKE_SOURCE_DIR}/src/screen/web/index.html"
  COMMENT "The site's page"
  VERBATIM)
add_custom_target(tropf_site ALL DEPENDS "${TROPF_SITE_DIR}/index.html" tropfmeister)
