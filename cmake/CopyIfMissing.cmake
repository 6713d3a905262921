# cmake -DSOURCE=<file> -DTARGET=<file> -P CopyIfMissing.cmake: places a user's file that we deliver
# only where there is none; one already there may hold the user's own changes and is kept.
if(NOT EXISTS "${TARGET}")
  get_filename_component(folder "${TARGET}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
