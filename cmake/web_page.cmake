# The web build's programs, from the vornellumbrik target (vornellumbrik.js,
# the module with its WebAssembly inside):
# - vornellumbrik.html, the page: one file holding everything, which opens
#   from disk, from any static server and offline;
# - vornellumbrik-node.js, the batch runner: the same module under Node.js,
#   with standard input and output redirected.
set(web_page_dir ${PROJECT_SOURCE_DIR}/src/platform/web/page)
set(web_node_dir ${PROJECT_SOURCE_DIR}/src/platform/web/node)

# One module for both hosts, its WebAssembly inside (a page opened from disk
# may fetch nothing). The program's waits give the host's thread back
# (Asyncify): the sleep is the only import that may suspend it.
target_link_options(vornellumbrik PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createVornellumbrik
  -sSINGLE_FILE=1 -sENVIRONMENT=web,node
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0
  # Small to start with: the program needs well under a megabyte, and a
  # batch runner may hold many runs at once.
  -sTOTAL_STACK=1048576 -sINITIAL_MEMORY=4194304
  # Node.js's handlers for uncaught errors are the runner's, not one more
  # for every run.
  -sNODEJS_CATCH_EXIT=0 -sNODEJS_CATCH_REJECTION=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_vl_key,_vl_type,_vl_break,_vl_tone_pump,_vl_terminate
  -sEXPORTED_RUNTIME_METHODS=ccall)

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
add_custom_target(web_page ALL DEPENDS ${web_page} ${web_runner})
