# Run by CPack on the staged trees before it makes the packages (CPACK_PRE_BUILD_SCRIPTS):
# what Debian expects of every binary package and the install rules do not do for
# `make install`: the programs stripped as Debian strips them (symbols, and the notes and
# comments that only name the tools), the manual pages compressed, and
# /usr/share/doc/PACKAGE with the copyright and the changelog.
cmake_policy(SET CMP0009 NEW)

function(vx_gzip file)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A file (rw-r--r--) in a folder made here (rwxr-xr-x, whatever the umask).
function(vx_put from to)
  get_filename_component(dir ${to} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  get_filename_component(parent ${dir} DIRECTORY)
  file(CHMOD ${parent} ${dir} PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  file(COPY_FILE ${from} ${to})
  file(CHMOD ${to} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  file(GLOB_RECURSE files ${root}/*)
  foreach(file IN LISTS files)
    if(IS_SYMLINK ${file})
      continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")  # ELF
      execute_process(COMMAND ${CPACK_VX_STRIP} --remove-section=.comment --remove-section=.note
                              --strip-unneeded ${file} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
  file(GLOB_RECURSE pages ${root}/share/man/*.[1-9])
  foreach(page IN LISTS pages)
    vx_gzip(${page})
  endforeach()
  set(doc ${root}/share/doc/${package})
  vx_put(${CPACK_VX_COPYRIGHT} ${doc}/copyright)
  vx_put(${CPACK_VX_CHANGELOG} ${doc}/changelog)
  vx_gzip(${doc}/changelog)
endforeach()
