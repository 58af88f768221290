# Run in the copy that tests/build_checks/CMakeLists.txt builds, once it
# is built. Checks its compile commands, what its program is, what its
# tests are, what its install writes, and what it prints and installs when
# configured again; prints "copy_checks: every check holds" only when all
# of it holds, and otherwise says last what does not.
#
# Variables:
# - COPY: the copy's folder; CONFIG: its build type; CONFIG_DIR: the
#   program's folder in it, for a multi-configuration generator.
# - READELF; CTEST; COMPILER: the C++ compiler's CMake id; VALGRIND, where
#   found.
# - VERSION; LIBGRAPHEME: the stand-in's folder; SOURCE: the copy's source
#   folder; EXPECTED: the trace; WARNS: the flags that make each of its
#   compiles warn.

cmake_minimum_required(VERSION 3.25)

# fail(WHY [SHOWN]): prints SHOWN, what was found, and then WHY, and stops.
function(fail why)
    if(ARGC GREATER 1)
        message("${ARGV1}")
    endif()
    message(FATAL_ERROR "copy_checks: ${why}")
endfunction()

# run(OUT COMMAND...): runs the command, which must succeed; OUT gets its
# standard output.
function(run out)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        fail("${command} failed (${status})" "${output}${error}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

file(READ ${EXPECTED} trace)

# trace_of(PROGRAM): the program prints the whole trace and exits 0.
function(trace_of program)
    run(output ${program})
    if(NOT output STREQUAL trace)
        fail("${program} prints something else than the trace" "${output}")
    endif()
endfunction()

# install_copy(FILES...): installs the copy to /prefix under DESTDIR, in the
# copy's folder, where a file meant for any absolute path lands too, and
# checks that the install wrote the FILES there, and nothing else.
set(installed ${COPY}/installed/prefix)
function(install_copy)
    file(REMOVE_RECURSE ${COPY}/installed)
    set(ENV{DESTDIR} ${COPY}/installed)
    run(output ${CMAKE_COMMAND} --install ${COPY} --config ${CONFIG} --prefix /prefix)
    string(REGEX REPLACE "([][*?])" "[\\1]" glob "${COPY}/installed")
    file(GLOB_RECURSE files RELATIVE ${COPY}/installed "${glob}/*")
    list(TRANSFORM ARGN PREPEND prefix/)
    list(SORT ARGN)
    if(NOT files STREQUAL ARGN)
        fail("the install wrote '${files}', not '${ARGN}'")
    endif()
endfunction()

set(program ${COPY}/${CONFIG_DIR}cpcache)
# What configure and the test that stands for the unit tests print without
# GoogleTest.
set(gtest_line "cpcache: the unit tests need GoogleTest: install Debian's libgtest-dev, or configure with -DBUILD_TESTING=OFF")

# The compile commands, which clangd reads, are written; every compile of
# the project's code has the warning flags CI relies on, and the flags that
# made it warn, which did not stop the build; neither link-time optimization
# nor the fuzz targets come unless asked for.
file(STRINGS ${COPY}/compile_commands.json commands REGEX "\"command\":")
if(commands STREQUAL "")
    fail("no compile commands in compile_commands.json")
endif()
foreach(command IN LISTS commands)
    string(FIND "${command}" "${SOURCE}/fuzz/" at)
    if(NOT at EQUAL -1)
        fail("a plain configure builds the fuzz targets: ${command}")
    endif()
    foreach(flag IN ITEMS -Wall -Wextra -Wpedantic "${WARNS}")
        if(NOT command MATCHES " ${flag} ")
            fail("a compile command lacks ${flag}: ${command}")
        endif()
    endforeach()
    if(command MATCHES " -flto")
        fail("a plain configure optimizes at link time: ${command}")
    endif()
endforeach()

# A position-independent executable, though the compiler was told otherwise:
# the type in its ELF header is DYN. Only that word is matched, as binutils'
# readelf and llvm-readelf describe the type differently after it.
run(header ${READELF} -h ${program})
if(NOT header MATCHES "\n *Type: +([^\n]*)")
    fail("${READELF} -h shows no ELF type for the program" "${header}")
endif()
set(type "${CMAKE_MATCH_1}")
if(NOT type MATCHES "^DYN( |$)")
    fail("the program is not position-independent: its ELF type is ${type}")
endif()

# It needs the stand-in libgrapheme and none of the C++ runtime's libraries,
# and finds the library in the build tree through its rpath alone.
run(dynamic ${READELF} -d ${program})
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]*\\]" needed "${dynamic}")
string(REGEX REPLACE "\\(NEEDED\\)[^[]*\\[([^]]*)\\]" "\\1" needed "${needed}")
if(NOT "libgrapheme.so.2.0" IN_LIST needed)
    fail("the program does not need libgrapheme.so.2.0: it needs ${needed}")
endif()
foreach(library IN LISTS needed)
    if(library MATCHES "^(libstdc[+][+]|libc[+][+]|libm[.]so|libgcc_s)")
        fail("the program needs ${library}")
    endif()
endforeach()
trace_of(${program})

# The utility routines, which it does not call, are in the modules' library
# but not in it.
set(utility "Nowhere to store buffer size")
file(STRINGS ${COPY}/${CONFIG_DIR}libcpcache_core.a in_library REGEX "${utility}")
file(STRINGS ${program} in_program REGEX "${utility}")
if(in_library STREQUAL "" OR NOT in_program STREQUAL "")
    fail("the utility routines' message '${utility}' is in the program, or not in libcpcache_core.a")
endif()

