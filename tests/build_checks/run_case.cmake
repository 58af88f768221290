# Runs one case of the build's checks and compares what it printed with the
# case's expected file:
#
#   cmake -DCASE=cases/NAME.cmake -DCONTEXT=context.cmake -P run_case.cmake
#
# A case is a CMake script that calls the steps below; NAME-expected.txt
# beside it holds the transcript they must make, line for line. A line of
# that file that starts with "~" is a regex the transcript's line must match
# as a whole (for what depends on the host); every other line is literal.
#
# The transcript, a step after another:
# - configure(ARG...): "== configure", then the project's own lines of the
#   configure (those starting "-- cpcache:"), each CMake error or warning
#   as "error: TEXT" or "warning: TEXT" with its text on one line, and
#   "exit N" where it fails. The case's folder is configured with this
#   build's generator and compilers, without the tests and the benchmarks,
#   and with ARGs; a second configure configures it again.
# - run([QUIET] [LINES REGEX] COMMAND...): "== run NAME", NAME the
#   command's file name, then the lines of its output, or only those that
#   match REGEX, or none with QUIET; "exit N" where it fails. CMake's errors
#   and warnings in the output are shown as a configure's, and the trace, as
#   a whole, as "<trace>". It runs in the case's folder.
# - say(LINE): LINE, for what a case finds out by itself.
# In each, the folders of the context are shown by their names (<folder>,
# <libgrapheme>, <static>, <copy>, <source>). A case's own files are in
# `folder`, which `folder_glob` gives escaped for file(GLOB).
#
# The case runs with no environment but PATH, HOME and TMPDIR, and with
# pkg-config searching only an empty folder: a case sets PKG_CONFIG_LIBDIR
# or PKG_CONFIG_PATH to name a stand-in.

cmake_minimum_required(VERSION 3.25)
include(${CONTEXT})
get_filename_component(name ${CASE} NAME_WLE)
set(folder ${CHECKS}/${name})
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
string(REGEX REPLACE "([][*?])" "[\\1]" folder_glob "${folder}")
set(ENV{PKG_CONFIG_LIBDIR} ${NO_LIBGRAPHEME})
unset(ENV{PKG_CONFIG_PATH})
file(READ ${TRACE} trace)

# say(LINE): adds LINE to the transcript, with the context's folders named.
function(say line)
    foreach(pair IN ITEMS "${folder}=<folder>" "${STATIC_LIBGRAPHEME}=<static>"
            "${LIBGRAPHEME}=<libgrapheme>" "${COPY}=<copy>" "${SOURCE}=<source>")
        string(REGEX MATCH "^(.*)=(<[a-z]+>)$" pair "${pair}")
        string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" line "${line}")
    endforeach()
    set_property(GLOBAL APPEND_STRING PROPERTY transcript "${line}\n")
endfunction()

# each_line(TEXT FUNCTION): calls FUNCTION with each line of TEXT. Lines are
# cut by hand, as a CMake list would split a line at a ';' and join lines
# within brackets.
function(each_line text fn)
    while(NOT text STREQUAL "")
        string(FIND "${text}" "\n" at)
        if(at EQUAL -1)
            set(line "${text}")
            set(text "")
        else()
            string(SUBSTRING "${text}" 0 ${at} line)
            math(EXPR at "${at} + 1")
            string(SUBSTRING "${text}" ${at} -1 text)
        endif()
        cmake_language(CALL ${fn} "${line}")
    endwhile()
endfunction()

# A CMake message is a header line, "CMake Error at FILE:LINE (message):",
# "CMake Deprecation Warning in FILE:" or "CMake Warning: ...", and its
# text, indented, up to the next line that is neither indented nor empty.
# Other lines are shown where they match run_lines.
set_property(GLOBAL PROPERTY message "")
function(flush_message)
    get_property(message GLOBAL PROPERTY message)
    if(NOT message STREQUAL "")
        string(REGEX REPLACE "  +" " " message "${message}")
        string(STRIP "${message}" message)
        say("${message}")
        set_property(GLOBAL PROPERTY message "")
    endif()
