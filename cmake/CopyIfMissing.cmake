# cmake -DSOURCE=... -DTARGET=... -P CopyIfMissing.cmake: copies only when TARGET does not exist.
if(NOT EXISTS "${TARGET}" AND EXISTS "${SOURCE}")
  configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
