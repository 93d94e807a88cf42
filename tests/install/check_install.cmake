# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and runs the installed engine from an empty directory: the
# program, the default personality, the manual page, the documents and xboard's plugin file must be where
# the install rules put them, and the engine must find its installed personality unless the working
# directory has one. The folders are the build's own (BINDIR and the rest, relative to the prefix).
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> -DSCRATCH=<empty scratch directory> -DBINDIR=... -DDATADIR=...
#         -DVYR_DATADIR=... -DMANDIR=... -DDOCDIR=... -P check_install.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(program ${prefix}/${BINDIR}/vyr)
set(manual ${prefix}/${MANDIR}/man6/vyr.6.gz)
set(plugin ${prefix}/${DATADIR}/games/plugins/xboard/vyr.eng)
foreach(path ${program} ${prefix}/${VYR_DATADIR}/default.ini ${manual} ${plugin}
        ${prefix}/${DOCDIR}/copyright ${prefix}/${DOCDIR}/changelog.gz)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# xboard reads the plugin file's second line as the command that starts the engine: the program by the
# absolute path it was installed at (here the scratch prefix), then the protocol.
file(STRINGS ${plugin} lines)
list(LENGTH lines count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "unexpected plugin file: ${lines}")
endif()
# The first line is xboard's format header, as the source template writes it.
file(STRINGS ${SOURCE_DIR}/packaging/vyr.eng.in template)
list(GET template 0 expected_header)
list(GET lines 0 header)
list(GET lines 1 command)
list(GET lines 2 variants)
if(NOT header MATCHES "^plugin " OR NOT header STREQUAL expected_header OR NOT command STREQUAL "${program} xboard"
   OR NOT variants STREQUAL "chess")
  message(FATAL_ERROR "the plugin file reads '${lines}', not the program ${program}")
endif()

# Runs the installed engine in `directory` on the input "uci"; its output goes to `result`.
function(run_installed directory result)
  file(MAKE_DIRECTORY ${directory})
  file(WRITE ${SCRATCH}/input "uci\nquit\n")
  execute_process(COMMAND ${program} INPUT_FILE ${SCRATCH}/input WORKING_DIRECTORY ${directory}
                  OUTPUT_VARIABLE output RESULT_VARIABLE status TIMEOUT 20)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed engine ended with ${status}:\n${output}")
  endif()
  set(${result} "${output}" PARENT_SCOPE)
endfunction()

# No default.ini in the working directory: the installed one holds the built-in 64 MB table.
run_installed(${SCRATCH}/empty output)
if(output MATCHES "couldnt open ini file" OR NOT output MATCHES "option name Hash type spin default 64 min 1")
  message(FATAL_ERROR "the installed default personality was not read:\n${output}")
endif()

# The working directory's file wins.
file(MAKE_DIRECTORY ${SCRATCH}/own)
file(WRITE ${SCRATCH}/own/default.ini "65535 1023\n")
run_installed(${SCRATCH}/own output)
if(NOT output MATCHES "option name Hash type spin default 1 min 1")
  message(FATAL_ERROR "the working directory's default.ini did not win:\n${output}")
endif()

# The manual page renders without warnings.
find_program(MAN man)
if(MAN)
  execute_process(COMMAND ${MAN} --warnings -l ${manual}
                  OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man reports:\n${warnings}")
  endif()
endif()
file(REMOVE_RECURSE ${SCRATCH})
