# Run by the build (cmake -DROOT=<source dir> -P tools/Layers.cmake): each
# layer includes only the layers below it (platform/, lib/, bbsdata/, then the
# listing; door/ on top). A header is where a use of a layer above begins, and
# an inline constant or function of one would not show at the link; so a
# source of lib/, bbsdata/ or listing/ that includes such a header stops it.
set(Above_lib "bbsdata;listing;door")
set(Above_bbsdata "listing;door")
set(Above_listing "door")

set(Broken "")
foreach(Layer lib bbsdata listing)
  list(JOIN Above_${Layer} "|" Above)
  file(GLOB Sources "${ROOT}/${Layer}/*")
  foreach(Source ${Sources})
    file(STRINGS "${Source}" Lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${Above})/")
    foreach(Line ${Lines})
      file(RELATIVE_PATH Name "${ROOT}" "${Source}")
      string(STRIP "${Line}" Line)
      string(APPEND Broken "\n  ${Name}: ${Line}")
    endforeach()
  endforeach()
endforeach()
if(Broken)
  message(FATAL_ERROR "A layer includes a header of a layer above it:${Broken}")
endif()
