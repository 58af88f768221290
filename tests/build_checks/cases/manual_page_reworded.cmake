# promise: HACKING, "The tests and their labels": manual_page checks the figures against the program, "each figure found by its number and unit wherever its sentence puts it"
# Sentences reworded around the same figures pass manual_page; a figure
# made wrong in a reworded sentence fails it.
# reword(VAR FROM TO): replaces FROM, a regex, by TO in VAR, which must
# change.
function(reword var from to)
    string(REGEX REPLACE "${from}" "${to}" text "${${var}}")
    if(text STREQUAL "${${var}}")
        say("no '${from}' to reword")
    endif()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()
file(READ ${SOURCE}/README.md readme)
file(READ ${BUILD}/cpcache.1 page)
reword(readme "holds ([0-9]+) records" "keeps \\1 records")
reword(readme "one block of ([0-9]+) MiB" "a single \\1 MiB block")
reword(page "in a cache of ([0-9]+) slots" "in a \\1-slot cache")
reword(page "wiped on\nevery ([0-9]+)th mark" "wiped at\nevery \\1th mark")
file(WRITE ${folder}/reworded/README.md "${readme}")
file(WRITE ${folder}/reworded/cpcache.1 "${page}")
reword(readme "keeps ([0-9]+) records" "keeps 1\\1 records")
file(WRITE ${folder}/wrong/README.md "${readme}")
foreach(texts IN ITEMS reworded wrong)
    run(CMAKE LINES "^-- manual page: " ${CMAKE_COMMAND} -DPROGRAM=${PROGRAM} -DFIGURES=${FIGURES}
        -DPAGE=${folder}/reworded/cpcache.1 -DREADME=${folder}/${texts}/README.md
        -P ${SOURCE}/tests/manual_page.cmake)
endforeach()
