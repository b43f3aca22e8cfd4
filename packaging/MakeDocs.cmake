# cmake -P: the changelog and manual pages, compressed without time stamps as Debian wants them.

file(STRINGS ${SOURCE}/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^velmora \\(${VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${top}\": give version ${VERSION} an entry")
endif()

function(compress from to)
  execute_process(COMMAND ${GZIP} -9n INPUT_FILE ${from} OUTPUT_FILE ${to} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${from}: ${rc}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${OUT})
compress(${SOURCE}/changelog ${OUT}/changelog.gz)
if(NOT HELP2MAN)
  return()
endif()

# Run by name from the build's bin folder so the usage lines say "velmora", not a build path;
# the window program answers --help without a screen.
set(pages
    "velmora|live photo mosaic for events"
    "velmora-cli|headless commands of the Velmora live photo mosaic")
foreach(page IN LISTS pages)
  string(REPLACE "|" ";" page "${page}")
  list(GET page 0 program)
  list(GET page 1 summary)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "PATH=${BIN}:$ENV{PATH}" QT_QPA_PLATFORM=offscreen
            ${HELP2MAN} --no-info --version-string=${VERSION} --name=${summary}
            --section=1 --output=${OUT}/${program}.1 ${program}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man ${program}: ${rc}")
  endif()
  compress(${OUT}/${program}.1 ${OUT}/${program}.1.gz)
endforeach()