# clang's debug information is DWARF 4, which valgrind 3.19 reads: every
# unit's header in .debug_info says version 4. A tool decodes the headers,
# from a compressed .debug_info too: READELF where it is binutils', or else
# llvm-dwarfdump (llvm-readelf 14 decodes no DWARF), that of READELF's LLVM
# first.
if(COMPILER MATCHES "Clang")
    run(readelf_version ${READELF} --version)
    if(readelf_version MATCHES "^GNU readelf")
        run(info ${READELF} --debug-dump=info --dwarf-depth=1 ${program})
        set(unit_version "\n +Version: +([0-9]+)\n")
    else()
        get_filename_component(readelf_name ${READELF} NAME)
        set(names llvm-dwarfdump)
        if(readelf_name MATCHES "^llvm-readelf(-[0-9.]+)$")
            list(PREPEND names llvm-dwarfdump${CMAKE_MATCH_1})
        endif()
        file(REAL_PATH ${READELF} readelf_target)
        get_filename_component(readelf_dir ${READELF} DIRECTORY)
        get_filename_component(target_dir ${readelf_target} DIRECTORY)
        find_program(DWARFDUMP NAMES ${names} HINTS ${target_dir} ${readelf_dir} NO_CACHE)
        if(NOT DWARFDUMP)
            fail("${READELF} is not binutils' readelf, and no llvm-dwarfdump is found")
        endif()
        run(info ${DWARFDUMP} --debug-info --recurse-depth=0 ${program})
        set(unit_version "Unit: [^\n]* version = (0x[0-9a-f]+)")
    endif()
    string(REGEX MATCHALL "${unit_version}" units "${info}")
    if(units STREQUAL "")
        fail("no unit of debug information in the program" "${info}")
    endif()
    set(versions "")
    foreach(unit IN LISTS units)
        string(REGEX REPLACE "${unit_version}" "\\1" version "${unit}")
        math(EXPR version "${version}")
        list(APPEND versions ${version})
    endforeach()
    list(REMOVE_DUPLICATES versions)
    if(NOT versions STREQUAL "4")
        list(JOIN versions ", " versions)
        fail("the program's debug information is not DWARF 4: its units are of version ${versions}")
    endif()
endif()

# A plain configure declares the test that says to install GoogleTest and
# the manual page's; none of the build's checks; the valgrind tests where
# valgrind is installed. The test without GoogleTest fails with its line.
run(listed ${CTEST} --test-dir ${COPY} -C ${CONFIG} -N)
if(NOT listed MATCHES ": googletest\n.*: manual_page\n")
    fail("a plain configure does not declare the tests googletest and manual_page" "${listed}")
endif()
run(listed ${CTEST} --test-dir ${COPY} -C ${CONFIG} -N -L "^build$")
if(NOT listed MATCHES "\nTotal Tests: 0\n")
    fail("a plain configure declares checks of the build" "${listed}")
endif()
set(valgrind_tests 0)
if(VALGRIND)
    set(valgrind_tests 2)
endif()
run(listed ${CTEST} --test-dir ${COPY} -C ${CONFIG} -N -L "^valgrind$")
if(NOT listed MATCHES "\nTotal Tests: ${valgrind_tests}\n")
    fail("a plain configure does not declare ${valgrind_tests} valgrind tests" "${listed}")
endif()
execute_process(COMMAND ${CTEST} --test-dir ${COPY} -C ${CONFIG} -R "^googletest$" --output-on-failure
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
string(FIND "${output}" "\n${gtest_line}\n" at)
if(status EQUAL 0 OR at EQUAL -1)
    fail("without GoogleTest, the test command does not fail with the line '${gtest_line}'" "${output}")
endif()

# The run target, which the README's first command builds, prints the trace,
# also in a build that CMake takes for a cross build, as this one.
run(output ${CMAKE_COMMAND} --build ${COPY} --config ${CONFIG} --target run)
string(FIND "${output}" "${trace}" at)
if(at EQUAL -1)
    fail("the run target does not print the trace" "${output}")
endif()

# The install puts the program and the manual page in the folders asked for,
# and nothing else; the installed program finds the library through its
# rpath, and the page has the version and the date of SOURCE_DATE_EPOCH in
# UTC, year, month and day.
install_copy(man/man1/cpcache.1 sbin/cpcache)
run(dynamic ${READELF} -d ${installed}/sbin/cpcache)
string(REGEX MATCH "\\((RUNPATH|RPATH)\\)[^[]*\\[([^\n]*)\\]\n" rpath "${dynamic}")
string(REPLACE ":" ";" rpath "${CMAKE_MATCH_2}")
if(NOT LIBGRAPHEME IN_LIST rpath)
    fail("the installed program's rpath is '${rpath}', without ${LIBGRAPHEME}")
endif()
trace_of(${installed}/sbin/cpcache)
file(STRINGS ${installed}/man/man1/cpcache.1 title LIMIT_COUNT 1)
set(expected ".TH CPCACHE 1 1970-01-02 \"cpcache ${VERSION}\" \"User Commands\"")
if(NOT title STREQUAL expected)
    fail("the manual page begins '${title}', not '${expected}'")
endif()

# Configured again with the install folders left to their defaults, it says
# what it leaves out, each in a line of its own, and installs the program
# to bin and the page to share/man/man1.
run(configured ${CMAKE_COMMAND} -U CMAKE_INSTALL_BINDIR -U CMAKE_INSTALL_MANDIR ${COPY})
foreach(line IN ITEMS "${gtest_line}"
        "cpcache: benchmarks left out: Google Benchmark not found (Debian's libbenchmark-dev)")
    string(FIND "${configured}" "\n-- ${line}\n" at)
    if(at EQUAL -1)
        fail("configure does not print the line '-- ${line}'")
    endif()
endforeach()
install_copy(bin/cpcache share/man/man1/cpcache.1)

message("copy_checks: every check holds")
