# The web build: WebAssembly through Debian's Emscripten (emcc on PATH), whose
# own toolchain file this one takes on. The programs are JavaScript and
# WebAssembly, run by Node.js (the tests) or a browser (the page).
find_program(VORNELLUMBRIK_EMCC emcc REQUIRED)
# emcc is a link to Emscripten's wrapper, in the folder that holds the rest.
get_filename_component(vornellumbrik_emcc_real ${VORNELLUMBRIK_EMCC} REALPATH)
get_filename_component(VORNELLUMBRIK_EMSCRIPTEN_ROOT ${vornellumbrik_emcc_real} DIRECTORY)
include(${VORNELLUMBRIK_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript optimizer, run at the link, needs Debian's Node.js
# modules (acorn, ...): a Node.js that is not Debian's finds them only
# through NODE_PATH.
set(VORNELLUMBRIK_NODE_MODULES /usr/share/nodejs CACHE PATH
  "Where emcc's JavaScript optimizer finds the Node.js modules it needs")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${VORNELLUMBRIK_NODE_MODULES})

# The program stops by throwing (ProgramStop): C++ exceptions on, everywhere
# (Emscripten leaves them off unless told). Every program holds its
# WebAssembly (Node.js would fetch a file beside it as a URL) and may grow
# its memory.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1")