endfunction()
function(cmake_line line)
    get_property(message GLOBAL PROPERTY message)
    if(NOT message STREQUAL "" AND line MATCHES "^(  +(.*)| *)$")
        set_property(GLOBAL APPEND_STRING PROPERTY message " ${CMAKE_MATCH_2}")
        return()
    endif()
    flush_message()
    if(line MATCHES "^CMake ([A-Za-z]+ )?(Error|Warning)( [(]dev[)])?( (at|in) .+)?:(.*)$")
        string(TOLOWER "${CMAKE_MATCH_2}" kind)
        set_property(GLOBAL PROPERTY message "${kind}:${CMAKE_MATCH_6}")
    elseif(line MATCHES "${run_lines}")
        say("${line}")
    endif()
endfunction()

function(configure)
    set(make_program "")
    if(MAKE_PROGRAM)
        set(make_program -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -G ${GENERATOR} ${make_program}
        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -S ${SOURCE}
        -B ${folder} -DBUILD_TESTING=OFF -DCPCACHE_BENCHMARKS=OFF ${ARGN}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    message("${output}")
    say("== configure")
    set(run_lines "^-- cpcache: ")
    each_line("${output}" cmake_line)
    flush_message()
    if(NOT status EQUAL 0)
        say("exit ${status}")
    endif()
endfunction()

function(run)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "QUIET" "LINES" "")
    if(NOT ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${name}: run() is given no command")
    endif()
    execute_process(COMMAND ${ARG_UNPARSED_ARGUMENTS} WORKING_DIRECTORY ${folder}
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    message("${output}")
    list(GET ARG_UNPARSED_ARGUMENTS 0 command)
    get_filename_component(command "${command}" NAME)
    say("== run ${command}")
    if(NOT ARG_QUIET)
        set(run_lines "^")
        if(DEFINED ARG_LINES)
            set(run_lines "${ARG_LINES}")
        endif()
        string(REPLACE "${trace}" "<trace>\n" output "${output}")
        each_line("${output}" cmake_line)
        flush_message()
    endif()
    if(NOT status EQUAL 0)
        say("exit ${status}")
    endif()
endfunction()

file(STRINGS ${CASE} promise REGEX "^# promise: ")
string(REPLACE "\\;" ";" promise "${promise}")
message("${name}: ${promise}")
# The promise names its document and quotes it: each quoted text must stand
# in that document, its lines joined.
if(NOT promise MATCHES "^# promise: (README|HACKING|manual page), \"")
    message(FATAL_ERROR "${name}: its first line is not '# promise: DOC, \"...' (README, "
        "HACKING or manual page)")
endif()
set(document ${SOURCE}/doc/cpcache.1.in)
if(CMAKE_MATCH_1 STREQUAL "README")
    set(document ${SOURCE}/README.md)
elseif(CMAKE_MATCH_1 STREQUAL "HACKING")
    set(document ${SOURCE}/doc/HACKING.md)
endif()
file(READ ${document} text)
string(REGEX REPLACE "[ \n]+" " " text "${text}")
# A ';' in a quote would split the list of quotes.
string(REPLACE ";" "<semicolon>" quotes "${promise}")
string(REGEX MATCHALL "\"[^\"]+\"" quotes "${quotes}")
foreach(quote IN LISTS quotes)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" quote "${quote}")
    string(REPLACE "<semicolon>" ";" quote "${quote}")
    string(FIND "${text}" "${quote}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${name}: ${document} does not say \"${quote}\"")
    endif()
endforeach()
# In a scope of its own, so that the case's variables change none of these.
function(run_case)
    include(${CASE})
endfunction()
run_case()

get_property(transcript GLOBAL PROPERTY transcript)
get_filename_component(dir ${CASE} DIRECTORY)
file(READ ${dir}/${name}-expected.txt expected)
# The expected file as one regex: its literal lines escaped, its patterns
# as they are.
function(expected_line line)
    if(line MATCHES "^~(.*)$")
        set(line "${CMAKE_MATCH_1}")
    else()
        string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" line "${line}")
    endif()
    set_property(GLOBAL APPEND_STRING PROPERTY regex "${line}\n")
endfunction()
set_property(GLOBAL PROPERTY regex "")
each_line("${expected}" expected_line)
get_property(regex GLOBAL PROPERTY regex)
if(NOT transcript MATCHES "^${regex}$")
    message("${name}: the transcript is\n${transcript}\n${name}: ${name}-expected.txt says\n${expected}")
    message(FATAL_ERROR "${name}: the transcript is not as ${dir}/${name}-expected.txt says")
endif()
message("${name}: the transcript is as expected")
