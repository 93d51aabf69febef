# The web build's programs, from the same sources:
# - vornellumbrik.html, the page: one file holding everything (the module
#   with its WebAssembly inside), which opens from disk, from any static
#   server and offline;
# - vornellumbrik-web/, the page for servers: index.html, vornellumbrik.js
#   and vornellumbrik.wasm, which the browser compiles as it downloads it
#   and keeps in its cache apart from the page;
# - vornellumbrik-node.js, the batch runner: the one file's module
#   (vornellumbrik.js) under Node.js, with standard input and output
#   redirected.
set(web_page_dir ${PROJECT_SOURCE_DIR}/src/platform/web/page)
set(web_node_dir ${PROJECT_SOURCE_DIR}/src/platform/web/node)

# What both modules are: the program's waits give the host's thread back
# (Asyncify): the sleep is the only import that may suspend it.
set(web_module_options
  -sMODULARIZE=1 -sEXPORT_NAME=createVornellumbrik
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0
  # Small to start with: the program needs well under a megabyte, and a
  # batch runner may hold many runs at once.
  -sTOTAL_STACK=1048576 -sINITIAL_MEMORY=4194304
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_vl_key,_vl_type,_vl_break,_vl_tone_pump,_vl_terminate
  -sEXPORTED_RUNTIME_METHODS=ccall)

# The one file's module, for both hosts, its WebAssembly inside (a page
# opened from disk may fetch nothing).
target_link_options(vornellumbrik PRIVATE ${web_module_options}
  -sSINGLE_FILE=1 -sENVIRONMENT=web,node
  # Node.js's handlers for uncaught errors are the runner's, not one more
  # for every run.
  -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0)

# The folder's module: the same program, its WebAssembly in a file of its
# own beside it, for the browser only.
set(web_folder ${CMAKE_CURRENT_BINARY_DIR}/vornellumbrik-web)
add_executable(vornellumbrik-web app/main.cpp app/machine_web.cpp)
target_link_libraries(vornellumbrik-web PRIVATE vl_options vl_dialogue vl_platform_web
  vl_warnings)
target_link_options(vornellumbrik-web PRIVATE ${web_module_options}
  -sSINGLE_FILE=0 -sENVIRONMENT=web)
set_target_properties(vornellumbrik-web PROPERTIES OUTPUT_NAME vornellumbrik
  RUNTIME_OUTPUT_DIRECTORY ${web_folder})

set(web_page ${CMAKE_CURRENT_BINARY_DIR}/vornellumbrik.html)
set(web_page_parts ${web_page_dir}/page.html ${web_page_dir}/page.css ${web_page_dir}/page.js
  ${web_page_dir}/key_codes.js ${web_page_dir}/tone_worklet.js)
add_custom_command(OUTPUT ${web_page}
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${web_page_dir} -DMODULE=$<TARGET_FILE:vornellumbrik>
    -DOUTPUT=${web_page} -P ${PROJECT_SOURCE_DIR}/cmake/make_web_page.cmake
  DEPENDS vornellumbrik ${web_page_parts} ${PROJECT_SOURCE_DIR}/cmake/make_web_page.cmake
  COMMENT "Putting the page together: vornellumbrik.html"
  VERBATIM)
set(web_runner ${CMAKE_CURRENT_BINARY_DIR}/vornellumbrik-node.js)
add_custom_command(OUTPUT ${web_runner}
  COMMAND ${CMAKE_COMMAND} -E copy ${web_node_dir}/vornellumbrik-node.js ${web_runner}
  DEPENDS ${web_node_dir}/vornellumbrik-node.js
  VERBATIM)
set(web_folder_page ${web_folder}/index.html)
add_custom_command(OUTPUT ${web_folder_page}
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${web_page_dir} -DMODULE_FILE=vornellumbrik.js
    -DOUTPUT=${web_folder_page} -P ${PROJECT_SOURCE_DIR}/cmake/make_web_page.cmake
  DEPENDS vornellumbrik-web ${web_page_parts} ${PROJECT_SOURCE_DIR}/cmake/make_web_page.cmake
  COMMENT "Putting the page for servers together: vornellumbrik-web/index.html"
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${web_page} ${web_folder_page} ${web_runner})
