# Checks the manual page against the program: every example block (.EX to
# .EE) shows what the program prints, and the exit statuses it lists are
# those the program ends with.
#
#   cmake -DPROGRAM=path/to/cpcache -DFIGURES=path/to/cpcache_figures
#         -DPAGE=path/to/cpcache.1 -DREADME=README.md -P manual_page.cmake
#
# A block that starts with "$ cpcache | head -n N" must hold the first N
# lines of the output; any other block's lines must each be a line of it.
# Status 0 is that of a run whose output is written, status 1 that of one
# whose output goes to a full device, with one line on standard error. The
# README's example, an indented "$ cpcache | head -n N" and N lines, holds
# the first N lines too, and the figures the page and the README give about
# the output are its own. Their figures of the cache and its index are the
# program's, as cpcache_figures prints them.

cmake_minimum_required(VERSION 3.25)

# The text of a line of the page, its roff escapes replaced; an escape this
# script does not know fails the check rather than be compared as it is.
function(plain line result)
    string(REPLACE "\\(*k" "κ" line "${line}")
    string(REPLACE "\\-" "-" line "${line}")
    if(line MATCHES "\\\\")
        message(FATAL_ERROR "manual page: an escape this check does not know: ${line}")
    endif()
    set(${result} "${line}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${PROGRAM} OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the program exited with ${status}")
endif()
string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")

file(STRINGS ${PAGE} page ENCODING UTF-8)
set(in_block FALSE)
set(section "")
set(statuses "")
set(examples 0)
foreach(line IN LISTS page)
    if(line MATCHES "^[.]SH (.*)")
        set(section "${CMAKE_MATCH_1}")
    elseif(line STREQUAL ".EX")
        set(in_block TRUE)
        set(head "")
        set(at 0)
        math(EXPR examples "${examples} + 1")
    elseif(line STREQUAL ".EE")
        set(in_block FALSE)
        if(NOT head STREQUAL "" AND NOT at EQUAL head)
            message(FATAL_ERROR "manual page: an example shows ${at} lines of head -n ${head}")
        endif()
    elseif(in_block AND line MATCHES "^[$] cpcache [|] head -n ([0-9]+)$")
        set(head ${CMAKE_MATCH_1})
    elseif(in_block AND line MATCHES "^[$] ")
        message(FATAL_ERROR "manual page: an example runs a command this check does not know: ${line}")
    elseif(in_block)
        plain("${line}" text)
        if(NOT head STREQUAL "")
            list(GET lines ${at} expected)
            if(NOT text STREQUAL expected)
                message(FATAL_ERROR "manual page: example line ${at} is '${text}'; the program prints '${expected}'")
            endif()
            math(EXPR at "${at} + 1")
        elseif(NOT text IN_LIST lines)
            message(FATAL_ERROR "manual page: the program prints no line '${text}'")
        endif()
    elseif(section STREQUAL "EXIT STATUS" AND line MATCHES "^[.]B ([0-9]+)$")
        list(APPEND statuses ${CMAKE_MATCH_1})
    endif()
endforeach()
file(STRINGS ${README} readme ENCODING UTF-8)
set(head "")
foreach(line IN LISTS readme)
    if(NOT head STREQUAL "" AND at LESS head)
        list(GET lines ${at} expected)
        if(NOT line STREQUAL "    ${expected}")
            message(FATAL_ERROR "README: example line ${at} is '${line}'; the program prints '${expected}'")
        endif()
        math(EXPR at "${at} + 1")
    elseif(line MATCHES "^    [$] cpcache [|] head -n ([0-9]+)$")
        set(head ${CMAKE_MATCH_1})
        set(at 0)
    endif()
endforeach()
if(head STREQUAL "" OR at LESS head)
    message(FATAL_ERROR "README: no example of 'cpcache | head -n N' with its N lines")
endif()

