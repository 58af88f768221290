# Checks the manual page against the program: every example block (.EX to
# .EE) shows what the program prints, and the exit statuses it lists are
# those the program ends with.
#
#   cmake -DPROGRAM=path/to/cpcache -DPAGE=path/to/cpcache.1 -DREADME=README.md -P manual_page.cmake
#
# A block that starts with "$ cpcache | head -n N" must hold the first N
# lines of the output; any other block's lines must each be a line of it.
# Status 0 is that of a run whose output is written, status 1 that of one
# whose output goes to a full device, with one line on standard error. The
# README's example, an indented "$ cpcache | head -n N" and N lines, holds
# the first N lines too, and the figures the page and the README give about
# the output are its own.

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

# figure(FILE PATTERN VALUE): FILE's text, its lines joined, has the
# pattern, whose number is VALUE.
function(figure file pattern value)
    file(READ ${file} text)
    string(REPLACE "\n" " " text "${text}")
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "${file} does not say '${pattern}'")
    elseif(NOT CMAKE_MATCH_1 EQUAL value)
        message(FATAL_ERROR "${file} says '${CMAKE_MATCH_0}'; the figure is ${value}")
    endif()
endfunction()
list(LENGTH lines line_count)
set(codepoint_lines ${lines})
list(FILTER codepoint_lines INCLUDE REGEX " -> [0-9]+$")
list(LENGTH codepoint_lines codepoints)
figure(${PAGE} "has ([0-9]+) lines" ${line_count})
figure(${PAGE} "each of the ([0-9]+) codepoints" ${codepoints})
figure(${README} "a ([0-9]+)-line trace" ${line_count})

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
message(STATUS "manual page: ${examples} examples and the exit statuses ${statuses} hold")
