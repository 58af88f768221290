# Makes LINK a symbolic link to TARGET, replacing any link already there.
#
#   cmake -DTARGET=path -DLINK=path -P link.cmake

cmake_minimum_required(VERSION 3.25)
file(CREATE_LINK ${TARGET} ${LINK} SYMBOLIC)