# figure(FILE WHAT VALUE PATTERN...): every figure of FILE's text, its lines
# joined by one space, that a PATTERN finds is VALUE, and there is at least
# one. A pattern finds a number by its unit, wherever the sentence puts it:
# its group 1 is the number, and the text is searched with a blank before
# it. A figure given as "about N" is an estimate, and no pattern finds it.
function(figure file what value)
    file(READ ${file} text)
    string(REGEX REPLACE " *\n *" " " text " ${text}")
    string(REGEX REPLACE "about [0-9]+" "about" text "${text}")
    set(found 0)
    foreach(pattern IN LISTS ARGN)
        string(REGEX MATCHALL "${pattern}" figures "${text}")
        foreach(figure IN LISTS figures)
            string(REGEX REPLACE "${pattern}" "\\1" number "${figure}")
            if(NOT number EQUAL value)
                string(STRIP "${figure}" figure)
                message(FATAL_ERROR "${file} says '${figure}'; the ${what} is ${value}")
            endif()
            math(EXPR found "${found} + 1")
        endforeach()
    endforeach()
    if(found EQUAL 0)
        message(FATAL_ERROR "${file} gives no figure for the ${what}, ${value}")
    endif()
endfunction()
list(LENGTH lines line_count)
set(codepoint_lines ${lines})
list(FILTER codepoint_lines INCLUDE REGEX " -> [0-9]+$")
list(LENGTH codepoint_lines codepoints)

execute_process(COMMAND ${FIGURES} OUTPUT_VARIABLE figures RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${FIGURES} exited with ${status}")
elseif(NOT figures MATCHES
        "^cache_size ([0-9]+)\nwipe_every ([0-9]+)\nindex_slots ([0-9]+)\nindex_bytes ([0-9]+)\n$")
    message(FATAL_ERROR "${FIGURES} printed what this check does not know: ${figures}")
endif()
set(cache_size ${CMAKE_MATCH_1})
set(wipe_every ${CMAKE_MATCH_2})
set(index_slots ${CMAKE_MATCH_3})
set(index_bytes ${CMAKE_MATCH_4})
math(EXPR index_mib "${index_bytes} >> 20")
math(EXPR whole "${index_mib} << 20")
if(NOT whole EQUAL index_bytes)
    message(FATAL_ERROR "the index is ${index_bytes} bytes, not a whole number of MiB")
endif()
set(slots_log2 0)
set(power 1)
while(power LESS index_slots)
    math(EXPR power "${power} * 2")
    math(EXPR slots_log2 "${slots_log2} + 1")
endwhile()
if(NOT power EQUAL index_slots)
    message(FATAL_ERROR "the index has ${index_slots} slots, not a power of two")
endif()

# A number of slots or records written plainly is the cache's; one written
# as a power of two is the index's.
set(lines_unit "[^0-9.^]([0-9]+)[ -]lines?[^a-z]")
set(cache_unit "[^0-9.^]([0-9]+)[ -](slots?|records?)[^a-z]")
set(wipe_units "[^0-9.^]([0-9]+)th mark" "[^0-9.^]([0-9]+) bits[^a-z]")
set(mib_unit "[^0-9.^]([0-9]+) MiB")
foreach(file IN ITEMS ${PAGE} ${README})
    figure(${file} "trace's number of lines" ${line_count} "${lines_unit}")
    figure(${file} "cache's number of slots" ${cache_size} "${cache_unit}")
    figure(${file} "wipe period" ${wipe_every} ${wipe_units})
    figure(${file} "index's size in MiB" ${index_mib} "${mib_unit}")
endforeach()
figure(${PAGE} "text's number of codepoints" ${codepoints} "[^0-9.^]([0-9]+) codepoints")
figure(${README} "index's number of slots, as a power of two" ${slots_log2}
    "2\\^([0-9]+) slots")

if(examples EQUAL 0)
    message(FATAL_ERROR "manual page: no example")
endif()
if(NOT statuses STREQUAL "0;1")
    message(FATAL_ERROR "manual page: its exit statuses are '${statuses}', not 0 and 1")
endif()

execute_process(COMMAND ${PROGRAM} OUTPUT_FILE /dev/full ERROR_VARIABLE err RESULT_VARIABLE status)
string(REGEX MATCHALL "\n" ends "${err}")
list(LENGTH ends count)
if(NOT status EQUAL 1 OR NOT count EQUAL 1)
    message(FATAL_ERROR "with its output on a full device the program exited with ${status} "
        "and wrote ${count} lines on standard error: ${err}")
endif()
message(STATUS "manual page: ${examples} examples, the exit statuses ${statuses} and the figures hold")
