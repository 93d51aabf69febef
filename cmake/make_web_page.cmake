# Puts the page together (cmake -P): the page's HTML with its style sheet,
# its scripts and the tone worklet's source inlined, and the module: inlined
# too (MODULE, its path), so that the one file needs nothing beside it, or
# loaded from the file named MODULE_FILE beside the page.
#   cmake -DPAGE_DIR=... -DMODULE=vornellumbrik.js -DOUTPUT=vornellumbrik.html -P make_web_page.cmake
#   cmake -DPAGE_DIR=... -DMODULE_FILE=vornellumbrik.js -DOUTPUT=index.html -P make_web_page.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${PAGE_DIR}/page.html page)
file(READ ${PAGE_DIR}/page.css style)
file(READ ${PAGE_DIR}/key_codes.js key_codes)
file(READ ${PAGE_DIR}/page.js script)
file(READ ${PAGE_DIR}/tone_worklet.js worklet)
if(DEFINED MODULE_FILE)
  set(module "")
else()
  file(READ ${MODULE} module)
endif()
# The worklet's source goes in as a JavaScript string (the page makes a
# module of it for the audio thread): JSON's rules for a string suffice.
string(REPLACE "\\" "\\\\" worklet_escaped "${worklet}")
string(REPLACE "\"" "\\\"" worklet_escaped "${worklet_escaped}")
string(REPLACE "\n" "\\n" worklet_escaped "${worklet_escaped}")
string(REPLACE "</" "<\\/" worklet_escaped "${worklet_escaped}")
# No script may hold the text that would end its element early.
foreach(part module key_codes script)
  string(REPLACE "</script" "<\\/script" ${part} "${${part}}")
endforeach()
string(REPLACE "/*@STYLE@*/" "${style}" page "${page}")
string(REPLACE "/*@KEY_CODES@*/" "${key_codes}" page "${page}")
if(DEFINED MODULE_FILE)
  string(REPLACE "<script>/*@MODULE@*/</script>" "<script src=\"${MODULE_FILE}\"></script>" page
    "${page}")
else()
  string(REPLACE "/*@MODULE@*/" "${module}" page "${page}")
endif()
string(REPLACE "/*@PAGE@*/" "${script}" page "${page}")
string(REPLACE "\"@WORKLET@\"" "\"${worklet_escaped}\"" page "${page}")
file(WRITE ${OUTPUT} "${page}")
