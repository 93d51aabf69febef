# The VGA glyph table (kVgaGlyphs) that the window and the page draw with:
# made at build time from console-setup's VGA console font by a host tool,
# so the programs need no font file when they run. A cross build (the web
# page) builds the tool for the machine it builds on, as a project of its
# own (cmake/glyph_tool).
include(ExternalProject)

# The console font, looked for on the building machine itself (also in a
# cross build, whose own prefixes hold no fonts).
set(vornellumbrik_console_font_dirs)
foreach(prefix IN LISTS CMAKE_SYSTEM_PREFIX_PATH ITEMS /usr /usr/local)
  list(APPEND vornellumbrik_console_font_dirs ${prefix}/share/consolefonts)
endforeach()
find_file(VORNELLUMBRIK_VGA_FONT FullCyrSlav-VGA16.psf.gz PATHS ${vornellumbrik_console_font_dirs}
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "The PSF console font the glyphs of the window and the page are taken from")
if(NOT VORNELLUMBRIK_VGA_FONT)
  message(FATAL_ERROR "The glyphs come from console-setup's font "
    "FullCyrSlav-VGA16.psf.gz (Debian: console-setup-linux), not found in share/consolefonts "
    "under the system's prefixes; install it or set VORNELLUMBRIK_VGA_FONT to its path.")
endif()

# Makes `output` (a C++ source defining kVgaGlyphs) from the font.
function(vornellumbrik_glyph_table output)
  if(CMAKE_CROSSCOMPILING)
    set(tool_dir ${CMAKE_BINARY_DIR}/glyph_tool)
    # Built every time (its own build is incremental), so that a change of
    # the tool's sources reaches the table.
    ExternalProject_Add(glyph_tool
      SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/glyph_tool
      BINARY_DIR ${tool_dir}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DVORNELLUMBRIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}/src
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${tool_dir}/make_glyph_table
      BUILD_ALWAYS ON)
    set(tool ${tool_dir}/make_glyph_table)
    # The project's target orders the builds; the tool's file makes a new
    # tool make the table again.
    set(tool_target glyph_tool ${tool})
  else()
    add_executable(make_glyph_table ${PROJECT_SOURCE_DIR}/src/platform/pc/vga/tools/make_glyph_table.cpp
      ${PROJECT_SOURCE_DIR}/src/platform/pc/vga/tools/psf_font.cpp)
    target_include_directories(make_glyph_table PRIVATE ${PROJECT_SOURCE_DIR}/src)
    find_package(ZLIB REQUIRED)
    target_link_libraries(make_glyph_table PRIVATE vl_charset ZLIB::ZLIB vl_warnings)
    set(tool $<TARGET_FILE:make_glyph_table>)
    set(tool_target make_glyph_table)
  endif()
  get_filename_component(output_dir ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${output_dir})
  add_custom_command(OUTPUT ${output}
    COMMAND ${tool} ${VORNELLUMBRIK_VGA_FONT} ${output}
    DEPENDS ${tool_target} ${VORNELLUMBRIK_VGA_FONT}
    COMMENT "Making the VGA glyph table from the console font"
    VERBATIM)
endfunction()
