# promise: HACKING, "The tests and their labels": manual_page checks the figures against the program, "each figure found by its number and unit wherever its sentence puts it"
# Sentences of new wording, added to the README and the page, pass
# manual_page with the program's figures, and fail it with any one of them
# made wrong.
execute_process(COMMAND ${FIGURES} OUTPUT_VARIABLE figures)
if(NOT figures MATCHES "cache_size ([0-9]+)\nwipe_every ([0-9]+)\n.*index_bytes ([0-9]+)")
    say("cpcache_figures printed: ${figures}")
endif()
set(slots ${CMAKE_MATCH_1})
set(wipe ${CMAKE_MATCH_2})
math(EXPR mib "${CMAKE_MATCH_3} >> 20")
string(CONCAT sentence "In short, a ${slots}-slot cache that forgets on every ${wipe}th "
    "mark, with a\nsingle ${mib} MiB block for its index.\n")
file(READ ${SOURCE}/README.md readme)
file(READ ${BUILD}/cpcache.1 page)
file(WRITE ${folder}/reworded/README.md "${readme}\n${sentence}")
file(WRITE ${folder}/reworded/cpcache.1 "${page}.PP\n${sentence}")
# Each figure made wrong in its turn, in a README of its own.
set(wrongs "")
foreach(figure IN ITEMS "${slots}-slot" "${wipe}th" "${mib} MiB")
    string(MAKE_C_IDENTIFIER "${figure}" wrong)
    string(REPLACE "${figure}" "1${figure}" text "${sentence}")
    file(WRITE ${folder}/${wrong}/README.md "${readme}\n${text}")
    list(APPEND wrongs ${wrong})
endforeach()
foreach(texts IN ITEMS reworded ${wrongs})
    run(LINES "^-- manual page: " ${CMAKE_COMMAND} -DPROGRAM=${PROGRAM} -DFIGURES=${FIGURES}
        -DPAGE=${folder}/reworded/cpcache.1 -DREADME=${folder}/${texts}/README.md
        -P ${SOURCE}/tests/manual_page.cmake)
endforeach()
