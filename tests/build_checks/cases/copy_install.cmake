# promise: README, "Installing": it installs the program and "the manual page `share/man/man1/cpcache.1`, which carries the project's version and the date, in UTC, it was configured (or that of `SOURCE_DATE_EPOCH`)"; "`CMAKE_INSTALL_BINDIR`" changes the program's folder; and "a libgrapheme outside the system's library path is found by the installed program where it was linked"
# needs: copy
# Installed to /prefix under DESTDIR, in this case's folder, where a file
# meant for any other absolute path lands too: the files it wrote, what the
# installed program prints, and the page's title line.
set(ENV{DESTDIR} ${folder}/installed)
run(QUIET ${CMAKE_COMMAND} --install ${COPY} --config Release --prefix /prefix)
file(GLOB_RECURSE files RELATIVE ${folder}/installed "${folder_glob}/installed/*")
list(SORT files)
foreach(file IN LISTS files)
    say("${file}")
endforeach()
run(${folder}/installed/prefix/sbin/cpcache)
file(STRINGS ${folder}/installed/prefix/share/man/man1/cpcache.1 title LIMIT_COUNT 1)
string(REPLACE "\"cpcache ${VERSION}\"" "\"cpcache <version>\"" title "${title}")
say("${title}")
