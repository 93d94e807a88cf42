# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as the package preset does, in a scratch tree, and checks what it holds: the
# control fields, every installed file at its Debian place with its mode, the plugin file and the postinst
# that dates it, and the unpacked engine, which must answer from an empty directory with its installed
# personality.
#   cmake -DSOURCE_DIR=<source tree> -DSCRATCH=<scratch directory> -DVERSION=<project version>
#         -P check_package.cmake
cmake_minimum_required(VERSION 3.25)

find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  message("dpkg-deb not found")
  return()
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
set(build ${SCRATCH}/build)
# The preset's layout and flags; link-time optimisation only slows this check down.
execute_process(COMMAND ${CMAKE_COMMAND} --preset package -B ${build} -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the package preset failed:\n${errors}")
endif()
run(${CMAKE_COMMAND} --build ${build} -j 2)
get_filename_component(cmake_bin ${CMAKE_COMMAND} DIRECTORY)
run(${cmake_bin}/cpack --config ${build}/CPackConfig.cmake -B ${SCRATCH}/out)

file(GLOB debs ${SCRATCH}/out/vyr_${VERSION}_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one vyr_${VERSION}_<arch>.deb, found: ${debs}")
endif()

# The control fields; Depends comes from dpkg-shlibdeps, so it must name the C and C++ libraries.
run(${DPKG_DEB} --field ${debs} Package Version Section Depends)
foreach(pattern "Package: vyr\n" "Version: ${VERSION}\n" "Section: games\n" "Depends: [^\n]*libc6"
        "Depends: [^\n]*libstdc\\+\\+6")
  if(NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "control fields lack '${pattern}':\n${output}")
  endif()
endforeach()

# Every file, with the mode Debian expects of it.
run(${DPKG_DEB} --contents ${debs})
foreach(entry "-rwxr-xr-x [^\n]* ./usr/games/vyr\n"
              "-rw-r--r-- [^\n]* ./usr/share/games/vyr/default.ini\n"
              "-rw-r--r-- [^\n]* ./usr/share/man/man6/vyr.6.gz\n"
              "-rw-r--r-- [^\n]* ./usr/share/games/plugins/xboard/vyr.eng\n"
              "-rw-r--r-- [^\n]* ./usr/share/doc/vyr/copyright\n"
              "-rw-r--r-- [^\n]* ./usr/share/doc/vyr/changelog.gz\n")
  if(NOT output MATCHES "${entry}")
    message(FATAL_ERROR "the package lacks '${entry}':\n${output}")
  endif()
endforeach()
if(output MATCHES "/usr/local|/usr/bin/")
  message(FATAL_ERROR "files outside Debian's places:\n${output}")
endif()

# The unpacked engine finds the personality beside it in the package's layout.
set(root ${SCRATCH}/root)
run(${DPKG_DEB} --extract ${debs} ${root})

# The plugin file names the installed program by its absolute path, which xboard runs from any directory.
set(plugin /usr/share/games/plugins/xboard/vyr.eng)
file(STRINGS ${root}${plugin} lines)
file(STRINGS ${SOURCE_DIR}/packaging/vyr.eng.in template)
list(GET template 0 expected_header)  # xboard's format header, as the source template writes it
if(NOT expected_header MATCHES "^plugin " OR NOT lines STREQUAL "${expected_header};/usr/games/vyr xboard;chess")
  message(FATAL_ERROR "the plugin file reads '${lines}'")
endif()

# The package's postinst gives the plugin file the date of its installation, so that xboard, which lists
# an engine whose file is newer than its saved settings, sees it; on other calls it touches nothing. It is
# run here on the unpacked file, dated back to the year 2000 first.
set(control ${SCRATCH}/control)
run(${DPKG_DEB} --control ${debs} ${control})
if(NOT EXISTS ${control}/postinst)
  message(FATAL_ERROR "the package has no postinst")
endif()
file(READ ${control}/postinst script)
if(NOT script MATCHES "touch \"${plugin}\"")
  message(FATAL_ERROR "the postinst does not touch ${plugin}:\n${script}")
endif()
string(REPLACE "${plugin}" "${root}${plugin}" script "${script}")
file(WRITE ${SCRATCH}/postinst "${script}")
function(plugin_age_after argument result)
  run(touch -d 2000-01-01 ${root}${plugin})
  run(sh ${SCRATCH}/postinst ${argument})
  file(TIMESTAMP ${root}${plugin} stamp "%s" UTC)
  string(TIMESTAMP now "%s" UTC)
  math(EXPR age "${now} - ${stamp}")
  set(${result} ${age} PARENT_SCOPE)
endfunction()
plugin_age_after(configure age)
if(age GREATER 600)
  message(FATAL_ERROR "after 'postinst configure' the plugin file is ${age} s old")
endif()
plugin_age_after(abort-upgrade age)
if(age LESS 86400)
  message(FATAL_ERROR "'postinst abort-upgrade' touched the plugin file")
endif()
file(MAKE_DIRECTORY ${SCRATCH}/empty)
file(WRITE ${SCRATCH}/input "uci\nquit\n")
execute_process(COMMAND ${root}/usr/games/vyr INPUT_FILE ${SCRATCH}/input WORKING_DIRECTORY ${SCRATCH}/empty
                OUTPUT_VARIABLE output RESULT_VARIABLE status TIMEOUT 20)
if(NOT status EQUAL 0 OR output MATCHES "couldnt open ini file"
   OR NOT output MATCHES "id name VYR\n.*option name Hash type spin default 64 min 1")
  message(FATAL_ERROR "the unpacked engine did not start with its installed personality (${status}):\n${output}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
