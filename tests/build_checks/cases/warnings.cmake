# promise: HACKING, "What CI runs and why": "Every compile of the project warns (`-Wall -Wextra -Wpedantic`)", "though a warning never stops a user's build"
# This build's own compiles, the tests' and the benchmarks' among them where
# it builds them: each warns (-Wall -Wextra -Wpedantic, which CI's builds
# fail on) and none turns every warning into an error. How many there are
# depends on what the host has, so the count is a pattern.
file(STRINGS ${BUILD}/compile_commands.json commands REGEX "\"command\": ")
set(count 0)
foreach(command IN LISTS commands)
    math(EXPR count "${count} + 1")
    if(NOT command MATCHES " -Wall .*-Wextra .*-Wpedantic ")
        say("no -Wall -Wextra -Wpedantic: ${command}")
    endif()
    if(command MATCHES " (-Werror|-pedantic-errors) ")
        say("a warning stops it: ${command}")
    endif()
endforeach()
say("${count} compiles")
