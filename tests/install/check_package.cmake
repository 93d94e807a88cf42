# Builds the Debian package as the package preset does, in a scratch tree, and checks what it holds: the
# control fields, every installed file at its Debian place with its mode, and the unpacked engine, which
# must answer from an empty directory with its installed personality.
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
file(MAKE_DIRECTORY ${SCRATCH}/empty)
file(WRITE ${SCRATCH}/input "uci\nquit\n")
execute_process(COMMAND ${root}/usr/games/vyr INPUT_FILE ${SCRATCH}/input WORKING_DIRECTORY ${SCRATCH}/empty
                OUTPUT_VARIABLE output RESULT_VARIABLE status TIMEOUT 20)
if(NOT status EQUAL 0 OR output MATCHES "couldnt open ini file"
   OR NOT output MATCHES "id name VYR\n.*option name Hash type spin default 64 min 1")
  message(FATAL_ERROR "the unpacked engine did not start with its installed personality (${status}):\n${output}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
