# promise: HACKING, "The tests and their labels": manual_page checks the figures against the program, "each figure found by its number and unit wherever its sentence puts it"
# Sentences reworded around the same figures pass manual_page; a figure
# made wrong in a reworded sentence fails it.
file(READ ${SOURCE}/README.md readme)
file(READ ${BUILD}/cpcache.1 page)
string(REGEX REPLACE "holds ([0-9]+) records" "keeps \\1 records" readme "${readme}")
string(REGEX REPLACE "one block of ([0-9]+) MiB" "a single \\1 MiB block" readme "${readme}")
string(REGEX REPLACE "in a cache of ([0-9]+) slots" "in a cache with \\1 slots" page "${page}")
string(REGEX REPLACE "wiped on\nevery ([0-9]+)th mark" "wiped at\nevery \\1th mark" page "${page}")
file(WRITE ${folder}/reworded/README.md "${readme}")
file(WRITE ${folder}/reworded/cpcache.1 "${page}")
string(REGEX REPLACE "keeps ([0-9]+) records" "keeps 1\\1 records" readme "${readme}")
file(WRITE ${folder}/wrong/README.md "${readme}")
foreach(texts IN ITEMS reworded wrong)
    run(CMAKE LINES "^-- manual page: " ${CMAKE_COMMAND} -DPROGRAM=${PROGRAM} -DFIGURES=${FIGURES}
        -DPAGE=${folder}/reworded/cpcache.1 -DREADME=${folder}/${texts}/README.md
        -P ${SOURCE}/tests/manual_page.cmake)
endforeach()
